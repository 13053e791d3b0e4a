#pragma once

// The model of the notary credentials sheet: the Apple ID, Team ID and app-specific password being entered,
// whether they may be saved, the save through the notary tool's store-credentials command (password on standard
// input only), its outcome as a message, the password field's undo history and the focus requests of the
// floating password guide. One per presentation of the sheet; main thread only.

#include "foundation/Cancellation.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class NotaryCredentialsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sheet's presenter")
    Q_PROPERTY(QString appleID READ appleID WRITE setAppleID NOTIFY appleIDChanged)
    Q_PROPERTY(QString teamID READ teamID WRITE setTeamID NOTIFY teamIDChanged)
    Q_PROPERTY(bool isEditingAccountDetails READ isEditingAccountDetails NOTIFY isEditingAccountDetailsChanged)
    Q_PROPERTY(QString appSpecificPassword READ appSpecificPassword WRITE setAppSpecificPassword NOTIFY
            appSpecificPasswordChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    // A string, or undefined while there is none.
    Q_PROPERTY(QVariant statusMessage READ statusMessageValue NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isSuccess READ isSuccess NOTIFY isSuccessChanged)
    Q_PROPERTY(QString keychainProfile READ keychainProfile CONSTANT)
    Q_PROPERTY(qint64 passwordFocusRevision READ passwordFocusRevision NOTIFY passwordFocusRevisionChanged)
    Q_PROPERTY(bool isTeamIDValid READ isTeamIDValid NOTIFY derivedChanged)
    Q_PROPERTY(bool teamIDLooksLikeName READ teamIDLooksLikeName NOTIFY derivedChanged)
    Q_PROPERTY(bool canRestoreSavedAppleID READ canRestoreSavedAppleID NOTIFY derivedChanged)
    Q_PROPERTY(bool canRestoreSavedTeamID READ canRestoreSavedTeamID NOTIFY derivedChanged)
    Q_PROPERTY(bool canUndoPasswordEdit READ canUndoPasswordEdit NOTIFY derivedChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY derivedChanged)

public:
    static inline const QString defaultKeychainProfile = QStringLiteral("JM_DBOFBHGY");
    static inline const QString successMessage = QStringLiteral("Credentials verified and saved in Keychain.");
    static constexpr double storeTimeout = 30;
    static constexpr qsizetype passwordHistoryLimit = 50;

    // `runner` runs the notary tool (tests give it a ManualClock for the time limit).
    NotaryCredentialsViewModel(const QString &keychainProfile, const QString &teamID, const QString &appleID,
        ProcessRunner runner = ProcessRunner(), QObject *parent = nullptr);
    ~NotaryCredentialsViewModel() override;

    QString appleID() const { return m_appleID; }
    void setAppleID(const QString &value);
    QString teamID() const { return m_teamID; }
    void setTeamID(const QString &value);
    bool isEditingAccountDetails() const { return m_isEditingAccountDetails; }
    QString initialAppleID() const { return m_initialAppleID; }
    QString initialTeamID() const { return m_initialTeamID; }
    QString appSpecificPassword() const { return m_appSpecificPassword; }
    // Every change through here is recorded in the undo history.
    void setAppSpecificPassword(const QString &value);
    const QStringList &passwordEditHistory() const { return m_passwordEditHistory; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    bool isSuccess() const { return m_isSuccess; }
    QString keychainProfile() const { return m_keychainProfile; }
    qint64 passwordFocusRevision() const { return m_passwordFocusRevision; }
    // Whether a save task is held (running or finished).
    bool hasSaveTask() const { return m_saveSource.has_value(); }
    // In the onboarding preview a save runs no tool and stores nothing.
    bool isPreview() const { return m_isPreview; }
    void setPreview(bool preview) { m_isPreview = preview; }

    bool isTeamIDValid() const;
    bool teamIDLooksLikeName() const;
    bool canRestoreSavedAppleID() const;
    bool canRestoreSavedTeamID() const;
    bool canUndoPasswordEdit() const;
    bool canSave() const;

    // Ten ASCII letters or digits, exactly.
    static bool isTeamIDForm(const QString &text);
    // The hint for a failed save of the notary tool, by what its error text says.
    static QString failureHint(const QString &errorOutput);

    Q_INVOKABLE void saveAndVerify();
    Q_INVOKABLE void clearPassword();
    Q_INVOKABLE void undoPasswordEdit();
    Q_INVOKABLE void restoreSavedAppleID();
    Q_INVOKABLE void restoreSavedTeamID();
    Q_INVOKABLE void beginEditingAccountDetails();
    Q_INVOKABLE void requestPasswordFocus();
    // Stops a running save (its tool is killed); the save ends without a message.
    Q_INVOKABLE void cancelSave();

Q_SIGNALS:
    void appleIDChanged();
    void teamIDChanged();
    void isEditingAccountDetailsChanged();
    void appSpecificPasswordChanged();
    void passwordEditHistoryChanged();
    void isSavingChanged();
    void statusMessageChanged();
    void isSuccessChanged();
    void passwordFocusRevisionChanged();
    void derivedChanged();
    void saveFinished();

private:
    QVariant statusMessageValue() const;
    void recordPasswordEdit(const QString &previous);
    void writePassword(const QString &value);
    void setIsSaving(bool value);
    void setStatusMessage(const std::optional<QString> &value);
    void setIsSuccess(bool value);
    QCoro::Task<void> storeCredentials(QString appleID, QString teamID, QByteArray passwordInput,
        CancellationToken cancel);

    QString m_appleID;
    QString m_teamID;
    bool m_isEditingAccountDetails = false;
    QString m_initialAppleID;
    QString m_initialTeamID;
    QString m_appSpecificPassword;
    QStringList m_passwordEditHistory;
    bool m_isUndoingPasswordEdit = false;
    bool m_isSaving = false;
    std::optional<QString> m_statusMessage;
    bool m_isSuccess = false;
    QString m_keychainProfile;
    std::optional<CancellationSource> m_saveSource;
    qint64 m_passwordFocusRevision = 0;
    ProcessRunner m_runner;
    bool m_isPreview = false;
};
