#pragma once

// The paragraphs of the workflow help under the version row: the first tells how the release is made from the
// app (its Xcode project built and archived, or the imported app packaged), the others how the version, build and
// notes reach the app's users.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ReleaseWorkflowHelpModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool buildsFromProject MEMBER m_buildsFromProject NOTIFY paragraphsChanged)
    Q_PROPERTY(QStringList paragraphs READ paragraphs NOTIFY paragraphsChanged)

public:
    using QObject::QObject;

    QStringList paragraphs() const { return paragraphs(m_buildsFromProject); }
    static QStringList paragraphs(bool buildsFromProject);

Q_SIGNALS:
    void paragraphsChanged();

private:
    bool m_buildsFromProject = false;
};
