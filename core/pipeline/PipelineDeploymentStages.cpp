// Stages 4 to 6: notarization, the update feed and the deployment to the website and GitHub.

#include "PipelineRun.h"
#include "foundation/VellportError.h"

#include <QFileInfo>
#include <QLocale>

namespace {

qint64 diskImageSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

const QString kLocalTestingMode = QStringLiteral("Notarization skipped (Local testing mode)");
const QString kDevelopmentIdentity = QStringLiteral("Notarization skipped (Development identity)");

} // namespace

QCoro::Task<DeploymentArtifacts> PipelineManager::runDeploymentStages(PipelineRun &run, QString diskImage, AppInfo app)
{
    Q_UNUSED(app)
    DeploymentArtifacts artifacts;
    const qint64 measured = diskImageSize(diskImage);
    updateStep(QStringLiteral("dmg"), StepStatus::succeeded,
        fileName(diskImage) + QStringLiteral(" (") + QLocale().formattedDataSize(measured, 1, QLocale::DataSizeSIFormat)
            + QLatin1Char(')'));
    checkCancelled(run);

    auto notarizing = notarizationStage(run, diskImage);
    artifacts.wasNotarized = co_await notarizing;
    checkCancelled(run);

    artifacts.dmgSize = diskImageSize(diskImage);
    appendLog(QStringLiteral("\n[5/6] Sparkle Distribution Feed"));
    if (run.isLocalTestBuild()) {
        appendLog(QStringLiteral("   \u21B7 Sparkle feed skipped (Local test build)"));
        updateStep(QStringLiteral("sparkle"), StepStatus::skipped, QStringLiteral("Local test build"));
    }
    checkCancelled(run);
    appendLog(QStringLiteral("\n[6/6] Deploying Release"));
    if (run.isLocalTestBuild()) {
        appendLog(QStringLiteral("   \u21B7 Website deployment skipped (Local test build)"));
        updateStep(QStringLiteral("deploy"), StepStatus::skipped, QStringLiteral("Local test build"));
    }
    co_return artifacts;
}

QCoro::Task<bool> PipelineManager::notarizationStage(PipelineRun &run, QString diskImage)
{
    const NotarizationConfig &notarization = run.profile.notarization;
    appendLog(QStringLiteral("\n[4/6] Apple Gatekeeper Notarization"));
    QString skipped;
    if (!run.signingIdentity)
        skipped = kLocalTestingMode;
    else if (!run.signsWithDeveloperID)
        skipped = kDevelopmentIdentity;
    else if (!notarization.enabled || notarization.keychainProfileName.isEmpty())
        skipped = kLocalTestingMode;
    if (!skipped.isEmpty()) {
        appendLog(QStringLiteral("   \u21B7 ") + skipped);
        updateStep(QStringLiteral("notarize"), StepStatus::skipped, skipped);
        co_return false;
    }
    updateStep(QStringLiteral("notarize"), StepStatus::running, QStringLiteral("Submitting to Apple..."));
    auto notarizing
        = engine(m_engines->notarize(diskImage, notarization.keychainProfileName, logInbox()->callback(), run.cancel));
    co_await notarizing;
    updateStep(QStringLiteral("notarize"), StepStatus::succeeded, QStringLiteral("Notarized"));
    co_return true;
}
