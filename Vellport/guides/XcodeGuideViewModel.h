#pragma once

// The state of the Developer ID certificate guide, shared by its sheet and its floating panel: the step shown
// (1 to 5), whether a Developer ID Application certificate has been found in the keychain and under which name,
// the host's reactions, and the keychain scan that finds the certificate. The model scans only when its host
// asks (the floating panel's poll); a scan never clears an earlier detection. Main thread only.

#include "FloatingGuides.h"
#include "foundation/Cancellation.h"
#include "tools/CertificateScanner.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class XcodeGuideViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the guide's hosts.")
    Q_PROPERTY(int currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(bool isCertificateDetected READ isCertificateDetected NOTIFY detectionChanged)
    Q_PROPERTY(QString detectedCertificateName READ detectedCertificateNameText NOTIFY detectionChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isFloating READ isFloating CONSTANT)
    Q_PROPERTY(bool showTroubleshooting READ showTroubleshooting WRITE setShowTroubleshooting NOTIFY
            showTroubleshootingChanged)
    // What the content shows for the state.
    Q_PROPERTY(QString statusText READ statusText NOTIFY detectionChanged)
    Q_PROPERTY(QString bannerDetail READ bannerDetail NOTIFY detectionChanged)
    Q_PROPERTY(bool showsFloatButton READ showsFloatButton CONSTANT)
    Q_PROPERTY(bool showsPrevious READ showsPrevious NOTIFY currentStepChanged)
    // "finish" (a certificate is detected), "verify" (the last step) or "next".
    Q_PROPERTY(QString primaryAction READ primaryAction NOTIFY primaryActionChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY primaryActionChanged)
    // The length in milliseconds of the spring of the latest change: 350 for a step, 400 for a detection.
    Q_PROPERTY(int changeDuration READ changeDuration NOTIFY currentStepChanged)

public:
    static constexpr int stepCount = 5;
    static constexpr int stepSpringDuration = 350;
    static constexpr int detectionSpringDuration = 400;

    XcodeGuideViewModel(bool isCertificateDetected, std::optional<QString> detectedCertificateName, bool isFloating,
        std::function<void()> onOpenXcode = {}, std::function<void()> onDone = {},
        std::function<void()> onUseDevSigned = {}, std::function<void()> onFloatWindow = {},
        std::function<void()> onScanParent = {}, QObject *parent = nullptr);

    int currentStep() const { return m_currentStep; }
    bool isCertificateDetected() const { return m_isCertificateDetected; }
    const std::optional<QString> &detectedCertificateName() const { return m_detectedCertificateName; }
    QString detectedCertificateNameText() const { return m_detectedCertificateName.value_or(QString()); }
    bool isScanning() const { return m_isScanning; }
    bool isFloating() const { return m_isFloating; }
    bool showTroubleshooting() const { return m_showTroubleshooting; }
    void setShowTroubleshooting(bool show);
    bool hasFloatWindow() const { return static_cast<bool>(m_onFloatWindow); }

    QString statusText() const;
    // The detected name verbatim, or the fallback line when there is none.
    QString bannerDetail() const;
    bool showsFloatButton() const { return !m_isFloating && hasFloatWindow(); }
    bool showsPrevious() const { return m_currentStep >= 2; }
    QString primaryAction() const;
    QString primaryTitle() const;
    int changeDuration() const { return m_changeDuration; }

    // The scanner the model lists the keychain with; a fresh one by default.
    CertificateScanner certScanner;

    // The model of the guide's sheet, which never scans: its finish buttons (and the choice of development
    // signing, after `onUseDevSigned`) end in `onDone`, and "Float Over Xcode" ends the sheet through `onDone`
    // before it shows the floating guide with the values the sheet was opened with.
    static XcodeGuideViewModel *forSheet(bool isCertificateDetected, std::optional<QString> detectedCertificateName,
        std::function<void()> onOpenXcode, std::function<void()> onDone, std::function<void()> onUseDevSigned,
        std::shared_ptr<FloatingGuides> floatingGuides, QObject *parent = nullptr);

    // Lists the keychain and marks the first Developer ID Application certificate (one with a team first) as
    // detected, moving to the last step. Never fails; a cancelled scan changes nothing.
    QCoro::Task<void> scan(CancellationToken cancel = {});

public Q_SLOTS:
    void next();
    void previous();
    void goToStep(int step);
    void openXcode();
    void done();
    void useDevSigned();
    void floatWindow();
    // The footer's primary button (and the panel's Return): finish when detected, else next.
    void primary();

Q_SIGNALS:
    void currentStepChanged();
    void detectionChanged();
    void isScanningChanged();
    void showTroubleshootingChanged();
    void primaryActionChanged();

private:
    void setCurrentStep(int step, int springDuration);
    void setIsScanning(bool scanning);
    void applyDetection(bool detected, const std::optional<QString> &name);

    int m_currentStep = 1;
    bool m_isCertificateDetected = false;
    std::optional<QString> m_detectedCertificateName;
    bool m_isScanning = false;
    bool m_isFloating = false;
    bool m_showTroubleshooting = false;
    int m_changeDuration = stepSpringDuration;
    std::function<void()> m_onOpenXcode;
    std::function<void()> m_onDone;
    std::function<void()> m_onUseDevSigned;
    std::function<void()> m_onFloatWindow;
    std::function<void()> m_onScanParent;
};
