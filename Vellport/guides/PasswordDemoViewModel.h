#pragma once

// The animation state behind the password guide's illustrations: the result appearing after a pause, the label
// (step 4) or the password mask (step 5) typed letter by letter and "Create" pressed, the copy hint switching
// (step 6). It plays from when it is made until it goes away; a change of reduced motion restarts it, and under
// reduced motion it shows the final still picture at once.

#include "foundation/Cancellation.h"
#include "foundation/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class PasswordDemoViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool showsResult READ showsResult NOTIFY stateChanged)
    Q_PROPERTY(bool showsCopyShortcut READ showsCopyShortcut NOTIFY stateChanged)
    Q_PROPERTY(QString typedLabel READ typedLabel NOTIFY stateChanged)
    Q_PROPERTY(bool isClickingCreate READ isClickingCreate NOTIFY stateChanged)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY inputsChanged)

public:
    static const QString &typedName(); // "Vellport"
    static const QString &typedMask(); // ten bullets

    // Plays on the guides' animation clock unless given another.
    explicit PasswordDemoViewModel(QObject *parent = nullptr);
    explicit PasswordDemoViewModel(std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~PasswordDemoViewModel() override;

    int step() const { return m_step; }
    void setStep(int step);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    bool showsResult() const { return m_showsResult; }
    bool showsCopyShortcut() const { return m_showsCopyShortcut; }
    const QString &typedLabel() const { return m_typedLabel; }
    bool isClickingCreate() const { return m_isClickingCreate; }
    // What a screen reader says for the whole illustration of the step.
    static QString accessibilityLabel(int step);
    QString accessibilityLabel() const { return accessibilityLabel(m_step); }

    // Runs until cancelled, or returns at once under reduced motion; a cancelled pause ends it where it stands.
    QCoro::Task<void> play(bool reduceMotion, bool isStep6, bool isStep4, bool isStep5, CancellationToken cancel);

Q_SIGNALS:
    void inputsChanged();
    void stateChanged();

private:
    void scheduleRestart();
    void restart();
    void setState(bool showsResult, bool showsCopyShortcut, const QString &typedLabel, bool isClickingCreate);
    QCoro::Task<void> pause(std::chrono::milliseconds duration, CancellationToken cancel);

    std::shared_ptr<Clock> m_clock;
    int m_step = 1;
    bool m_reduceMotion = false;
    bool m_showsResult = false;
    bool m_showsCopyShortcut = false;
    QString m_typedLabel;
    bool m_isClickingCreate = false;
    bool m_restartScheduled = false;
    std::optional<CancellationSource> m_playing;
};
