#pragma once

// The update-framework card: whether the update-signing key exists and the updater helper is in the app's
// project, the one-click set-up (the studio's update set-up model runs it, so its one-injection guard holds and
// every place shows its progress), and the two feed fields with their copy and reveal buttons. Inside the onboarding
// preview the set-up does nothing.

#include "InspectorCardModel.h"
#include "InspectorRules.h"
#include "StudioPasteboard.h"

#include <QString>
#include <QVariantMap>
#include <memory>

class InspectorSparkleModel : public InspectorCardModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOnboardingPreview READ isOnboardingPreview WRITE setOnboardingPreview NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap header READ headerValue NOTIFY changed)
    Q_PROPERTY(bool isConfigured READ isConfigured NOTIFY changed)
    Q_PROPERTY(bool isInjecting READ isInjecting NOTIFY changed)
    Q_PROPERTY(QString warningTitle READ warningTitle NOTIFY changed)
    Q_PROPERTY(QString warningSentence READ warningSentence NOTIFY changed)
    Q_PROPERTY(QString setUpTitle READ setUpTitle NOTIFY changed)
    Q_PROPERTY(bool canSetUp READ canSetUp NOTIFY changed)
    Q_PROPERTY(QString reinjectTitle READ reinjectTitle NOTIFY changed)
    Q_PROPERTY(QString downloadURLPattern READ downloadURLPattern NOTIFY changed)
    Q_PROPERTY(QString appcastPath READ appcastPath NOTIFY changed)
    Q_PROPERTY(bool canCopyDownloadURLPattern READ canCopyDownloadURLPattern NOTIFY changed)
    Q_PROPERTY(bool canCopyAppcastPath READ canCopyAppcastPath NOTIFY changed)
    Q_PROPERTY(bool canRevealAppcast READ canRevealAppcast NOTIFY changed)
    Q_PROPERTY(QString buttonCall READ buttonCall CONSTANT)

public:
    // The call of the updater helper's check-for-updates button, complete in the user's app.
    static inline const QString checkForUpdatesButtonCall = QStringLiteral("CheckForUpdatesButton()");

    explicit InspectorSparkleModel(QObject *parent = nullptr);

    bool isOnboardingPreview() const { return m_isOnboardingPreview; }
    void setOnboardingPreview(bool preview);
    // The feed fields' copy buttons put text here; the system pasteboard by default.
    void setPasteboard(std::shared_ptr<StudioPasteboard> pasteboard) { m_pasteboard = std::move(pasteboard); }

    bool keyPresent() const;
    bool updaterFound() const;
    // The app's project is set but not where it was (StudioViewModel::projectFound): the card can't tell whether
    // the updater is integrated, and says so.
    bool isProjectMissing() const;
    bool isConfigured() const { return !isProjectMissing() && keyPresent() && updaterFound(); }
    bool isInjecting() const;
    InspectorRules::CardHeader header() const;
    QString warningTitle() const;
    // Under the title; empty but while the project is missing.
    QString warningSentence() const;
    QString setUpTitle() const { return InspectorRules::sparkleSetUpTitle(isInjecting()); }
    // A project path is there (an empty one too), the project is not missing and no injection runs.
    bool canSetUp() const;
    QString reinjectTitle() const { return InspectorRules::sparkleReinjectTitle(isInjecting()); }
    QString downloadURLPattern() const;
    QString appcastPath() const;
    bool canCopyDownloadURLPattern() const { return !downloadURLPattern().isEmpty(); }
    bool canCopyAppcastPath() const { return !appcastPath().isEmpty(); }
    bool canRevealAppcast() const { return InspectorRules::canRevealAppcast(appcastPath()); }
    QString buttonCall() const { return checkForUpdatesButtonCall; }

    // "Automated 1-Click Setup" and "Re-inject": a key when there is none, then the injection.
    Q_INVOKABLE void setUp();
    // Each change of a feed field, stored exactly as typed.
    Q_INVOKABLE void setDownloadURLPattern(const QString &text);
    Q_INVOKABLE void setAppcastPath(const QString &text);
    // Puts the check-for-updates button call on the pasteboard.
    Q_INVOKABLE void copyButtonCall();
    Q_INVOKABLE void copyDownloadURLPattern();
    Q_INVOKABLE void copyAppcastPath();
    // Shows the appcast file ("~" expanded) selected in the file manager; only an absolute or "~/" path.
    Q_INVOKABLE void revealAppcast();

protected:
    void followViewModel(StudioViewModel *viewModel) override;

private:
    QVariantMap headerValue() const { return header().toVariant(); }

    bool m_isOnboardingPreview = false;
    std::shared_ptr<StudioPasteboard> m_pasteboard = StudioPasteboard::system();
};
