#pragma once

// The apps sidebar's list: one row per profile of the store that passes the filter, in the store's order, with
// the selection written to the store and the reveal of an app's project in the file manager. Main thread.

#include "profiles/ProfileStore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class StudioSidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY profileStoreChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The store holds at least one profile (filtered or not).
    Q_PROPERTY(bool hasProfiles READ hasProfiles NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    // The store's selection; empty for none.
    Q_PROPERTY(QString selectedProfileID READ selectedProfileID NOTIFY selectedProfileIDChanged)

public:
    enum Role { ProfileIDRole = Qt::UserRole + 1, AppNameRole, BundleIdentifierRole, HasSourceProjectPathRole };
    Q_ENUM(Role)

    explicit StudioSidebarModel(QObject *parent = nullptr);

    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool hasProfiles() const { return m_profileStore && !m_profileStore->profiles().isEmpty(); }
    int count() const { return static_cast<int>(m_rows.size()); }
    QString selectedProfileID() const;
    // What "~" stands for in project paths.
    void setHomeDirectory(const QString &home) { m_homeDirectory = home; }

    const QList<ProjectProfile> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Makes the app the store's selected one.
    Q_INVOKABLE void select(const QString &profileID);
    // Shows the app's project selected in the file manager; nothing for an app without a project path.
    Q_INVOKABLE void revealProject(const QString &profileID);

Q_SIGNALS:
    void profileStoreChanged();
    void searchTextChanged();
    void rowsChanged();
    void selectedProfileIDChanged();

private:
    void refilter();

    QPointer<ProfileStore> m_profileStore;
    QString m_searchText;
    QList<ProjectProfile> m_rows;
    QString m_homeDirectory;
};
