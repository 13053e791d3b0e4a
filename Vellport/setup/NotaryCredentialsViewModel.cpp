/*
 * Holds what the user types into the notary credentials form and runs one xcrun notarytool save at
 * a time from it. Setters emit a signal only on a real change, and the constructor chains the
 * relevant signals into derivedChanged so that the computed flags are read again. saveAndVerify
 * trims the input, raises the saving flag and starts the coroutine storeCredentials, which writes
 * the outcome back through the setters and ends with saveFinished. While the saving flag is up,
 * new saves, undo, restores and opening the account fields are refused.
 */
#include "NotaryCredentialsViewModel.h"

#include "foundation/VellportError.h"
#include "tools/NotaryFailure.h"

#include <QPointer>
#include <QRegularExpression>
#include <exception>

NotaryCredentialsViewModel::NotaryCredentialsViewModel(const QString &keychainProfile, const QString &teamID,
    const QString &appleID, ProcessRunner runner, QObject *parent)
    : QObject(parent)
    , m_appleID(appleID)
    , m_teamID(teamID)
    // Decided on the texts as given: a padded Team ID opens the editable fields.
    , m_isEditingAccountDetails(!(appleID.contains(QLatin1Char('@')) && isTeamIDForm(teamID)))
    , m_initialAppleID(appleID)
    , m_initialTeamID(teamID)
    , m_keychainProfile(keychainProfile.isEmpty() ? defaultKeychainProfile : keychainProfile)
    , m_runner(std::move(runner))
{
    // The derived getters read only values whose signals are listed here. A getter that starts to
    // read another field needs that field's signal added, or QML bindings on the derived
    // properties keep their old value.
    for (auto changed : {&NotaryCredentialsViewModel::appleIDChanged, &NotaryCredentialsViewModel::teamIDChanged,
             &NotaryCredentialsViewModel::appSpecificPasswordChanged,
             &NotaryCredentialsViewModel::passwordEditHistoryChanged, &NotaryCredentialsViewModel::isSavingChanged})
        connect(this, changed, this, &NotaryCredentialsViewModel::derivedChanged);
}

NotaryCredentialsViewModel::~NotaryCredentialsViewModel()
{
    // A save still running must not outlive the sheet's model.
    cancelSave();
}

bool NotaryCredentialsViewModel::isTeamIDForm(const QString &text)
{
    static const QRegularExpression teamIDPattern(QStringLiteral("^[A-Za-z0-9]{10}$"));
    return teamIDPattern.match(text).hasMatch();
}

QString NotaryCredentialsViewModel::failureHint(const QString &errorOutput)
{
    switch (NotaryFailureClassifier::classify(errorOutput)) {
    case NotaryFailure::invalidCredentials:
        return QStringLiteral("Check your Apple ID, Team ID, and app-specific password, then save and verify again.");
    case NotaryFailure::missingProfile:
        return QStringLiteral("Add your Apple ID, Team ID, and an app-specific password to this Mac’s Keychain.");
    case NotaryFailure::connection:
        return QStringLiteral(
            "Check your internet connection and retry. This does not mean your credentials are invalid.");
    // There is no default label, so a compiler with switch warnings on can point here when a new
    // kind of failure is added.
    case NotaryFailure::unknown:
        break;
    }
    return QStringLiteral("Review the technical details and retry verification.");
}

void NotaryCredentialsViewModel::setAppleID(const QString &value)
{
    if (m_appleID == value)
        return;
    m_appleID = value;
    Q_EMIT appleIDChanged();
}

void NotaryCredentialsViewModel::setTeamID(const QString &value)
{
    if (m_teamID == value)
        return;
    m_teamID = value;
    Q_EMIT teamIDChanged();
}

void NotaryCredentialsViewModel::setAppSpecificPassword(const QString &value)
{
    const QString previous = m_appSpecificPassword;
    writePassword(value);
    recordPasswordEdit(previous);
}

void NotaryCredentialsViewModel::writePassword(const QString &value)
{
    if (m_appSpecificPassword == value)
        return;
    m_appSpecificPassword = value;
    Q_EMIT appSpecificPasswordChanged();
}

// Called after the write, with the text from before it. Going from "ab" to "abc" appends "ab";
// writing the same text again appends nothing. With 50 entries held, one more makes 51 and the
// loop drops the oldest.
void NotaryCredentialsViewModel::recordPasswordEdit(const QString &previous)
{
    if (m_isUndoingPasswordEdit || previous == m_appSpecificPassword)
        return;
    m_passwordEditHistory.append(previous);
    while (m_passwordEditHistory.size() > passwordHistoryLimit)
        m_passwordEditHistory.removeFirst();
    Q_EMIT passwordEditHistoryChanged();
}

bool NotaryCredentialsViewModel::isTeamIDValid() const
{
    return isTeamIDForm(m_teamID.trimmed());
}

// True for any non-empty text that fails the form check, not just for names: "Example Corp" and
// the too short "AB12" both give true.
bool NotaryCredentialsViewModel::teamIDLooksLikeName() const
{
    return !m_teamID.isEmpty() && !isTeamIDValid();
}

bool NotaryCredentialsViewModel::canRestoreSavedAppleID() const
{
    // Compares with the value given to the constructor, which a successful save does not replace.
    return !m_initialAppleID.isEmpty() && m_appleID != m_initialAppleID;
}

bool NotaryCredentialsViewModel::canRestoreSavedTeamID() const
{
    return !m_initialTeamID.isEmpty() && m_teamID != m_initialTeamID;
}

bool NotaryCredentialsViewModel::canUndoPasswordEdit() const
{
    return !m_passwordEditHistory.isEmpty() && !m_isSaving;
}

bool NotaryCredentialsViewModel::canSave() const
{
    return !m_isSaving && isTeamIDValid() && m_appleID.contains(QLatin1Char('@'))
        && !m_appSpecificPassword.trimmed().isEmpty();
}

void NotaryCredentialsViewModel::saveAndVerify()
{
    if (m_isPreview || !canSave())
        return;
    const QString appleID = m_appleID.trimmed();
    const QString teamID = m_teamID.trimmed();
    // The newline ends the password line that the tool reads from its standard input.
    const QByteArray passwordInput = m_appSpecificPassword.trimmed().toUtf8() + '\n';
    // The flag goes up before the coroutine starts, so a second call during the save fails
    // canSave().
    setIsSaving(true);
    setStatusMessage(std::nullopt);
    setIsSuccess(false);
    // Each save needs a fresh source: with the token of an earlier, cancelled save the new one
    // would also end as cancelled.
    m_saveSource.emplace();
    storeCredentials(appleID, teamID, passwordInput, m_saveSource->token());
}

// The arguments come by value so that the coroutine frame owns them across the co_await, when the
// locals of saveAndVerify are gone.
QCoro::Task<void> NotaryCredentialsViewModel::storeCredentials(
    QString appleID, QString teamID, QByteArray passwordInput, CancellationToken cancel)
{
    QPointer<NotaryCredentialsViewModel> self(this);
    // The frame keeps its own runner: the model may go while the tool is stopped.
    const ProcessRunner runner = m_runner;
    ProcessRunOptions options;
    options.timeout = storeTimeout;
    options.standardInput = passwordInput;
    std::optional<ProcessResult> result;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        auto running = runner.run(QStringLiteral("xcrun"),
            {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), m_keychainProfile,
                QStringLiteral("--apple-id"), appleID, QStringLiteral("--team-id"), teamID,
                QStringLiteral("--validate")},
            options, cancel);
        result = co_await running;
    } catch (const CancellationError &) {
        cancelled = true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    passwordInput.fill('\0');
    // The model may be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    // finishSave
    if (cancelled || cancel.isCancelled()) {
        // Also reached when the tool ended normally but a cancel came before this point: even exit
        // code 0 is then dropped, and isSuccess stays false.
        setStatusMessage(std::nullopt);
    } else if (failure) {
        setStatusMessage(failure);
    } else {
        setIsSuccess(result->exitCode == 0);
        if (result->exitCode == 0) {
            setStatusMessage(successMessage);
            // The fields take the trimmed values that were sent, so they show what was stored and
            // not the padded input.
            setAppleID(appleID);
            setTeamID(teamID);
            clearPassword();
        } else {
            setStatusMessage(failureHint(result->errorOutput) + QLatin1Char('\n') + result->errorOutput);
        }
    }
    // The flag drops only after the message and isSuccess are set, so a listener on
    // isSavingChanged already sees the final outcome.
    setIsSaving(false);
    Q_EMIT saveFinished();
}

void NotaryCredentialsViewModel::cancelSave()
{
    if (m_saveSource)
        m_saveSource->cancel();
}

void NotaryCredentialsViewModel::clearPassword()
{
    // With the flag up, a text field that writes back while the change signal runs adds nothing to
    // the history being emptied.
    m_isUndoingPasswordEdit = true;
    writePassword(QString());
    if (!m_passwordEditHistory.isEmpty()) {
        m_passwordEditHistory.clear();
        Q_EMIT passwordEditHistoryChanged();
    }
    m_isUndoingPasswordEdit = false;
}

void NotaryCredentialsViewModel::undoPasswordEdit()
{
    if (!canUndoPasswordEdit())
        return;
    // With the history "", "ab" and the password "abc", one undo restores "ab" and a second
    // restores "". The replaced text is not kept, so there is no redo.
    const QString previous = m_passwordEditHistory.takeLast();
    Q_EMIT passwordEditHistoryChanged();
    m_isUndoingPasswordEdit = true;
    writePassword(previous);
    m_isUndoingPasswordEdit = false;
}

void NotaryCredentialsViewModel::restoreSavedAppleID()
{
    if (m_isSaving)
        return;
    setAppleID(m_initialAppleID);
    setStatusMessage(std::nullopt);
}

void NotaryCredentialsViewModel::restoreSavedTeamID()
{
    if (m_isSaving)
        return;
    setTeamID(m_initialTeamID);
    setStatusMessage(std::nullopt);
}

void NotaryCredentialsViewModel::beginEditingAccountDetails()
{
    if (m_isSaving || m_isEditingAccountDetails)
        return;
    m_isEditingAccountDetails = true;
    Q_EMIT isEditingAccountDetailsChanged();
}

void NotaryCredentialsViewModel::requestPasswordFocus()
{
    // A counter, unlike a flag, changes on every request, so a second request is noticed without
    // any reset in between.
    ++m_passwordFocusRevision;
    Q_EMIT passwordFocusRevisionChanged();
}

QVariant NotaryCredentialsViewModel::statusMessageValue() const
{
    return m_statusMessage ? QVariant(*m_statusMessage) : QVariant();
}

void NotaryCredentialsViewModel::setIsSaving(bool value)
{
    if (m_isSaving == value)
        return;
    m_isSaving = value;
    Q_EMIT isSavingChanged();
}

void NotaryCredentialsViewModel::setStatusMessage(const std::optional<QString> &value)
{
    if (m_statusMessage == value)
        return;
    m_statusMessage = value;
    Q_EMIT statusMessageChanged();
}

void NotaryCredentialsViewModel::setIsSuccess(bool value)
{
    if (m_isSuccess == value)
        return;
    m_isSuccess = value;
    Q_EMIT isSuccessChanged();
}
