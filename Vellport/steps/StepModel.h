#pragma once

// What every step screen's model starts from: the profile store and the app the screen shows (by its id), the
// store's current copy of that app, edits made on that copy and handed back to the store, and one `stateChanged`
// whenever an input or anything a model watches changes, so the screen's bindings read the rules again.

#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class StepModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY inputsChanged)
    Q_PROPERTY(QString profileID READ profileID WRITE setProfileID NOTIFY inputsChanged)

public:
    explicit StepModel(QObject *parent = nullptr);

    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    const QString &profileID() const { return m_profileID; }
    void setProfileID(const QString &id);

    // The store's current copy of the app; nothing without a store or for an id it lacks.
    std::optional<ProjectProfile> profile() const;
    // Changes the store's current copy of the app and hands it back to the store, which saves it; nothing for an
    // app the store lacks. False when nothing was edited.
    bool editProfile(const std::function<void(ProjectProfile &)> &edit);

Q_SIGNALS:
    void inputsChanged();
    void stateChanged();

protected:
    // Subclasses watch the signals of their other inputs here (with watch); called again whenever one may have
    // been replaced.
    virtual void watchSources() { }
    template<typename Sender, typename Signal> void watch(Sender *sender, Signal signal)
    {
        if (sender)
            m_connections.append(connect(sender, signal, this, &StepModel::stateChanged));
    }
    // Forgets every watched signal and watches the store and the subclass's sources again.
    void rewatch();
    // For the subclasses' own input setters.
    template<typename T> void setInput(QPointer<T> &field, T *value)
    {
        if (field == value)
            return;
        field = value;
        rewatch();
        Q_EMIT inputsChanged();
    }

private:
    QPointer<ProfileStore> m_profileStore;
    QString m_profileID;
    QList<QMetaObject::Connection> m_connections;
};
