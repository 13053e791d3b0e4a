#pragma once

// Shows open panels (Qt Quick Dialogs' file and folder dialogs) the way the studio wants them: attached to the
// key window, else to the first visible window of the application that is no system file-access window; shown
// free-standing when there is no such window or it already shows a sheet. Each picker, known by its name, starts
// at its current value, else in the folder of its own last choice, else in the home folder; a picker that chooses
// a folder again starts beside it instead, with it selected. An open panel always answers with what its list shows
// chosen: a file panel that has chosen nothing lights no row. A panel that Qt Quick draws wears the program's look
// (StudioOpenPanelLook). Where the desktop's own file chooser stands in for the drawn panels (DesktopFileChooser),
// it is asked over the same window with the same title and button, and starts where the desktop starts it: Qt
// hands it no starting folder.

#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlComponent>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>

class StudioOpenPanels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Where "~" points and where a picker without a better place starts.
    Q_PROPERTY(QString homeDirectory READ homeDirectory WRITE setHomeDirectory NOTIFY homeDirectoryChanged)

public:
    explicit StudioOpenPanels(QObject *parent = nullptr);

    struct WindowFacts
    {
        std::function<bool(QWindow *)> isVisible;
        std::function<bool(QWindow *)> hasSheet;
        std::function<QString(QWindow *)> className;
    };

    // The window to attach a panel to; null for a free-standing panel.
    static QWindow *chooseWindow(QWindow *keyWindow, const QList<QWindow *> &windows, const WindowFacts &facts);
    // The window a free-standing panel stands over, for a dialog that cannot show without one: the focus window,
    // else the first visible window that is no system file-access window; null when there is none.
    static QWindow *freeStandingHost(QWindow *focusWindow, const QList<QWindow *> &windows, const WindowFacts &facts);
    // The folder a picker starts in: the current value ("~" expanded; a file stands for its folder) when it exists,
    // else the folder of the picker's last choice when that still exists, else the home folder.
    static QString startFolder(const QString &currentValue, const QString &lastFolder, const QString &home);
    // Where a folder picker starts that may choose its current folder again: in that folder's parent with the
    // folder selected, as a panel opened inside the folder has nothing selected to choose; without such a folder
    // (none, gone, or the top of the disk), where `startFolder` says, with nothing selected.
    struct FolderStart
    {
        QString folder;
        QString selected;
    };
    static FolderStart startBesideFolder(const QString &currentFolder, const QString &lastFolder, const QString &home);

    // The same, for this application's windows now.
    Q_INVOKABLE static QWindow *presentationWindow();
    // Opens the dialog attached to the window chosen by the rule above, or free-standing (application-modal) over
    // the focus window; returns at once. With a picker name the dialog starts where that picker starts and its
    // accepted choice is remembered for the next time.
    Q_INVOKABLE void presentAsSheet(QObject *dialog, const QString &picker = {}, const QString &currentValue = {});
    // Makes a dialog from `component` (with `properties`, as a child of `holder`) for this one presentation and
    // presents it as above; it goes away once answered. A Qt Quick folder dialog keeps showing the folder it first
    // showed, whatever it is told later, so a picker that starts anywhere else needs a new dialog each time.
    Q_INVOKABLE QObject *presentNew(QQmlComponent *component, QObject *holder, const QString &picker,
        const QString &currentValue = {}, const QVariantMap &properties = {});
    // The same for a folder dialog that starts beside its current folder with that folder selected
    // (`startBesideFolder`), so that choosing the same folder again is one click.
    Q_INVOKABLE QObject *presentNewBesideFolder(QQmlComponent *component, QObject *holder, const QString &picker,
        const QString &currentFolder, const QVariantMap &properties = {});
    // Where the named picker starts now.
    Q_INVOKABLE QUrl startFolderURL(const QString &picker, const QString &currentValue = {}) const;
    // The named picker's choice was accepted: its folder is where the picker starts next time.
    Q_INVOKABLE void rememberChoice(const QString &picker, const QUrl &chosen);
    // A window shows a sheet: a modal window attached to it, or an open modal popup inside it.
    static bool hasSheet(QWindow *window);

    QString homeDirectory() const { return m_homeDirectory; }
    void setHomeDirectory(const QString &home);

Q_SIGNALS:
    void homeDirectoryChanged();

private:
    static WindowFacts applicationFacts();
    static QObject *createDialog(QQmlComponent *component, QObject *holder, const QVariantMap &properties);
    void present(QObject *dialog, const QString &picker, const QUrl &startFolder, const QUrl &selected);
    void followChoice(QObject *dialog, const QString &picker);

    QString m_homeDirectory;
    // The folder of each picker's last accepted choice, by picker name.
    QHash<QString, QString> m_lastFolders;
};
