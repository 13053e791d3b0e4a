#pragma once

// The base of the step screens' models: the profile store and the app shown, by id, read from the store's current
// copy each time. Edits change that copy and go back through the store. `changed` tells a screen to read its
// values again: the store changed, one of the model's inputs did, or a source a subclass watches signalled.

#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"

#include <QList>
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
    // Edits the store's copy of the app and saves it through the store; false (nothing edited) without one.
    bool edit(const std::function<void(ProjectProfile &)> &change);

Q_SIGNALS:
    void inputsChanged();
    void changed();

protected:
    // Subclasses watch the signals of their other inputs here (with watch); called again whenever one may have
    // been replaced.
    virtual void watchSources() { }
    template<typename Sender, typename Signal> void watch(Sender *sender, Signal signal)
    {
        if (sender)
            m_connections.append(connect(sender, signal, this, &StepProfileModel::changed));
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
