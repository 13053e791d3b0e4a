#pragma once

// The release summary over the app shown and the record of its finished release as the canvas hands it (the
// store's copy once the store has one, so the summary follows the publication checks while it is on screen).

#include "DistributionSuccessSummary.h"
#include "StepProfileModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class DistributionSuccessModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    // The release as StudioProfileValues gives it; empty when the run recorded none.
    Q_PROPERTY(QVariantMap manifest READ manifest WRITE setManifest NOTIFY inputsChanged)
    Q_PROPERTY(bool isCheckingWebsite READ isCheckingWebsite WRITE setCheckingWebsite NOTIFY inputsChanged)
    // The record is a local test build's (the canvas knows from the pipeline): no release, nothing published.
    Q_PROPERTY(bool isLocalTestBuild READ isLocalTestBuild WRITE setLocalTestBuild NOTIFY inputsChanged)

    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString publicationState READ publicationState NOTIFY changed)
    Q_PROPERTY(bool showsGuidance READ showsGuidance NOTIFY changed)
    Q_PROPERTY(QString builtVersion READ builtVersion NOTIFY changed)
    Q_PROPERTY(QString build READ build NOTIFY changed)
    Q_PROPERTY(QString artifactSize READ artifactSize NOTIFY changed)
    // [{"id", "symbol", "title", "detail", "isGood", "trailing" ("checkMark", "circle", "checkButton", "progress")}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool showsOpenInBrowser READ showsOpenInBrowser NOTIFY changed)
    Q_PROPERTY(bool showsGitHubRelease READ showsGitHubRelease NOTIFY changed)

public:
    using StepProfileModel::StepProfileModel;

    const QVariantMap &manifest() const { return m_manifest; }
    void setManifest(const QVariantMap &manifest);
    bool isCheckingWebsite() const { return m_isCheckingWebsite; }
    void setCheckingWebsite(bool checking);
    bool isLocalTestBuild() const { return m_isLocalTestBuild; }
    void setLocalTestBuild(bool localTestBuild);

    DistributionSuccessSummary summary() const;
    QString appName() const;
    QString headline() const { return summary().headline; }
    QString explanation() const { return summary().explanation; }
    QString publicationState() const { return summary().publicationState; }
    bool showsGuidance() const { return summary().showsGuidance; }
    QString builtVersion() const { return summary().builtVersion; }
    QString build() const { return summary().build; }
    QString artifactSize() const { return summary().artifactSize; }
    QVariantList rows() const;
    bool showsOpenInBrowser() const { return summary().showsOpenInBrowser; }
    bool showsGitHubRelease() const { return summary().showsGitHubRelease; }

private:
    QVariantMap m_manifest;
    bool m_isCheckingWebsite = false;
    bool m_isLocalTestBuild = false;
};
