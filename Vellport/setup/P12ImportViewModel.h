#pragma once

// The state of the certificate import sheet and the import it runs: the chosen .p12 file, the export password,
// whether an import runs and the failure text. The import runs here rather than in the view so that it outlives
// a closed sheet and still reports a success. The password is handed only to `security` (which takes it only
// as the value of -P) and never reaches a log, an error text or a file. Main thread only.

#include "tools/CertificateScanner.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class P12ImportViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedFilePath READ selectedFilePath NOTIFY selectedFileChanged)
    Q_PROPERTY(QString fileLabel READ fileLabel NOTIFY selectedFileChanged)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY selectedFileChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY isImportingChanged)
    // A string, or undefined while there is none.
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY canImportChanged)

public:
    static inline const QString fallbackFailure = QStringLiteral("Failed to import .p12 certificate into Keychain.");

    explicit P12ImportViewModel(QObject *parent = nullptr);
    P12ImportViewModel(CertificateScanner scanner, QObject *parent = nullptr);

    QString selectedFilePath() const { return m_selectedFilePath.value_or(QString()); }
    bool hasFile() const { return m_selectedFilePath.has_value(); }
    // The file's name, or "No file chosen".
    QString fileLabel() const;
    QString password() const { return m_password; }
    void setPassword(const QString &value);
    bool isImporting() const { return m_isImporting; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool canImport() const { return hasFile() && !m_isImporting; }

    // The open panel ended with OK and this file: it becomes the file and an earlier error goes.
    Q_INVOKABLE void chooseFile(const QUrl &file);
    void chooseFilePath(const QString &path);
    // Imports the chosen file with the password exactly as typed; nothing without a file or while importing.
    Q_INVOKABLE void startImport();
    // The sheet is shown or closed: no file, no password, no error. An import still running keeps going and
    // still reports a success, but no longer touches this state.
    Q_INVOKABLE void reset();

    // The outcome texts of one import: none for a success, else the tool's own error text or the fallback.
    static std::optional<QString> failureText(const ProcessResult &result);

Q_SIGNALS:
    void selectedFileChanged();
    void passwordChanged();
    void isImportingChanged();
    void errorMessageChanged();
    void canImportChanged();
    // A certificate was imported (also when the sheet was closed meanwhile), before the sheet closes.
    void imported();
    // The sheet that started the import is to close.
    void dismissRequested();
    // Any import, of this presentation or an earlier one, has ended.
    void importFinished();

private:
    QVariant errorMessageValue() const;
    void setIsImporting(bool value);
    void setErrorMessage(const std::optional<QString> &value);
    QCoro::Task<void> runImport(QString file, QString password, quint64 generation);

    CertificateScanner m_scanner;
    std::optional<QString> m_selectedFilePath;
    QString m_password;
    bool m_isImporting = false;
    std::optional<QString> m_errorMessage;
    // Renewed by reset(): an import of an earlier presentation leaves the current state alone.
    quint64 m_generation = 0;
};
