/*
 * Passes a chosen path or address to XcodeProjectInfo and raises the error state when no project
 * comes back.
 */
#include "ProjectImportViewModel.h"

#include "tools/XcodeProjectInfo.h"

ProjectImportViewModel::ProjectImportViewModel(QObject *parent)
    : QObject(parent)
{
}

void ProjectImportViewModel::setShowingError(bool showing)
{
    if (m_showingError == showing)
        return;
    m_showingError = showing;
    Q_EMIT showingErrorChanged();
}

std::optional<QString> ProjectImportViewModel::resolveProjectURL(const QString &path)
{
    std::optional<QString> project;
    // An empty choice would make the search look in the working folder.
    if (!path.isEmpty())
        project = XcodeProjectInfo::locateProject(path);
    if (project)
        return project;
    if (m_errorMessage != notAProjectMessage) {
        m_errorMessage = notAProjectMessage;
        Q_EMIT errorMessageChanged();
    }
    // The text is set before the flag, so a view that reacts to showingErrorChanged already reads
    // it.
    setShowingError(true);
    return std::nullopt;
}

QString ProjectImportViewModel::resolveProjectURL(const QUrl &url)
{
    // A web address becomes empty text, which ends in the same error.
    return resolveProjectURL(url.isLocalFile() ? url.toLocalFile() : QString()).value_or(QString());
}
