/*
 * Keeps the chosen certificate file and password of an import form and runs the import through a
 * CertificateScanner. startImport hands copies of both to the coroutine runImport together with
 * the current generation number. reset raises that number, so a run from before it can no longer
 * change the form, though it is not stopped.
 */
#include "P12ImportViewModel.h"

#include <QFileInfo>
#include <QPointer>
#include <exception>

P12ImportViewModel::P12ImportViewModel(QObject *parent)
    : P12ImportViewModel(CertificateScanner(), parent)
{
}

P12ImportViewModel::P12ImportViewModel(CertificateScanner scanner, QObject *parent)
    : QObject(parent)
    , m_scanner(std::move(scanner))
{
    // Only the file and the running import refresh canImport; a password change does not.
    connect(this, &P12ImportViewModel::selectedFileChanged, this, &P12ImportViewModel::canImportChanged);
    connect(this, &P12ImportViewModel::isImportingChanged, this, &P12ImportViewModel::canImportChanged);
}

QString P12ImportViewModel::fileLabel() const
{
    if (!m_selectedFilePath)
        return QStringLiteral("No file chosen");
    return QFileInfo(*m_selectedFilePath).fileName();
}

void P12ImportViewModel::setPassword(const QString &value)
{
    if (m_password == value)
        return;
    m_password = value;
    Q_EMIT passwordChanged();
}

void P12ImportViewModel::chooseFile(const QUrl &file)
{
    if (!file.isLocalFile())
        return;
    chooseFilePath(file.toLocalFile());
}

void P12ImportViewModel::chooseFilePath(const QString &path)
{
    if (path.isEmpty())
        return;
    if (m_selectedFilePath != path) {
        m_selectedFilePath = path;
        Q_EMIT selectedFileChanged();
    }
    // Runs for the same path too, so choosing a file again clears an old error.
    setErrorMessage(std::nullopt);
}

// Exit code 0 gives no text. A tool that fails without writing an error gets the fallback, so a
// failure always has a message.
std::optional<QString> P12ImportViewModel::failureText(const ProcessResult &result)
{
    if (result.exitCode == 0)
        return std::nullopt;
    return result.errorOutput.isEmpty() ? fallbackFailure : result.errorOutput;
}

void P12ImportViewModel::startImport()
{
    if (!canImport())
        return;
    setIsImporting(true);
    setErrorMessage(std::nullopt);
    // The path is dereferenced here, which relies on canImport() being false while no file is
    // chosen.
    runImport(*m_selectedFilePath, m_password, m_generation);
}

QCoro::Task<void> P12ImportViewModel::runImport(QString file, QString password, quint64 generation)
{
    QPointer<P12ImportViewModel> self(this);
    std::optional<ProcessResult> result;
    std::optional<QString> failure;
    // The frame keeps its own scanner because the model may be destroyed during the wait.
    const CertificateScanner scanner = m_scanner;
    try {
        auto importing = scanner.importCertificate(file, password);
        result = co_await importing;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    password.fill(QLatin1Char('\0'));
    if (!self)
        co_return;
    // If an import starts at generation 0 and reset makes it 1, the comparison fails and the
    // form's new contents stay untouched.
    const bool current = generation == m_generation;
    if (result && result->exitCode == 0) {
        if (current) {
            setIsImporting(false);
            // The field never keeps a password that has done its work.
            setPassword(QString());
        }
        // Sent even for an outdated run, since the certificate was imported all the same. A
        // handler may delete the model, hence the second check of self.
        Q_EMIT imported();
        if (!self)
            co_return;
        if (current)
            Q_EMIT dismissRequested();
    } else if (current) {
        setIsImporting(false);
        setErrorMessage(result ? failureText(*result) : failure);
    }
    Q_EMIT importFinished();
}

void P12ImportViewModel::reset()
{
    // Raised first, so a result that arrives later counts as outdated; clearing the importing flag
    // alone would let it write its error into the emptied form.
    ++m_generation;
    if (m_selectedFilePath) {
        m_selectedFilePath.reset();
        Q_EMIT selectedFileChanged();
    }
    setPassword(QString());
    setIsImporting(false);
    setErrorMessage(std::nullopt);
}

QVariant P12ImportViewModel::errorMessageValue() const
{
    return m_errorMessage ? QVariant(*m_errorMessage) : QVariant();
}

void P12ImportViewModel::setIsImporting(bool value)
{
    if (m_isImporting == value)
        return;
    m_isImporting = value;
    Q_EMIT isImportingChanged();
}

void P12ImportViewModel::setErrorMessage(const std::optional<QString> &value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = value;
    Q_EMIT errorMessageChanged();
}
