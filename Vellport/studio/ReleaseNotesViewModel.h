#pragma once

// The editor of the active app's next release: target version, build and Markdown notes, the app's version
// facts and recorded releases, and the verdict on the target (ReleaseVersionVerdict), which the studio's marks ask
// of it for the active app. The studio owns one for its window and refills it with each app's draft.

#include "FeatureTips.h"
#include "ReleaseVersionVerdict.h"
#include "tools/BumpType.h"
#include "tools/VersionInfo.h"
#include "tools/VersionManaging.h"
#include "tools/VersionValidation.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class ReleaseNotesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The studio owns the release notes model.")
    Q_PROPERTY(QString targetVersion READ targetVersion WRITE setTargetVersion NOTIFY targetVersionChanged)
    Q_PROPERTY(qint64 targetBuild READ targetBuild WRITE setTargetBuild NOTIFY targetBuildChanged)
    Q_PROPERTY(QString releaseNotesText READ releaseNotesText WRITE setReleaseNotesText NOTIFY releaseNotesTextChanged)
    Q_PROPERTY(bool isGeneratingNotes READ isGeneratingNotes WRITE setGeneratingNotes NOTIFY isGeneratingNotesChanged)
    Q_PROPERTY(QVariantMap currentValidation READ currentValidationValue NOTIFY currentValidationChanged)
    Q_PROPERTY(QVariantMap versionInfo READ versionInfoValue NOTIFY versionInfoChanged)

public:
    static inline const QString initialVersion = QStringLiteral("1.0.0");
    static constexpr qint64 initialBuild = 1;
    static inline const QString initialNotes = QStringLiteral("# What's New\n\n");

    explicit ReleaseNotesViewModel(std::shared_ptr<const VersionManaging> versionManager,
        std::shared_ptr<FeatureTips> tips = FeatureTips::none(), QObject *parent = nullptr);

    const QString &targetVersion() const { return m_targetVersion; }
    void setTargetVersion(const QString &version);
    qint64 targetBuild() const { return m_targetBuild; }
    void setTargetBuild(qint64 build);
    const QString &releaseNotesText() const { return m_releaseNotesText; }
    void setReleaseNotesText(const QString &text);
    bool isGeneratingNotes() const { return m_isGeneratingNotes; }
    void setGeneratingNotes(bool generating);
    const VersionValidation &currentValidation() const { return m_verdict.validation; }
    const ReleaseVersionVerdict &versionVerdict() const { return m_verdict; }
    const VersionInfo &versionInfo() const { return m_versionInfo; }
    const QList<ReleaseManifest> &recordedReleases() const { return m_recordedReleases; }
    QUuid discoverySession() const { return m_discoverySession; }

    // Counts one visit of the notes editor per model, for the tip that suggests notes from git history.
    Q_INVOKABLE void recordEditorVisit();
    // Raises the version by the kind and the build by at least one, never below the next suggested build.
    void bump(BumpType kind);
    // `kind` is the raw text of a BumpType ("Patch (+0.0.1)", ...); anything else does nothing.
    Q_INVOKABLE void bump(const QString &kind);
    Q_INVOKABLE void applyBuild(qint64 build);
    Q_INVOKABLE void validate();
    void updateVersionInfo(const VersionInfo &info);
    // The app's recorded releases, newest first; revalidates when they changed.
    void updateRecordedReleases(const QList<ReleaseManifest> &releases);

Q_SIGNALS:
    void targetVersionChanged();
    void targetBuildChanged();
    void releaseNotesTextChanged();
    void isGeneratingNotesChanged();
    void currentValidationChanged();
    void versionInfoChanged();

private:
    QVariantMap currentValidationValue() const;
    QVariantMap versionInfoValue() const;

    QString m_targetVersion = initialVersion;
    qint64 m_targetBuild = initialBuild;
    QString m_releaseNotesText = initialNotes;
    bool m_isGeneratingNotes = false;
    ReleaseVersionVerdict m_verdict;
    VersionInfo m_versionInfo;
    QList<ReleaseManifest> m_recordedReleases;
    QUuid m_discoverySession = QUuid::createUuid();
    std::shared_ptr<const VersionManaging> m_versionManager;
    std::shared_ptr<FeatureTips> m_tips;
};
