/*
 * Turns the notary check state of one profile into the texts, tint and buttons of a card, and
 * manages the credentials editor opened from it. Nothing shown is cached: getters look up the
 * profile in the store, ask the signing model for its state and map that through presentation.
 * Changes to the inputs, the store's profiles or the check status therefore only need to emit
 * presentationChanged. The editor lives from openEditor to closeEditor, and saveCredentials writes
 * its result to the user defaults and the profile.
 */
#include "NotaryVerificationCardModel.h"

#include "SigningViewModel.h"
#include "foundation/UserDefaults.h"
#include "profiles/ProfileStore.h"

#include <QUuid>

NotaryVerificationCardModel::NotaryVerificationCardModel(QObject *parent)
    : QObject(parent)
{
    // The setters below emit only inputsChanged; this link makes the computed properties refresh
    // with them.
    connect(this, &NotaryVerificationCardModel::inputsChanged, this, &NotaryVerificationCardModel::presentationChanged);
}

NotaryVerificationCardModel::~NotaryVerificationCardModel()
{
    closeEditor();
}

// Maps a state to one row of the card. The primary button carries the likeliest remedy: rejected
// or absent credentials lead to the editor, while a connection failure leads to another check,
// since new credentials would not help there.
NotaryVerificationCardModel::Presentation NotaryVerificationCardModel::presentation(const NotaryTestState &state)
{
    const QString warning = QStringLiteral("exclamationmark.circle.fill");
    const QString orange = QStringLiteral("orange");
    const QString verifySaved = QStringLiteral("Verify Saved Credentials");
    const QString edit = QStringLiteral("Edit Credentials…");
    // The rows follow the reading every other mark of the app gives the same state.
    switch (NotaryVerdict::of(state, QString()).kind) {
    case NotaryVerdict::Kind::unchecked:
        return {warning, QStringLiteral("secondary"), QStringLiteral("Credentials not verified"),
            QStringLiteral("Verify saved credentials, or add your Apple ID and an app-specific password."), verifySaved,
            Action::runCheck, edit, Action::openEditor, true};
    case NotaryVerdict::Kind::checking:
        // The empty symbol selects the progress indicator. The buttons keep their titles but are
        // disabled, so pressPrimary and pressSecondary do nothing until the check ends.
        return {QString(), QStringLiteral("secondary"), QStringLiteral("Verifying with Apple…"),
            QStringLiteral("Checking the saved Keychain profile. This check has a 20-second limit."), verifySaved,
            Action::runCheck, edit, Action::openEditor, false};
    case NotaryVerdict::Kind::verified:
        return {QStringLiteral("checkmark.shield.fill"), QStringLiteral("green"),
            QStringLiteral("Notarization credentials verified"),
            QStringLiteral("Your saved Keychain credentials are ready for notarization."), edit, Action::openEditor,
            QStringLiteral("Verify Again"), Action::runCheck, true};
    case NotaryVerdict::Kind::refused:
        return {warning, orange, QStringLiteral("Apple rejected the credentials"),
            QStringLiteral("Check your Apple ID, Team ID, and app-specific password, then save and verify again."),
            QStringLiteral("Update Credentials…"), Action::openEditor, verifySaved, Action::runCheck, true};
    case NotaryVerdict::Kind::notSetUp:
        return {warning, orange, QStringLiteral("No saved credentials found"),
            QStringLiteral("Add your Apple ID, Team ID, and an app-specific password to this Mac’s Keychain."),
            QStringLiteral("Add Credentials…"), Action::openEditor, verifySaved, Action::runCheck, true};
    case NotaryVerdict::Kind::unreachable:
        return {warning, orange, QStringLiteral("Couldn’t reach Apple"),
            QStringLiteral(
                "Check your internet connection and retry. This does not mean your credentials are invalid."),
            QStringLiteral("Retry Verification"), Action::runCheck, edit, Action::openEditor, true};
    // Leaves the switch for the general row at the end, which offers a retry first.
    case NotaryVerdict::Kind::failed:
        break;
    }
    return {warning, orange, QStringLiteral("Verification couldn’t finish"),
        QStringLiteral("Review the technical details and retry verification."), QStringLiteral("Retry Verification"),
        Action::runCheck, edit, Action::openEditor, true};
}

QString NotaryVerificationCardModel::seedTeamID(const NotarizationConfig &notarization)
{
    if (!notarization.developerTeamID.isEmpty())
        return notarization.developerTeamID;
    return SigningViewModel::extractTeamID(notarization.signingIdentity);
}

void NotaryVerificationCardModel::setProfileStore(ProfileStore *store)
{
    if (m_profileStore == store)
        return;
    // Cuts every connection from the old store to this card; otherwise its later changes would
    // still refresh a card that no longer reads it.
    if (m_profileStore)
        disconnect(m_profileStore, nullptr, this, nullptr);
    m_profileStore = store;
    if (store)
        connect(store, &ProfileStore::profilesChanged, this, &NotaryVerificationCardModel::presentationChanged);
    Q_EMIT inputsChanged();
}

void NotaryVerificationCardModel::setProfileID(const QString &profileID)
{
    if (m_profileID == profileID)
        return;
    m_profileID = profileID;
    Q_EMIT inputsChanged();
}

void NotaryVerificationCardModel::setSigning(SigningViewModel *signing)
{
    if (m_signing == signing)
        return;
    if (m_signing)
        disconnect(m_signing, nullptr, this, nullptr);
    m_signing = signing;
    if (signing)
        connect(signing, &SigningViewModel::notaryTestStatusChanged, this,
            &NotaryVerificationCardModel::presentationChanged);
    Q_EMIT inputsChanged();
}

void NotaryVerificationCardModel::setPreview(bool preview)
{
    if (m_isPreview == preview)
        return;
    m_isPreview = preview;
    // An editor that is already open must follow the switch, because openEditor passes the flag on
    // only once, at creation.
    if (m_editor)
        m_editor->setPreview(preview);
    Q_EMIT inputsChanged();
}

// Returns a copy, so changes to it reach the store only when written back, as saveCredentials
// does. Gives no value without a store or when no profile has the ID.
std::optional<ProjectProfile> NotaryVerificationCardModel::profile() const
{
    if (!m_profileStore)
        return std::nullopt;
    const QUuid id = QUuid::fromString(m_profileID);
    for (const ProjectProfile &candidate : m_profileStore->profiles())
        if (candidate.id == id)
            return candidate;
    return std::nullopt;
}

// Without a signing model or a matching profile the card reads as idle, so callers need no check
// of their own.
NotaryTestState NotaryVerificationCardModel::state() const
{
    const std::optional<ProjectProfile> shown = profile();
    if (!m_signing || !shown)
        return NotaryTestState::idle();
    return m_signing->notaryTestStatus(*shown);
}

QString NotaryVerificationCardModel::stateName() const
{
    switch (state().kind) {
    case NotaryTestState::Kind::idle:
        return QStringLiteral("idle");
    case NotaryTestState::Kind::testing:
        return QStringLiteral("testing");
    case NotaryTestState::Kind::success:
        return QStringLiteral("success");
    case NotaryTestState::Kind::failure:
        break;
    }
    return QStringLiteral("failure");
}

// An empty stored name, or no profile at all, shows the default name, the same one the editor's
// model falls back to.
QString NotaryVerificationCardModel::keychainProfileLine() const
{
    const std::optional<ProjectProfile> shown = profile();
    const QString name = shown ? shown->notarization.keychainProfileName : QString();
    return QStringLiteral("Keychain profile: ") + (name.isEmpty() ? NotaryCredentialsViewModel::defaultKeychainProfile : name);
}

void NotaryVerificationCardModel::perform(Action action)
{
    if (action == Action::runCheck)
        runCheck();
    else
        openEditor();
}

void NotaryVerificationCardModel::pressPrimary()
{
    // The row is worked out again at the press, so the action fits the present state even if the
    // button was drawn for an earlier one. If a check has begun meanwhile, buttonsEnabled is false
    // and the press is ignored.
    const Presentation shown = presentation(state());
    if (shown.buttonsEnabled)
        perform(shown.primaryAction);
}

void NotaryVerificationCardModel::pressSecondary()
{
    const Presentation shown = presentation(state());
    if (shown.buttonsEnabled)
        perform(shown.secondaryAction);
}

void NotaryVerificationCardModel::runCheck()
{
    const std::optional<ProjectProfile> shown = profile();
    if (m_signing && shown)
        m_signing->testNotaryCredentials(*shown);
}

void NotaryVerificationCardModel::openEditor()
{
    const std::optional<ProjectProfile> shown = profile();
    // Only one editor exists at a time; a second call while it is open keeps the entered text.
    if (!m_signing || !shown || m_editor)
        return;
    // Taken once at opening, so a check that ends later does not change what the open editor
    // reports.
    m_editorAlreadyVerified = state().isSuccess();
    const QString savedAppleID = m_signing->defaults()->stringValue(SigningViewModel::savedAppleIDKey);
    // The model gets the stored name as it is, an empty one included: it supplies its own default.
    m_editor = new NotaryCredentialsViewModel(shown->notarization.keychainProfileName,
        seedTeamID(shown->notarization), savedAppleID, m_editorRunner, this);
    // Set before editorChanged, so the sheet never sees a preview editor that could start a real
    // save.
    m_editor->setPreview(m_isPreview);
    Q_EMIT editorChanged();
}

void NotaryVerificationCardModel::closeEditor()
{
    if (!m_editor)
        return;
    NotaryCredentialsViewModel *editor = m_editor;
    // Cleared before the cleanup, so a nested closeEditor, set off by a signal from the calls
    // below, returns at once and showingEditor is already false.
    m_editor = nullptr;
    // The save is stopped before the password is cleared; its coroutine then ends without a
    // message.
    editor->cancelSave();
    editor->clearPassword();
    // The preview never opens the guide: one that shows belongs to a real window.
    if (m_signing && !m_isPreview)
        m_signing->closeAppPasswordGuide();
    // Deletion waits for the event loop, as the editor's own signals or the sheet's bindings may
    // still be in use. The editor is told to go only after its guide is closed.
    editor->deleteLater();
    Q_EMIT editorChanged();
}

void NotaryVerificationCardModel::openPasswordGuide()
{
    if (m_isPreview || !m_signing || !m_editor)
        return;
    // The guide may call back after the editor has closed. The guarded pointer is null once the
    // editor is deleted, and the request is then dropped.
    QPointer<NotaryCredentialsViewModel> editor(m_editor);
    m_signing->openAppPasswordGuide([editor] {
        if (editor)
            editor->requestPasswordFocus();
    });
}

void NotaryVerificationCardModel::saveCredentials(
    const QString &keychainProfile, const QString &appleID, const QString &teamID)
{
    if (m_isPreview || !m_signing)
        return;
    // Written even when no profile is found; the next openEditor seeds its Apple ID from this key.
    m_signing->defaults()->setValue(SigningViewModel::savedAppleIDKey, appleID);
    // Only the two notarization fields change, on the store's current copy of the app.
    std::optional<ProjectProfile> saved = profile();
    // A value here also means that m_profileStore is set, since profile() gives none without a
    // store.
    if (saved) {
        saved->notarization.keychainProfileName = keychainProfile;
        saved->notarization.developerTeamID = teamID;
        m_profileStore->setSelectedProfile(saved);
        // The signing model is told after the store has the new values and gets the same updated
        // copy.
        m_signing->credentialsSaved(*saved);
    }
    Q_EMIT presentationChanged();
}
