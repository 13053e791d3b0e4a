#pragma once

// The notary verification card of the settings window, the inspector's signing card and the signing step: how
// the shared check state of the signing model reads (indicator, headline, detail, the two buttons and what they
// do), the credentials editor it opens (seeded with the saved Apple ID and the profile's Team ID), and what a
// save in that editor writes. Main thread only.

#include "NotaryCredentialsViewModel.h"
#include "NotaryTestState.h"
#include "SigningViewModel.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"
#include "tools/NotaryFailure.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class NotaryVerificationCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY inputsChanged)
    Q_PROPERTY(QString profileID READ profileID WRITE setProfileID NOTIFY inputsChanged)
    Q_PROPERTY(SigningViewModel *signing READ signing WRITE setSigning NOTIFY inputsChanged)
    // Drawn inside the onboarding preview: the credentials sheet opens, but saves nothing and opens no guide.
    Q_PROPERTY(bool isPreview READ isPreview WRITE setPreview NOTIFY inputsChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY presentationChanged)
    Q_PROPERTY(QString stateName READ stateName NOTIFY presentationChanged)
    Q_PROPERTY(QString indicatorSymbol READ indicatorSymbol NOTIFY presentationChanged)
    Q_PROPERTY(QString indicatorTint READ indicatorTint NOTIFY presentationChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY presentationChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY presentationChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY presentationChanged)
    Q_PROPERTY(QString secondaryTitle READ secondaryTitle NOTIFY presentationChanged)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY presentationChanged)
    Q_PROPERTY(bool isSuccess READ isSuccess NOTIFY presentationChanged)
    Q_PROPERTY(bool isFailure READ isFailure NOTIFY presentationChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY presentationChanged)
    Q_PROPERTY(QString keychainProfileLine READ keychainProfileLine NOTIFY presentationChanged)
    Q_PROPERTY(bool showingEditor READ showingEditor NOTIFY editorChanged)
    Q_PROPERTY(NotaryCredentialsViewModel *editor READ editor NOTIFY editorChanged)
    Q_PROPERTY(bool editorAlreadyVerified READ editorAlreadyVerified NOTIFY editorChanged)

public:
    enum class Action { runCheck, openEditor };

    // One row of the card's presentation table.
    struct Presentation
    {
        QString indicatorSymbol; // empty: the progress indicator
        QString indicatorTint; // "secondary", "green" or "orange"
        QString headline;
        QString detail;
        QString primaryTitle;
        Action primaryAction;
        QString secondaryTitle;
        Action secondaryAction;
        bool buttonsEnabled;
    };

    explicit NotaryVerificationCardModel(QObject *parent = nullptr);
    ~NotaryVerificationCardModel() override;

    static Presentation presentation(const NotaryTestState &state);
    // The developer Team ID, else the text in the signing identity's last parentheses, else empty.
    static QString seedTeamID(const NotarizationConfig &notarization);

    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    QString profileID() const { return m_profileID; }
    void setProfileID(const QString &profileID);
    SigningViewModel *signing() const { return m_signing; }
    void setSigning(SigningViewModel *signing);
    bool isPreview() const { return m_isPreview; }
    void setPreview(bool preview);

    // The store's current copy of the card's app.
    std::optional<ProjectProfile> profile() const;
    bool hasProfile() const { return profile().has_value(); }
    NotaryTestState state() const;
    QString stateName() const;
    QString indicatorSymbol() const { return presentation(state()).indicatorSymbol; }
    QString indicatorTint() const { return presentation(state()).indicatorTint; }
    QString headline() const { return presentation(state()).headline; }
    QString detail() const { return presentation(state()).detail; }
    QString primaryTitle() const { return presentation(state()).primaryTitle; }
    QString secondaryTitle() const { return presentation(state()).secondaryTitle; }
    bool buttonsEnabled() const { return presentation(state()).buttonsEnabled; }
    bool isSuccess() const { return state().isSuccess(); }
    bool isFailure() const { return state().isFailure(); }
    QString failureMessage() const { return state().isFailure() ? state().message : QString(); }
    QString keychainProfileLine() const;
    bool showingEditor() const { return m_editor != nullptr; }
    NotaryCredentialsViewModel *editor() const { return m_editor; }
    bool editorAlreadyVerified() const { return m_editorAlreadyVerified; }

    Q_INVOKABLE void pressPrimary();
    Q_INVOKABLE void pressSecondary();
    Q_INVOKABLE void runCheck();
    // Presents the credentials sheet with a new model seeded from the profile and the saved Apple ID.
    Q_INVOKABLE void openEditor();
    // The sheet went away: its save stops and the password is cleared.
    Q_INVOKABLE void closeEditor();
    // The sheet's save succeeded with these values.
    Q_INVOKABLE void saveCredentials(const QString &keychainProfile, const QString &appleID, const QString &teamID);
    // "Create an App-Specific Password…": the floating guide, which hands the focus back to the password field.
    Q_INVOKABLE void openPasswordGuide();

    // The runner the editors' saves use (tests give a ManualClock).
    void setEditorRunner(ProcessRunner runner) { m_editorRunner = std::move(runner); }

Q_SIGNALS:
    void inputsChanged();
    void presentationChanged();
    void editorChanged();

private:
    void perform(Action action);

    QPointer<ProfileStore> m_profileStore;
    QString m_profileID;
    QPointer<SigningViewModel> m_signing;
    QPointer<NotaryCredentialsViewModel> m_editor;
    bool m_editorAlreadyVerified = false;
    bool m_isPreview = false;
    ProcessRunner m_editorRunner;
};
