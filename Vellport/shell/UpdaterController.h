#pragma once

// The seam of the program's own updater: the controller that checks the program's feed when the user asks, and
// the delegate it consults and reports to (the feed address, an aborted check, a download request, a finished
// download, the user's choice on an offered update).

#include <QObject>
#include <QString>

class QNetworkRequest;

// Why a check ended early. Errors of the updater itself use updaterErrorDomain.
struct UpdaterError
{
    QString domain;
    int code = 0;
    QString description;

    static const QString &updaterErrorDomain(); // "SUSparkleErrorDomain"
    static constexpr int noUpdateFound = 1001;
    static constexpr int installationCanceled = 4007;
};

// The user's answer to an offered update.
enum class UpdateChoice { skip = 0, install = 1, dismiss = 2 };

class UpdaterDelegate
{
public:
    virtual ~UpdaterDelegate() = default;
    virtual QString feedURLStringForUpdater() = 0;
    virtual void updaterDidAbortWithError(const UpdaterError &error) = 0;
    virtual void updaterWillDownloadUpdate(const QString &versionString, QNetworkRequest &request) = 0;
    virtual void updaterDidDownloadUpdate(const QString &versionString) = 0;
    virtual void updaterUserDidMakeChoice(UpdateChoice choice, const QString &versionString) = 0;
};

class UpdaterController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~UpdaterController() override = default;

    // Whether the updater was started (it is created in every case).
    virtual bool isStarted() const = 0;
    virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for; the updater's own windows take over from here.
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
};
