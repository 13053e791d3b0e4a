#pragma once

// The base of the step screens' models: the profile store and the app shown, by id, read from the store's current
// copy each time. Edits change that copy and go back through the store. `changed` tells a screen to read its
// values again: the store changed, or one of the model's inputs did.

#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class StepProfileModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY inputsChanged)
    // The app shown; empty for none.
    Q_PROPERTY(QString profileID READ profileID WRITE setProfileID NOTIFY inputsChanged)

public:
    explicit StepProfileModel(QObject *parent = nullptr);

    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    const QString &profileID() const { return m_profileID; }
    void setProfileID(const QString &id);

    // The store's copy of the app; none without a store or when it holds no such app.
    std::optional<ProjectProfile> profile() const;
    // Edits the store's copy of the app and saves it through the store; nothing without one.
    void edit(const std::function<void(ProjectProfile &)> &change);

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    QPointer<ProfileStore> m_profileStore;
    QString m_profileID;
};
