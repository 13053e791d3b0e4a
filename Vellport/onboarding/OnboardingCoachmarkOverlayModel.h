#pragma once

// The coach-mark overlay's state and placement (OnboardingCoachmarkOverlay.qml draws it): it collects the marked
// controls of its window every frame while shown, chooses the ones the stage's current action spotlights and the
// continue buttons the card keeps off, and places the spotlight, the dim's cut-out and the card. It keeps the
// card where the user dragged it for as long as the overlay is shown, across actions and stages. Main thread.

#include "OnboardingCoachmarkGeometry.h"
#include "OnboardingTargetPreferences.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <optional>

class OnboardingCoachmarkOverlayModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The overlay's item: its size is the window content it covers, its coordinates the placement's.
    Q_PROPERTY(QQuickItem *space READ space WRITE setSpace NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY inputsChanged)
    // 0 to 6, -1 for none; the action index as the guide gives it (not clamped).
    Q_PROPERTY(int stage READ stage WRITE setStage NOTIFY inputsChanged)
    Q_PROPERTY(int actionIndex READ actionIndex WRITE setActionIndex NOTIFY inputsChanged)
    Q_PROPERTY(bool hasNextAction READ hasNextAction WRITE setHasNextAction NOTIFY inputsChanged)
    Q_PROPERTY(bool hasUseSelectedApp READ hasUseSelectedApp WRITE setHasUseSelectedApp NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF measuredCardSize READ measuredCardSize WRITE setMeasuredCardSize NOTIFY layoutChanged)

    Q_PROPERTY(bool hasSpotlight READ hasSpotlight NOTIFY layoutChanged)
    Q_PROPERTY(QRectF spotlight READ spotlight NOTIFY layoutChanged)
    Q_PROPERTY(QString dimPath READ dimPath NOTIFY layoutChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY layoutChanged)
    Q_PROPERTY(QPointF cardCenter READ cardCenter NOTIFY layoutChanged)
    Q_PROPERTY(bool isCardDragged READ isCardDragged NOTIFY layoutChanged)

    // The card's texts and buttons.
    Q_PROPERTY(QString progressText READ progressText NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString instruction READ instruction NOTIFY inputsChanged)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY inputsChanged)
    Q_PROPERTY(bool showsNext READ showsNext NOTIFY inputsChanged)
    Q_PROPERTY(bool showsUseSelectedApp READ showsUseSelectedApp NOTIFY inputsChanged)

public:
    explicit OnboardingCoachmarkOverlayModel(QObject *parent = nullptr);

    QQuickItem *space() const { return m_space; }
    void setSpace(QQuickItem *space);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    int stage() const { return m_stage; }
    void setStage(int stage);
    int actionIndex() const { return m_actionIndex; }
    void setActionIndex(int index);
    bool hasNextAction() const { return m_hasNextAction; }
    void setHasNextAction(bool has);
    bool hasUseSelectedApp() const { return m_hasUseSelectedApp; }
    void setHasUseSelectedApp(bool has);
    QSizeF measuredCardSize() const { return m_measuredSize; }
    // Zero sizes and the size already held change nothing.
    void setMeasuredCardSize(const QSizeF &size);

    bool hasSpotlight() const { return m_layout.spotlight.has_value(); }
    QRectF spotlight() const { return m_layout.spotlight.value_or(QRectF()); }
    QString dimPath() const;
    double cardWidth() const { return m_layout.cardWidth; }
    QPointF cardCenter() const { return m_layout.center; }
    bool isCardDragged() const { return m_draggedCenter.has_value(); }
    const OnboardingCoachmarkGeometry::Layout &layout() const { return m_layout; }
    // The controls collected at the last placement.
    const OnboardingTargetPreferences &collected() const { return m_collected; }

    QString progressText() const;
    QString title() const;
    QString instruction() const;
    QString accessibilityLabel() const;
    bool showsNext() const;
    bool showsUseSelectedApp() const;

    // The card's drag: moves it from where the drag began by the translation, kept 20 points inside.
    Q_INVOKABLE void dragChanged(const QPointF &translation);
    Q_INVOKABLE void dragEnded(const QPointF &translation);
    // Collects the controls and places everything again.
    Q_INVOKABLE void relayout();

Q_SIGNALS:
    void inputsChanged();
    void layoutChanged();

private:
    std::optional<OnboardingStage> currentStage() const;
    void watchWindow();
    // A new action or stage: a drag in progress continues from the card's place.
    void actionMoved();

    QPointer<QQuickItem> m_space;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameConnection;
    QMetaObject::Connection m_marksConnection;
    bool m_shown = false;
    int m_stage = -1;
    int m_actionIndex = 0;
    bool m_hasNextAction = true;
    bool m_hasUseSelectedApp = false;
    QSizeF m_measuredSize {0, 0};
    std::optional<QPointF> m_draggedCenter;
    std::optional<QPointF> m_dragStartCenter;
    OnboardingTargetPreferences m_collected;
    OnboardingCoachmarkGeometry::Layout m_layout;
};
