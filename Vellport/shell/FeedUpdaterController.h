#pragma once

// The program's own updater: on a check the user asks for it reads the program's feed (the delegate's address,
// http or https only), finds the newest item with the project's feed parser and, when it is newer than this
// build, offers to open the download page in the browser. It never downloads or runs anything itself.
// Started only when the program runs as the installed application.

#include "AlertPresenter.h"
#include "UpdaterController.h"
#include "updates/SparkleFeedItem.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

class FeedUpdaterController : public UpdaterController
{
    Q_OBJECT
public:
    struct Environment
    {
        QString currentShortVersion;
        QString currentBuild;
        QNetworkAccessManager *network = nullptr; // the program's shared session when null
        AlertPresenter *alerts = nullptr; // the shared presenter when null
        std::function<bool(const QUrl &)> openURL; // the desktop's handler when null
    };

    FeedUpdaterController(
        bool startUpdater, UpdaterDelegate *delegate, Environment environment, QObject *parent = nullptr);

    bool isStarted() const override { return m_started; }
    bool canCheckForUpdates() const override { return m_canCheck; }
    void checkForUpdates() override;
    // The same check, finishing when the answer is shown.
    QCoro::Task<void> runCheck();

    // The item with the highest build, compared by numeric pieces; nothing for an empty list.
    static std::optional<SparkleFeedItem> newestItem(const QList<SparkleFeedItem> &items);
    // The site page above the feed's folder ("https://site/downloads/appcast.xml" gives "https://site/").
    static QUrl downloadPage(const QUrl &feedURL);
    static bool isWebAddress(const QUrl &url);

private:
    void setCanCheck(bool canCheck);
    // Ends the check: tells the delegate, shows the alert and lets the next check start.
    void abortCheck(int code, const QString &description, const QString &alertTitle);
    QNetworkAccessManager &network();

    bool m_started = false;
    bool m_canCheck = false;
    UpdaterDelegate *m_delegate = nullptr;
    Environment m_environment;
};
