#pragma once

// What the release history sheet shows: the app's shipped releases as the profile store holds them now (the
// sheet's own copy when the store lost the app), the selected release with its arrow-key moves, each release's
// publication state and the store's publication checks. Main thread; one per sheet.
// A release is selected by its identifier, since a version may be released more than once (the review only warns):
// a version given from outside (a release notification's, the newest release's) selects the first release of that
// version.
// The list's rows come from `rows`, taken again only when the app's releases change; a selection or a check
// changes only the rows it concerns, so a history of thousands of releases moves as fast as one of three.

#include "StudioHistoryReleaseList.h"
#include "StudioHistoryRules.h"
#include "profiles/ProfileStore.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimeZone>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class StudioHistoryModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY profileStoreChanged)
    // The app shown, by id; its profile is copied when the sheet is built.
    Q_PROPERTY(QString profileID READ profileID WRITE setProfileID NOTIFY profileChanged)
    // The version to open on (a clicked release notification's); none selects the newest.
    Q_PROPERTY(QVariant initialVersion READ initialVersion WRITE setInitialVersion NOTIFY initialVersionChanged)
    Q_PROPERTY(QString appName READ appName NOTIFY profileChanged)
    // The list's rows, newest first as the store keeps them.
    Q_PROPERTY(StudioHistoryReleaseList *rows READ rows CONSTANT)
    Q_PROPERTY(bool hasReleases READ hasReleases NOTIFY releasesChanged)
    // That the app's last release never reached the website, and what to do; empty otherwise.
    Q_PROPERTY(QString notOnWebsiteNote READ notOnWebsiteNote NOTIFY notOnWebsiteNoteChanged)
    Q_PROPERTY(QVariant selectedVersion READ selectedVersionValue NOTIFY selectionChanged)
    // Everything shown of the selected release (see StudioHistoryReleaseList::values); an empty map when the key
    // names no release.
    Q_PROPERTY(QVariantMap selectedRelease READ selectedRelease NOTIFY selectedReleaseChanged)
    Q_PROPERTY(bool hasSelectedRelease READ hasSelectedRelease NOTIFY selectedReleaseChanged)

public:
    explicit StudioHistoryModel(QObject *parent = nullptr);

    // Built from C++: the store, the profile copy and the version to open on.
    void start(ProfileStore *store, const ProjectProfile &profile, const std::optional<QString> &version);
    void setLocale(const QLocale &locale, const QTimeZone &zone);

    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    QString profileID() const;
    void setProfileID(const QString &id);
    QVariant initialVersion() const { return m_initialVersion; }
    void setInitialVersion(const QVariant &version);

    QString appName() const { return m_profile ? m_profile->appName : QString(); }
    StudioHistoryReleaseList *rows() const { return m_rows; }
    const QList<ReleaseManifest> &releases() const { return m_rows->releases(); }
    // Every row as the map of StudioHistoryReleaseList::values.
    QVariantList releaseValues() const;
    bool hasReleases() const { return !releases().isEmpty(); }
    const QString &notOnWebsiteNote() const { return m_notOnWebsiteNote; }
    const std::optional<QString> &selectedVersion() const { return m_selectedVersion; }
    std::optional<QString> selectionKey() const;
    QVariantMap selectedRelease() const;
    bool hasSelectedRelease() const { return selectedRow().has_value(); }
    // The identifier of the selected release; none while no release is selected.
    std::optional<QString> selectedReleaseID() const;

    // The sheet is shown: from now on a change of selection scrolls to its row.
    Q_INVOKABLE void appear();
    // The first release of that version, or, when none has it, no release (the arrow keys then do nothing).
    Q_INVOKABLE void select(const QString &version);
    // A row's release; an identifier no release has changes nothing.
    Q_INVOKABLE void selectRelease(const QString &releaseID);
    // The arrow keys: to the next newer (up) or older (down) release; nothing at the ends or without a
    // selected release.
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void moveDown();
    // "Check now": asks the store to check the selected release's publication again.
    Q_INVOKABLE void checkNow();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void profileStoreChanged();
    void profileChanged();
    void initialVersionChanged();
    void releasesChanged();
    void notOnWebsiteNoteChanged();
    void selectionChanged();
    void selectedReleaseChanged();
    // The selection moved after the sheet appeared: the list shows that row.
    void scrollToRow(int row);

private:
    QVariant selectedVersionValue() const;
    // Selects the first release of the version among the rows taken.
    void chooseVersion(const std::optional<QString> &version);
    void selectRow(qsizetype row);
    void setSelection(const std::optional<QString> &version, const std::optional<QString> &releaseID);
    void takeProfile(const QString &id);
    // Takes the app's releases from the store (or the copy) into the rows, and the selection key with them.
    void refreshReleases();
    std::optional<qsizetype> selectedRow() const;

    QPointer<ProfileStore> m_profileStore;
    std::optional<ProjectProfile> m_profile;
    QVariant m_initialVersion;
    std::optional<QString> m_selectedVersion;
    // The chosen release of that version; none while no release of it was chosen.
    std::optional<QString> m_selectedID;
    bool m_started = false;
    bool m_appeared = false;
    StudioHistoryReleaseList *m_rows;
    QString m_notOnWebsiteNote;
};
