#pragma once

// The onboarding values a window hands down to everything inside it: the guide's current action, whether it
// points at the screen's continue button, whether the content is the onboarding preview, whether discovery tips
// are silenced, and the tips' centre. An item that sets any of them provides it for its subtree (the main
// window's root view does); an item that reads one gets the nearest enclosing provider's value, else the
// default (no action, false, no centre).

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class OnboardingEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only as attached values.")
    QML_ATTACHED(OnboardingEnvironment)
    // -1 while no guide action applies.
    Q_PROPERTY(int actionIndex READ actionIndex WRITE setActionIndex NOTIFY valuesChanged)
    Q_PROPERTY(bool continuationActive READ continuationActive WRITE setContinuationActive NOTIFY valuesChanged)
    Q_PROPERTY(bool isOnboardingPreview READ isOnboardingPreview WRITE setOnboardingPreview NOTIFY valuesChanged)
    Q_PROPERTY(bool discoveryTipsSuppressed READ discoveryTipsSuppressed WRITE setDiscoveryTipsSuppressed NOTIFY
            valuesChanged)
    Q_PROPERTY(QObject *tips READ tips WRITE setTips NOTIFY valuesChanged)
    // The continue button's look under these values ("bordered" or "prominent"), and whether it then takes the
    // primary colour instead of the accent.
    Q_PROPERTY(QString continueButtonStyle READ continueButtonStyle NOTIFY valuesChanged)
    Q_PROPERTY(bool continueButtonUsesPrimaryTint READ continueButtonUsesPrimaryTint NOTIFY valuesChanged)

public:
    explicit OnboardingEnvironment(QObject *holder);

    static OnboardingEnvironment *qmlAttachedProperties(QObject *object);

    int actionIndex() const;
    void setActionIndex(int index);
    bool continuationActive() const;
    void setContinuationActive(bool active);
    bool isOnboardingPreview() const;
    void setOnboardingPreview(bool preview);
    bool discoveryTipsSuppressed() const;
    void setDiscoveryTipsSuppressed(bool suppressed);
    QObject *tips() const;
    void setTips(QObject *tips);
    QString continueButtonStyle() const;
    bool continueButtonUsesPrimaryTint() const;

    // The values seen at an object (an item or anything inside one), from its nearest provider.
    static OnboardingEnvironment *nearestProvider(QObject *object);

Q_SIGNALS:
    void valuesChanged();

private:
    // The provider above the holder (not the holder itself).
    OnboardingEnvironment *upstream() const;
    bool provides() const;
    template<typename T>
    void provide(std::optional<T> &own, const T &value);

    QObject *m_holder = nullptr;
    std::optional<int> m_actionIndex;
    std::optional<bool> m_continuationActive;
    std::optional<bool> m_isOnboardingPreview;
    std::optional<bool> m_discoveryTipsSuppressed;
    std::optional<QPointer<QObject>> m_tips;
};
