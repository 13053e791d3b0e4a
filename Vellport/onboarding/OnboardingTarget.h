#pragma once

// Marks a control the onboarding guide can point at: attached to the control itself
// (`OnboardingTarget.stage: OnboardingStage.Build; OnboardingTarget.targetIndexes: [0]`), or declared beside a
// control of another module (`OnboardingTarget { item: view.addButton; stage: ...; stageTarget: true }`).
// A mark registers its control with its window's OnboardingTargetRegistry: for the stage (`stageTarget`), for
// each of `targetIndexes`, or as the screen's continue button (`nextAction`); nothing while not `enabled`.
// An enabled numbered mark gives the control the identity "guide-action-<stage>-<index>", a continue button
// "guide-next-action", and `identity` adds a fixed one; the canvas scrolls to a control by these identities.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class OnboardingTargetRegistry;

class OnboardingTarget : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(OnboardingTarget)
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    // 0 to 6; -1 marks nothing.
    Q_PROPERTY(int stage READ stage WRITE setStage NOTIFY markChanged)
    Q_PROPERTY(bool stageTarget READ stageTarget WRITE setStageTarget NOTIFY markChanged)
    Q_PROPERTY(QList<int> targetIndexes READ targetIndexes WRITE setTargetIndexes NOTIFY markChanged)
    Q_PROPERTY(bool nextAction READ nextAction WRITE setNextAction NOTIFY markChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY markChanged)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY markChanged)

public:
    explicit OnboardingTarget(QObject *parent = nullptr);
    ~OnboardingTarget() override;

    static OnboardingTarget *qmlAttachedProperties(QObject *object);

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    int stage() const { return m_stage; }
    void setStage(int stage);
    bool stageTarget() const { return m_stageTarget; }
    void setStageTarget(bool stageTarget);
    const QList<int> &targetIndexes() const { return m_targetIndexes; }
    void setTargetIndexes(const QList<int> &indexes);
    bool nextAction() const { return m_nextAction; }
    void setNextAction(bool nextAction);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const QString &identity() const { return m_identity; }
    void setIdentity(const QString &identity);

    // The identities the control bears: the numbered ones and the continue button's while enabled, and the
    // fixed one.
    QStringList scrollIdentities() const;

Q_SIGNALS:
    void itemChanged();
    void markChanged();

private:
    void attachToWindow();

    QPointer<QQuickItem> m_item;
    QPointer<OnboardingTargetRegistry> m_registry;
    QMetaObject::Connection m_windowConnection;
    int m_stage = -1;
    bool m_stageTarget = false;
    QList<int> m_targetIndexes;
    bool m_nextAction = false;
    bool m_enabled = true;
    QString m_identity;
};
