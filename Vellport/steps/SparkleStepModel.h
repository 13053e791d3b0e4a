#pragma once

// The update-framework step over the app shown: the set-up card (its button, busy state and outcome line) until
// the app is integrated, that is until the update-signing key exists and the app's project holds the updater
// helper, then the integrated card; and the feed's download pattern and appcast path, saved on every keystroke.
// Inside the onboarding preview the set-up does nothing and the key state is not read again.

#include "InjectionStatusLine.h"
#include "SparkleViewModel.h"
#include "StepProfileModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The update set-up model and the preview flag both update screens share.
class SparkleProfileModel : public StepProfileModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(SparkleViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    Q_PROPERTY(bool isOnboardingPreview READ isOnboardingPreview WRITE setOnboardingPreview NOTIFY inputsChanged)

public:
    using StepProfileModel::StepProfileModel;

    SparkleViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(SparkleViewModel *viewModel);
    bool isOnboardingPreview() const { return m_isOnboardingPreview; }
    void setOnboardingPreview(bool preview);

private:
    QPointer<SparkleViewModel> m_viewModel;
    bool m_isOnboardingPreview = false;
};

class SparkleStepModel : public SparkleProfileModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString setUpDescription READ setUpDescription NOTIFY changed)
    Q_PROPERTY(bool isVerified READ isVerified NOTIFY changed)
    Q_PROPERTY(bool isInjecting READ isInjecting NOTIFY changed)
    Q_PROPERTY(bool canSetUp READ canSetUp NOTIFY changed)
    Q_PROPERTY(QString setUpTitle READ setUpTitle NOTIFY changed)
    Q_PROPERTY(InjectionStatusLine statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString downloadURLPattern READ downloadURLPattern NOTIFY changed)
    Q_PROPERTY(QString appcastPath READ appcastPath NOTIFY changed)

public:
    using SparkleProfileModel::SparkleProfileModel;

    QString subtitle() const;
    QString setUpDescription() const;
    // The key is known and the app's updater helper is found (looked up only once a key is known).
    bool isVerified() const;
    bool isInjecting() const;
    bool canSetUp() const;
    QString setUpTitle() const;
    InjectionStatusLine statusLine() const;
    QString downloadURLPattern() const;
    QString appcastPath() const;

    // The step came on screen: the key file is read again, except in the onboarding preview.
    Q_INVOKABLE void appear();
    // The one-click set-up; nothing in the onboarding preview.
    Q_INVOKABLE void setUp();
    Q_INVOKABLE void setDownloadURLPattern(const QString &text);
    Q_INVOKABLE void setAppcastPath(const QString &text);
};

// The card that stands for an integrated app: its reapply button (the same one-click set-up) and, since the card
// replaces the set-up card and its outcome line, the red line of a reapply that failed.
class SparkleVerifiedCardModel : public SparkleProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString componentSnippet READ componentSnippetText CONSTANT)
    Q_PROPERTY(QString exampleSnippet READ exampleSnippetText CONSTANT)
    Q_PROPERTY(QString reapplyTitle READ reapplyTitle NOTIFY changed)
    Q_PROPERTY(bool canReapply READ canReapply NOTIFY changed)
    // Shown only while the last outcome is a failure.
    Q_PROPERTY(InjectionStatusLine failureLine READ failureLine NOTIFY changed)

public:
    // What the card offers to copy.
    static inline const QString componentSnippet = QStringLiteral("CheckForUpdatesButton()");
    static const QString exampleSnippet;

    using SparkleProfileModel::SparkleProfileModel;

    QString reapplyTitle() const;
    bool canReapply() const;
    InjectionStatusLine failureLine() const;

    // A key first when none is known (a failure is dropped), then the injection again.
    Q_INVOKABLE void reapply();

private:
    static QString componentSnippetText() { return componentSnippet; }
    static QString exampleSnippetText() { return exampleSnippet; }
};
