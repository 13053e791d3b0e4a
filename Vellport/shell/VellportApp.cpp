#include "VellportApp.h"

#include "ApplicationIconEngine.h"
#include "DisplayLoss.h"
#include "MonitoringSettingsViewModel.h"
#include "ReleaseNotificationsViewModel.h"
#include "VellportCommands.h"
#include "foundation/SettingsUserDefaults.h"
#include "pipeline/WebsitePushSettling.h"
#include "profiles/VellportLocalization.h"
#include "tools/ProcessExecution.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickStyle>
#include <chrono>
#include <cmath>

namespace {

VellportApp *&currentInstance()
{
    static VellportApp *app = nullptr;
    return app;
}

// A soft edge for the shadow: three box blurs of the alpha channel come close to a Gaussian.
QImage blurredAlpha(const QImage &source, int radius)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const int box = std::max(1, radius / 3);
    std::vector<int> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = qAlpha(line[x]);
    }
    std::vector<int> buffer(alpha.size());
    const auto pass = [&](bool horizontal) {
        const int lines = horizontal ? height : width;
        const int length = horizontal ? width : height;
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) -> int & {
                const int x = horizontal ? i : l;
                const int y = horizontal ? l : i;
                return alpha[size_t(y) * size_t(width) + size_t(x)];
            };
            int sum = 0;
            for (int i = -box; i <= box; ++i)
                sum += at(std::clamp(i, 0, length - 1));
            for (int i = 0; i < length; ++i) {
                const int x = horizontal ? i : l;
                const int y = horizontal ? l : i;
                buffer[size_t(y) * size_t(width) + size_t(x)] = sum / (2 * box + 1);
                sum += at(std::min(i + box + 1, length - 1)) - at(std::max(i - box, 0));
            }
        }
        alpha.swap(buffer);
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * size_t(width) + size_t(x)]);
    }
    return result;
}

} // namespace

const QString &VellportApp::quitAlwaysKeepsWindowsKey()
{
    static const QString key = QStringLiteral("NSQuitAlwaysKeepsWindows");
    return key;
}

void VellportApp::applyLook()
{
    // The style can be set only before the first window that uses the controls; a second call would be refused.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        return true;
    }();
    Q_UNUSED(styled);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

void VellportApp::registerWindowRestorationDefault(UserDefaults &defaults)
{
    defaults.registerDefaults({{quitAlwaysKeepsWindowsKey(), false}});
}

VellportApp::Environment VellportApp::Environment::standard()
{
    Environment environment;
    // The standard defaults live for the whole process; the pointer does not own them.
    environment.defaults = std::shared_ptr<UserDefaults>(&SettingsUserDefaults::standard(), [](UserDefaults *) {});
    environment.monitoring = &MonitoringSettingsViewModel::shared();
    environment.releaseNotifications = &ReleaseNotificationsViewModel::shared();
    environment.guides = FloatingGuideControllers::shared();
    environment.iconCandidates = iconCandidatePaths(
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/vellport")));
    return environment;
}

VellportApp::VellportApp(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    Q_ASSERT(!currentInstance());
    currentInstance() = this;
    if (!m_environment.defaults)
        m_environment.defaults = std::make_shared<InMemoryUserDefaults>();
    if (!m_environment.guides) {
        AppPasswordGuideController::Environment password;
        password.defaults = m_environment.defaults;
        m_environment.guides = std::make_shared<FloatingGuideControllers>(
            std::make_shared<FloatingXcodeGuideController>(), std::make_shared<AppPasswordGuideController>(password));
    }

    // 1.
    registerWindowRestorationDefault(*m_environment.defaults);
    // 2. Consent and crash handlers come before anything can record an event or crash; a report left by a crashed
    // run goes out now when crash reports are allowed.
    if (m_environment.monitoring)
        m_environment.monitoring->start();
    // 3.
    configureFeatureTips();
    // 4. Release outcomes are observed before any window shows.
    Q_ASSERT(m_environment.releaseNotifications);
    // 5.
    applyApplicationIcon();
    // 6. The updater model, the profile store and the pipeline manager are made when a window first asks.
}

void VellportApp::configureFeatureTips()
{
    m_featureTips = std::make_shared<FeatureTipCenter>(m_environment.defaults, m_environment.clock);
    QJSEngine::setObjectOwnership(m_featureTips.get(), QJSEngine::CppOwnership);
    m_featureTips->configure(
        m_environment.previewsVariable.value_or(qEnvironmentVariable("XCODE_RUNNING_FOR_PREVIEWS")));
}

VellportApp::~VellportApp()
{
    m_commands.reset();
    // The store saves what is still queued as it goes.
    m_profileStore.reset();
    m_pipelineManager.reset();
    m_updater.reset();
    if (currentInstance() == this)
        currentInstance() = nullptr;
}

VellportApp *VellportApp::instance()
{
    return currentInstance();
}

VellportApp *VellportApp::create(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    Q_UNUSED(scriptEngine)
    VellportApp *app = currentInstance();
    Q_ASSERT(app);
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    // The floating guides' windows are made in the engine of the program's windows.
    app->m_environment.guides->setEngine(engine);
    return app;
}

SparkleUpdaterViewModel *VellportApp::updaterVM()
{
    if (!m_updater) {
        if (m_environment.makeUpdater) {
            m_updater = m_environment.makeUpdater();
        } else {
            SparkleUpdaterViewModel::Environment updater;
            updater.alerts = m_environment.alerts;
            if (m_environment.monitoring) {
                updater.recorder = [monitoring = QPointer<MonitoringSettingsViewModel>(m_environment.monitoring)] {
                    return monitoring ? monitoring->recorder() : nullptr;
                };
            }
            m_updater = std::make_unique<SparkleUpdaterViewModel>(updater);
        }
        QJSEngine::setObjectOwnership(m_updater.get(), QJSEngine::CppOwnership);
    }
    return m_updater.get();
}

ProfileStore *VellportApp::profileStore()
{
    if (!m_profileStore) {
        std::shared_ptr<MonitoringRecorder> recorder
            = m_environment.monitoring ? m_environment.monitoring->recorder() : nullptr;
        ProfileStoreEnvironment environment = m_environment.profileStore;
        // What became of a release's website push is read from the website's publishing branch.
        if (!environment.settlePushes)
            environment.settlePushes = WebsitePushSettling::settler(environment.homeDirectory);
        m_profileStore = std::make_unique<ProfileStore>(recorder, environment);
        QJSEngine::setObjectOwnership(m_profileStore.get(), QJSEngine::CppOwnership);
    }
    return m_profileStore.get();
}

PipelineManager *VellportApp::pipelineManager()
{
    if (!m_pipelineManager) {
        std::shared_ptr<MonitoringRecorder> recorder
            = m_environment.monitoring ? m_environment.monitoring->recorder() : nullptr;
        PipelineEnvironment pipeline = m_environment.pipeline;
        // A release keeps what it makes public in the app's history as it goes.
        if (!pipeline.profileStore)
            pipeline.profileStore = profileStore();
        m_pipelineManager = std::make_unique<PipelineManager>(recorder, pipeline);
        QJSEngine::setObjectOwnership(m_pipelineManager.get(), QJSEngine::CppOwnership);
    }
    return m_pipelineManager.get();
}

VellportCommands *VellportApp::commands()
{
    if (!m_commands) {
        m_commands = std::make_unique<VellportCommands>(
            pipelineManager(), updaterVM(), m_environment.profileStore.notifications);
        QJSEngine::setObjectOwnership(m_commands.get(), QJSEngine::CppOwnership);
    }
    return m_commands.get();
}

AlertPresenter *VellportApp::alerts() const
{
    return m_environment.alerts ? m_environment.alerts : &AlertPresenter::shared();
}

void VellportApp::setStudioSigning(SigningViewModel *signing)
{
    if (m_studioSigning == signing)
        return;
    m_studioSigning = signing;
    Q_EMIT studioSigningChanged();
}

int VellportApp::exec()
{
    // A tool the system holds up past this (on a disk that hangs) is not waited for: killed, it runs nothing more of
    // its own once the system lets it go.
    constexpr std::chrono::seconds childrenBound {3};
    const auto endChildren = [] { ProcessExecution::endEveryChild(QDeadlineTimer(childrenBound)); };
    // The profiles and the settings are written off the main thread while the program runs; a quit waits for what is
    // pending, while everything that writes it is still there. Any thread may ask.
    const auto waitForWriters = [this] {
        if (hasCreatedProfileStore())
            m_profileStore->flushSaves();
        SettingsUserDefaults::standard().sync();
    };
    // The display going away (a logout that ends it before any signal) ends the program as its Quit does too.
    DisplayLoss::watch(endChildren, waitForWriters);
    const int exitCode = QCoreApplication::exec();
    DisplayLoss::quitting(exitCode);
    endChildren();
    waitForWriters();
    DisplayLoss::quitDone();
    return exitCode;
}

void VellportApp::showAbout()
{
    const ApplicationBundle bundle = ApplicationBundle::current();
    alerts()->showAlert(QStringLiteral("Vellport"),
        VellportLocalization::string(QStringLiteral("Version %1 (%2)")).arg(bundle.shortVersion, bundle.version));
}

QStringList VellportApp::iconCandidatePaths(const QString &bundleResourceFolder)
{
    const QString iOSName = QStringLiteral("Vellport-app-icon-iOS-Default-1024x1024@1x");
    const QString plainName = QStringLiteral("Vellport app icon");
    const QDir bundle(bundleResourceFolder);
    return {
        QStringLiteral(":/shell/AppIcon.png"),
        QStringLiteral(":/shell/") + iOSName + QStringLiteral(".png"),
        QStringLiteral(":/shell/") + plainName + QStringLiteral(".png"),
        bundle.filePath(iOSName),
        bundle.filePath(iOSName + QStringLiteral(".png")),
        bundle.filePath(plainName),
        bundle.filePath(plainName + QStringLiteral(".png")),
    };
}

QImage VellportApp::loadApplicationIconImage(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (!QFileInfo(candidate).isFile())
            continue;
        QImage image(candidate);
        if (!image.isNull())
            return image;
    }
    return {};
}

void VellportApp::drawApplicationIcon(QPainter &painter, const QRectF &destination, const QImage &picture, qreal size)
{
    const QRectF icon = destination.adjusted(0.08 * size, 0.08 * size, -0.08 * size, -0.08 * size);
    const qreal radius = 0.224 * icon.width();
    QPainterPath path;
    path.addRoundedRect(icon, radius, radius);

    // The shadow: the shape in black at 0.25, 0.02 of the size lower, blurred by 0.035 of the size.
    const int blur = int(std::lround(0.035 * size));
    const QRect canvas = destination.toAlignedRect();
    QImage shape(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.translate(-canvas.topLeft() + QPointF(0, 0.02 * size));
        shapePainter.fillPath(path, QColor(0, 0, 0, 64));
    }
    painter.save();
    painter.drawImage(canvas.topLeft(), blurredAlpha(shape, blur));
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(path);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(icon, picture);
    painter.restore();
}

QImage VellportApp::renderApplicationIcon(const QImage &picture, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    drawApplicationIcon(painter, QRectF(0, 0, size, size), picture, size);
    painter.end();
    return icon;
}

void VellportApp::applyApplicationIcon()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Drawn when the window system first asks, at the sizes it asks for: a start does not wait for the picture.
    auto *engine = new ApplicationIconEngine(m_environment.iconCandidates);
    const QIcon icon(engine);
    if (!engine->isNull())
        QGuiApplication::setWindowIcon(icon);
}
