#pragma once

// The base of the inspector cards' models: the profile store, the studio view model and the app shown, by id,
// read from the store's current copy each time. Edits change that copy and go back through the store.
// `changed` tells a card to read its values again: the store or the studio changed, or an input did.

#include "StudioViewModel.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class InspectorCardModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY inputsChanged)
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    // The app shown; empty for none.
    Q_PROPERTY(QString profileID READ profileID WRITE setProfileID NOTIFY inputsChanged)

public:
    explicit InspectorCardModel(QObject *parent = nullptr);

    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel);
    const QString &profileID() const { return m_profileID; }
    void setProfileID(const QString &id);

    // The store's copy of the app; none without a store or when it holds no such app.
    std::optional<ProjectProfile> profile() const;
    // Edits the store's copy of the app and saves it through the store; nothing without one.
    void edit(const std::function<void(ProjectProfile &)> &change);

Q_SIGNALS:
    void inputsChanged();
    void changed();

protected:
    // Connects the studio's signals the card follows (its own maps, the signing or update set-up model);
    // every connection made to `viewModel` or to an object it holds is dropped when another view model comes.
    virtual void followViewModel(StudioViewModel *viewModel);
    // Makes `changed` follow one more signal of the store.
    virtual void followStore(ProfileStore *store);

private:
    QPointer<ProfileStore> m_profileStore;
    QPointer<StudioViewModel> m_viewModel;
    QString m_profileID;
};
