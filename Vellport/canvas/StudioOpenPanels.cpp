#include "StudioOpenPanels.h"

#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

// The part of a dialog that hears its accepted answer and tells the panels which picker chose what.
class OpenPanelChoiceFollower : public QObject
{
    Q_OBJECT

public:
    OpenPanelChoiceFollower(QObject *dialog, StudioOpenPanels *panels)
        : QObject(dialog)
        , m_panels(panels)
    {
    }
    QString picker;

public Q_SLOTS:
    void accepted()
    {
        QObject *dialog = parent();
        // A file dialog answers with `selectedFile`, a folder dialog with `selectedFolder`.
        QVariant chosen = dialog->property("selectedFile");
        if (!chosen.isValid())
            chosen = dialog->property("selectedFolder");
        if (m_panels)
            m_panels->rememberChoice(picker, chosen.toUrl());
    }

private:
    QPointer<StudioOpenPanels> m_panels;
};

} // namespace

StudioOpenPanels::StudioOpenPanels(QObject *parent)
    : QObject(parent)
    , m_homeDirectory(QDir::homePath())
{
}

void StudioOpenPanels::setHomeDirectory(const QString &home)
{
    const QString folder = home.isEmpty() ? QDir::homePath() : home;
    if (m_homeDirectory == folder)
        return;
    m_homeDirectory = folder;
    Q_EMIT homeDirectoryChanged();
}

QWindow *StudioOpenPanels::chooseWindow(QWindow *keyWindow, const QList<QWindow *> &windows, const WindowFacts &facts)
{
    QWindow *chosen = freeStandingHost(keyWindow, windows, facts);
    if (!chosen || facts.hasSheet(chosen))
        return nullptr;
    return chosen;
}

QWindow *StudioOpenPanels::freeStandingHost(
    QWindow *focusWindow, const QList<QWindow *> &windows, const WindowFacts &facts)
{
    if (focusWindow)
        return focusWindow;
    for (QWindow *window : windows) {
        // The system's own file-access windows are never a panel's host.
        if (facts.isVisible(window) && !facts.className(window).contains(QLatin1String("NSPowerbox")))
            return window;
    }
    return nullptr;
}

QString StudioOpenPanels::startFolder(const QString &currentValue, const QString &lastFolder, const QString &home)
{
    if (!currentValue.isEmpty()) {
        const QFileInfo info(QDir::cleanPath(expandTildeInPath(currentValue, home)));
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.exists())
            return info.absolutePath();
    }
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    return home;
}

StudioOpenPanels::FolderStart StudioOpenPanels::startBesideFolder(
    const QString &currentFolder, const QString &lastFolder, const QString &home)
{
    if (!currentFolder.isEmpty()) {
        const QFileInfo folder(QDir::cleanPath(expandTildeInPath(currentFolder, home)));
        const QDir parent = folder.absoluteDir();
        if (folder.isDir() && !folder.isRoot() && parent.exists())
            return {parent.absolutePath(), folder.absoluteFilePath()};
    }
    return {startFolder(currentFolder, lastFolder, home), {}};
}

StudioOpenPanels::WindowFacts StudioOpenPanels::applicationFacts()
{
    return {
        [](QWindow *window) { return window->isVisible(); },
        &StudioOpenPanels::hasSheet,
        [](QWindow *window) { return QString::fromLatin1(window->metaObject()->className()); },
    };
}

QWindow *StudioOpenPanels::presentationWindow()
{
    return chooseWindow(QGuiApplication::focusWindow(), QGuiApplication::topLevelWindows(), applicationFacts());
}

void StudioOpenPanels::presentAsSheet(QObject *dialog, const QString &picker, const QString &currentValue)
{
    if (!dialog)
        return;
    present(dialog, picker, picker.isEmpty() ? QUrl() : startFolderURL(picker, currentValue), {});
}

void StudioOpenPanels::present(QObject *dialog, const QString &picker, const QUrl &startFolder, const QUrl &selected)
{
    if (!picker.isEmpty()) {
        dialog->setProperty("currentFolder", startFolder);
        followChoice(dialog, picker);
    }
    if (!selected.isEmpty())
        dialog->setProperty("selectedFolder", selected);
    QWindow *window = presentationWindow();
    if (window) {
        dialog->setProperty("modality", QVariant::fromValue(int(Qt::WindowModal)));
    } else {
        // A dialog drawn inside a window (the one Qt Quick falls back on) refuses to open without one: the
        // free-standing panel stands over the focus window, modal for the whole application.
        window
            = freeStandingHost(QGuiApplication::focusWindow(), QGuiApplication::topLevelWindows(), applicationFacts());
        dialog->setProperty("modality", QVariant::fromValue(int(Qt::ApplicationModal)));
    }
    // The application comes to the front with its panel.
    if (window)
        window->requestActivate();
    dialog->setProperty("parentWindow", QVariant::fromValue(window));
    QMetaObject::invokeMethod(dialog, "open");
}

QObject *StudioOpenPanels::presentNew(QQmlComponent *component, QObject *holder, const QString &picker,
    const QString &currentValue, const QVariantMap &properties)
{
    QObject *dialog = createDialog(component, holder, properties);
    if (dialog)
        presentAsSheet(dialog, picker, currentValue);
    return dialog;
}

QObject *StudioOpenPanels::presentNewBesideFolder(QQmlComponent *component, QObject *holder, const QString &picker,
    const QString &currentFolder, const QVariantMap &properties)
{
    QObject *dialog = createDialog(component, holder, properties);
    if (!dialog)
        return nullptr;
    const FolderStart start = startBesideFolder(currentFolder, m_lastFolders.value(picker), m_homeDirectory);
    present(dialog, picker, QUrl::fromLocalFile(start.folder),
        start.selected.isEmpty() ? QUrl() : QUrl::fromLocalFile(start.selected));
    return dialog;
}

QObject *StudioOpenPanels::createDialog(QQmlComponent *component, QObject *holder, const QVariantMap &properties)
{
    if (!component)
        return nullptr;
    QQmlContext *context = component->creationContext() ? component->creationContext() : qmlContext(holder);
    QObject *dialog = component->beginCreate(context);
    if (!dialog)
        return nullptr;
    dialog->setParent(holder);
    component->setInitialProperties(dialog, properties);
    component->completeCreate();
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    // Its own answer handlers run first; it goes once they have.
    const QMetaObject *meta = dialog->metaObject();
    const QMetaMethod release = meta->method(meta->indexOfSlot("deleteLater()"));
    for (const char *answer : {"accepted()", "rejected()"}) {
        const int signal = meta->indexOfSignal(answer);
        if (signal >= 0)
            QObject::connect(dialog, meta->method(signal), dialog, release);
    }
    return dialog;
}

QUrl StudioOpenPanels::startFolderURL(const QString &picker, const QString &currentValue) const
{
    return QUrl::fromLocalFile(startFolder(currentValue, m_lastFolders.value(picker), m_homeDirectory));
}

void StudioOpenPanels::rememberChoice(const QString &picker, const QUrl &chosen)
{
    if (picker.isEmpty() || !chosen.isLocalFile())
        return;
    m_lastFolders.insert(picker, QFileInfo(QDir::cleanPath(chosen.toLocalFile())).absolutePath());
}

void StudioOpenPanels::followChoice(QObject *dialog, const QString &picker)
{
    // One follower per dialog: a dialog shown again for another picker tells that one.
    auto *follower = dialog->findChild<OpenPanelChoiceFollower *>(QString(), Qt::FindDirectChildrenOnly);
    if (!follower) {
        follower = new OpenPanelChoiceFollower(dialog, this);
        const QMetaObject *meta = dialog->metaObject();
        const int signal = meta->indexOfSignal("accepted()");
        const int slot = follower->metaObject()->indexOfSlot("accepted()");
        if (signal >= 0 && slot >= 0)
            QObject::connect(dialog, meta->method(signal), follower, follower->metaObject()->method(slot));
    }
    follower->picker = picker;
}

bool StudioOpenPanels::hasSheet(QWindow *window)
{
    if (!window)
        return false;
    const QWindow *modal = QGuiApplication::modalWindow();
    if (modal && modal != window && modal->transientParent() == window)
        return true;
    for (const QObject *child : window->findChildren<QObject *>()) {
        if (child->inherits("QQuickPopup") && child->property("modal").toBool() && child->property("opened").toBool())
            return true;
    }
    return false;
}

#include "StudioOpenPanels.moc"
