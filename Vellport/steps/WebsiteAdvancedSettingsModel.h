#pragma once

// The advanced website settings of the app shown (the inspector's website card and the hosting step's website
// card show the same form): the live site address, copied on request into the update feed's download and notes
// address patterns, a warning for an app that has shipped when the site and the feed's downloads no longer share
// a folder, and unlinking the website repository set for it. Every edit is saved at once.

#include "StepProfileModel.h"
#include "StudioViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class WebsiteAdvancedSettingsModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString siteURL READ siteURL NOTIFY changed)
    Q_PROPERTY(bool canSync READ canSync NOTIFY changed)
    Q_PROPERTY(bool siteDiffers READ siteDiffers NOTIFY changed)
    Q_PROPERTY(bool canUnlink READ canUnlink NOTIFY changed)
    // Tells whether the app's website folder is one found in its output folder.
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)

public:
    using StepProfileModel::StepProfileModel;

    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel) { setInput(m_viewModel, viewModel); }

    QString siteURL() const;
    bool canSync() const;
    bool siteDiffers() const;
    // A website folder is set: a folder found in the app's output folder is no setting there is to unlink.
    bool canUnlink() const;

    // For an app with a recorded release: the site's downloads folder and the folder of the feed's download
    // address differ in host (any case), scheme, port or path. False when either address does not parse.
    static bool siteDiffers(const ProjectProfile &profile);

    // Each change of the field, stored exactly as typed. For a folder found in the output folder, the feed's patterns
    // that are empty or on the placeholder follow the address as it is typed (WebsiteFolderEdits::withTypedSiteURL),
    // as a chosen folder takes them from the site; a folder set keeps them until Sync.
    Q_INVOKABLE void setSiteURL(const QString &text);
    // The download and notes patterns under the site address and the downloads folder.
    Q_INVOKABLE void syncFeedAddresses();
    // Empties the website folder only; every other setting stays.
    Q_INVOKABLE void unlinkWebsiteRepository();

private:
    QPointer<StudioViewModel> m_viewModel;
    // The app and the address its patterns last followed as it was typed.
    std::optional<std::pair<QString, QString>> m_followedSite;
};
