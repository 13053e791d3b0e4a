#include "StudioOpenPanels.h"

#include "profiles/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QQmlComponent>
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

// Keeps what an open panel drawn by Qt Quick answers and the row its list shows chosen one. Their lists show names
// sorted ignoring case while the panels work in byte order: the folder panel chooses the first subfolder in byte
// order ("Orbit" before "live") with the first row lit, and both panels light the folder the user came up from by
// its place in byte order (a file panel lit "a.png" while "Open" went into "apple"). A file panel also lights a row
// when it opens and when it enters a folder while it has chosen nothing, so "Open" stays off under a lit file. Each
// time the list has loaded the folder it shows, the lit row moves to the chosen item, or off every row when a file
// panel has chosen nothing. A click or a key on a row chooses that row, as before.
class PanelSelection : public QObject
{
    Q_OBJECT

public:
    // Follows the panel that `dialog` has just opened, if it is one drawn by Qt Quick; `chosen`, when given, is
    // chosen in place of the panel's own first choice.
    static void follow(QObject *dialog, const QList<QObject *> &shownBefore, const QUrl &chosen)
    {
        QObject *panel = nullptr;
        for (QObject *candidate : shownPanels()) {
            if (!shownBefore.contains(candidate))
                panel = candidate;
        }
        const Kind *kind = panel ? kindOf(panel) : nullptr;
        QObject *list = nullptr;
        if (kind) {
            // The panel names its list and its path bar in an attached property (each style calls them
            // differently).
            QObject *pathBar = nullptr;
            for (QObject *attached : panel->children()) {
                if (attached->inherits(kind->attachedClass)) {
                    list = attached->property(kind->listProperty).value<QObject *>();
                    pathBar = attached->property("breadcrumbBar").value<QObject *>();
                }
            }
            dress(panel, pathBar);
        }
        QObject *model = list ? list->property("model").value<QObject *>() : nullptr;
        if (!model || model->metaObject()->indexOfProperty("status") < 0)
            return;
        if (!chosen.isEmpty())
            panel->setProperty(kind->choiceProperty, chosen);
        // A dialog shown again keeps following its panel.
        for (PanelSelection *following : dialog->findChildren<PanelSelection *>(Qt::FindDirectChildrenOnly)) {
            if (following->m_panel == panel) {
                following->reconcile();
                return;
            }
        }
        auto *selection = new PanelSelection(dialog, *kind, panel, list, model);
        selection->reconcile();
    }

    // The open panels drawn by Qt Quick that show now, in any of the application's windows.
    static QList<QObject *> shownPanels()
    {
        QList<QObject *> shown;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            for (QObject *child : window->findChildren<QObject *>()) {
                if (kindOf(child) && child->property("visible").toBool())
                    shown.append(child);
            }
        }
        return shown;
    }

private:
    // Puts the program's look on a panel, once.
    static void dress(QObject *panel, QObject *pathBar)
    {
        const QString name = QStringLiteral("studioOpenPanelLook");
        QQmlEngine *engine = qmlEngine(panel);
        QObject *upButton = pathBar ? pathBar->property("upButton").value<QObject *>() : nullptr;
        if (!engine || !upButton || panel->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return;
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Vellport/Canvas/StudioOpenPanelLook.qml")));
        QObject *look = component.createWithInitialProperties({{QStringLiteral("panel"), QVariant::fromValue(panel)},
            {QStringLiteral("pathBar"), QVariant::fromValue(pathBar)},
            {QStringLiteral("upButton"), QVariant::fromValue(upButton)}});
        if (!look) {
            qWarning().noquote() << component.errorString();
            return;
        }
        look->setObjectName(name);
        look->setParent(panel);
    }

    struct Kind
    {
        const char *panelClass;
        const char *attachedClass;
        const char *listProperty;
        const char *choiceProperty;
        // A folder panel always has a folder to answer with; a file panel may have none.
        bool mayChooseNothing;
    };
    static const Kind *kindOf(const QObject *panel)
    {
        static const Kind kinds[] = {
            {"QQuickFolderDialogImpl", "QQuickFolderDialogImplAttached", "folderDialogListView", "selectedFolder",
                false},
            {"QQuickFileDialogImpl", "QQuickFileDialogImplAttached", "fileDialogListView", "selectedFile", true},
        };
        for (const Kind &kind : kinds) {
            if (panel->inherits(kind.panelClass))
                return &kind;
        }
        return nullptr;
    }

    PanelSelection(QObject *dialog, const Kind &kind, QObject *panel, QObject *list, QObject *model)
        : QObject(dialog)
        , m_kind(kind)
        , m_panel(panel)
        , m_list(list)
        , m_model(model)
    {
        watch(model, {"statusChanged", "countChanged", "folderChanged"});
        watch(panel, {"currentFolderChanged", "selectedFolderChanged", "selectedFileChanged"});
        // The panel lights rows of its own accord too, by their place in byte order.
        watch(list, {"currentIndexChanged"});
    }

    void watch(QObject *sender, std::initializer_list<const char *> signalNames)
    {
        const QMetaMethod later = metaObject()->method(metaObject()->indexOfSlot("reconcileLater()"));
        const QMetaObject *meta = sender->metaObject();
        for (int index = 0; index < meta->methodCount(); ++index) {
            const QMetaMethod signal = meta->method(index);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            for (const char *name : signalNames) {
                if (signal.name() == name)
                    QObject::connect(sender, signal, this, later);
            }
        }
    }

    static int enumValue(const QObject *object, const char *enumeration, const char *key)
    {
        const QMetaObject *meta = object->metaObject();
        return meta->enumerator(meta->indexOfEnumerator(enumeration)).keyToValue(key);
    }

    static QString localFolder(const QVariant &url) { return QDir::cleanPath(url.toUrl().toLocalFile()); }

private Q_SLOTS:
    // The panel sets its own choice and lit row one after the other, and its list loads a folder in the
    // background: look once they are done.
    void reconcileLater()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                reconcile();
            },
            Qt::QueuedConnection);
    }

private:
    void reconcile()
    {
        if (!m_panel || !m_list || !m_model)
            return;
        if (m_model->property("status").toInt() != enumValue(m_model, "Status", "Ready")
            || localFolder(m_model->property("folder")) != localFolder(m_panel->property("currentFolder")))
            return;
        const QUrl chosen = m_panel->property(m_kind.choiceProperty).toUrl();
        int row = -1;
        if (!chosen.isEmpty())
            QMetaObject::invokeMethod(m_model, "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QUrl, chosen));
        // A choice not listed yet waits for the list: its rows come in after it names the folder.
        if (row < 0 && (!chosen.isEmpty() || !m_kind.mayChooseNothing))
            return;
        if (m_list->property("currentIndex").toInt() == row)
            return;
        // Lighting the row makes the panel choose it, which is what it had chosen; lighting none chooses nothing.
        m_list->setProperty("currentIndex", row);
        if (row >= 0) {
            QMetaObject::invokeMethod(m_list, "positionViewAtIndex", Q_ARG(int, row),
                Q_ARG(int, enumValue(m_list, "PositionMode", "Contain")));
        }
    }

    const Kind &m_kind;
    QPointer<QObject> m_panel;
    QPointer<QObject> m_list;
    QPointer<QObject> m_model;
    bool m_pending = false;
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
    const QList<QObject *> shownBefore = PanelSelection::shownPanels();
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
    PanelSelection::follow(dialog, shownBefore, selected);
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
