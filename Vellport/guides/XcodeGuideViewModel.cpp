/*
 * Drives the guide's steps and its certificate detection, and keeps the properties QML reads in
 * line with both. The button slots either move the step through setCurrentStep or run one of the
 * host's stored reactions, and primary() picks its path by the detection. scan() feeds
 * applyDetection, which can jump to the last step. The primary action derives from step and
 * detection together, so both setCurrentStep and applyDetection compare it before and after, and
 * signal it only when it differs.
 */
#include "XcodeGuideViewModel.h"

#include "foundation/VellportError.h"
#include "profiles/VellportLocalization.h"

#include <QPointer>

XcodeGuideViewModel::XcodeGuideViewModel(bool isCertificateDetected, std::optional<QString> detectedCertificateName,
    bool isFloating, std::function<void()> onOpenXcode, std::function<void()> onDone,
    std::function<void()> onUseDevSigned, std::function<void()> onFloatWindow, std::function<void()> onScanParent,
    QObject *parent)
    : QObject(parent)
    , m_isCertificateDetected(isCertificateDetected)
    , m_detectedCertificateName(std::move(detectedCertificateName))
    , m_isFloating(isFloating)
    , m_onOpenXcode(std::move(onOpenXcode))
    , m_onDone(std::move(onDone))
    , m_onUseDevSigned(std::move(onUseDevSigned))
    , m_onFloatWindow(std::move(onFloatWindow))
    , m_onScanParent(std::move(onScanParent))
{
}

XcodeGuideViewModel *XcodeGuideViewModel::forSheet(bool isCertificateDetected,
    std::optional<QString> detectedCertificateName, std::function<void()> onOpenXcode, std::function<void()> onDone,
    std::function<void()> onUseDevSigned, std::shared_ptr<FloatingGuides> floatingGuides, QObject *parent)
{
    // The lambdas capture by value because the model calls them after this function's parameters
    // are gone.
    auto useDevSigned = [onUseDevSigned, onDone] {
        if (onUseDevSigned)
            onUseDevSigned();
        if (onDone)
            onDone();
    };
    // onDone is used twice here: it ends the sheet, and it is handed on as the floating guide's
    // own reaction.
    auto floatWindow = [isCertificateDetected, detectedCertificateName, onDone, floatingGuides] {
        if (onDone)
            onDone();
        if (floatingGuides)
            floatingGuides->showDeveloperIDGuide(isCertificateDetected, detectedCertificateName, onDone);
    };
    return new XcodeGuideViewModel(isCertificateDetected, detectedCertificateName, false, std::move(onOpenXcode),
        onDone, std::move(useDevSigned), std::move(floatWindow), {}, parent);
}

void XcodeGuideViewModel::setShowTroubleshooting(bool show)
{
    if (m_showTroubleshooting == show)
        return;
    m_showTroubleshooting = show;
    Q_EMIT showTroubleshootingChanged();
}

QString XcodeGuideViewModel::statusText() const
{
    return VellportLocalization::string(
        m_isCertificateDetected ? QStringLiteral("Certificate Active") : QStringLiteral("Monitoring Keychain\u2026"));
}

QString XcodeGuideViewModel::bannerDetail() const
{
    return m_detectedCertificateName.value_or(QStringLiteral("Ready for Gatekeeper notarization"));
}

QString XcodeGuideViewModel::primaryAction() const
{
    // Detection wins over the step: with a certificate the action is "finish" even on step 1.
    if (m_isCertificateDetected)
        return QStringLiteral("finish");
    return m_currentStep > 4 ? QStringLiteral("verify") : QStringLiteral("next");
}

QString XcodeGuideViewModel::primaryTitle() const
{
    if (m_isCertificateDetected)
        return VellportLocalization::string(QStringLiteral("Finish & Return to Vellport"));
    return VellportLocalization::string(m_currentStep > 4 ? QStringLiteral("Verify & Done") : QStringLiteral("Next Step"));
}

void XcodeGuideViewModel::setCurrentStep(int step, int springDuration)
{
    // Set before the signal, since changeDuration is announced by currentStepChanged and its
    // readers must find the new length.
    m_changeDuration = springDuration;
    if (m_currentStep == step)
        return;
    // Read before the step moves. Going from 4 to 5 turns "next" into "verify" and signals; going
    // from 2 to 3 does not, nor does any move while a certificate is detected.
    const QString action = primaryAction();
    m_currentStep = step;
    Q_EMIT currentStepChanged();
    if (primaryAction() != action)
        Q_EMIT primaryActionChanged();
}

void XcodeGuideViewModel::next()
{
    if (m_currentStep > 4) {
        done();
        return;
    }
    setCurrentStep(m_currentStep + 1, stepSpringDuration);
}

void XcodeGuideViewModel::previous()
{
    if (m_currentStep >= 2)
        setCurrentStep(m_currentStep - 1, stepSpringDuration);
}

void XcodeGuideViewModel::goToStep(int step)
{
    // Steps outside 1 to 5 are ignored rather than clamped.
    if (step >= 1 && step <= stepCount)
        setCurrentStep(step, stepSpringDuration);
}

void XcodeGuideViewModel::openXcode()
{
    if (m_onOpenXcode) {
        m_onOpenXcode();
        return;
    }
    CertificateScanner::openXcode(*systemApplicationLauncher());
}

void XcodeGuideViewModel::done()
{
    // The host may drop the model from its reaction; the reaction is kept alive until it returns.
    if (const std::function<void()> onDone = m_onDone)
        onDone();
}

void XcodeGuideViewModel::useDevSigned()
{
    if (const std::function<void()> onUseDevSigned = m_onUseDevSigned)
        onUseDevSigned();
}

void XcodeGuideViewModel::floatWindow()
{
    if (const std::function<void()> onFloatWindow = m_onFloatWindow)
        onFloatWindow();
}

void XcodeGuideViewModel::primary()
{
    if (m_isCertificateDetected)
        done();
    else
        next();
}

void XcodeGuideViewModel::setIsScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

QCoro::Task<void> XcodeGuideViewModel::scan(CancellationToken cancel)
{
    setIsScanning(true);
    // The host's reaction below may delete this model, so members are touched again only after
    // this pointer is checked.
    QPointer<XcodeGuideViewModel> self(this);
    if (const std::function<void()> onScanParent = m_onScanParent)
        onScanParent();
    if (!self)
        co_return;
    // A copy in this frame: the model may go away while the keychain is listed.
    const CertificateScanner scanner = certScanner;
    auto listing = scanner.scan(cancel);
    QList<SigningCertificate> identities;
    try {
        identities = co_await listing;
    } catch (const CancellationError &) {
        // A stopped scan tells nothing about the keychain.
        if (self)
            setIsScanning(false);
        co_return;
    }
    if (!self)
        co_return;
    // Points into `identities`, which lives in this coroutine's frame until the end.
    const SigningCertificate *chosen = nullptr;
    for (const SigningCertificate &identity : identities) {
        if (identity.isDeveloperID && identity.teamID) {
            chosen = &identity;
            break;
        }
    }
    // Takes effect only if no Developer ID identity has a team. For A without a team followed by B
    // with one, the first pass has already picked B; if neither has one, A is taken here and B is
    // then skipped.
    for (const SigningCertificate &identity : identities) {
        if (!chosen && identity.isDeveloperID)
            chosen = &identity;
    }
    // A cancellation that comes after the listing finished still discards the result, but the
    // scanning flag is lowered all the same.
    if (chosen && !cancel.isCancelled())
        applyDetection(true, chosen->name);
    setIsScanning(false);
}

void XcodeGuideViewModel::applyDetection(bool detected, const std::optional<QString> &name)
{
    // Repeated scans that find the same name stop here, so a user who went back from step 5 is not
    // sent there again.
    if (detected == m_isCertificateDetected && name == m_detectedCertificateName)
        return;
    const QString action = primaryAction();
    m_isCertificateDetected = detected;
    m_detectedCertificateName = name;
    m_changeDuration = detectionSpringDuration;
    Q_EMIT detectionChanged();
    if (detected && m_currentStep < stepCount) {
        m_currentStep = stepCount;
        Q_EMIT currentStepChanged();
    }
    // One comparison covers both changes: a detection on step 2 turns "next" into "finish", while
    // a new name for an already detected certificate leaves "finish" and signals nothing.
    if (primaryAction() != action)
        Q_EMIT primaryActionChanged();
}
