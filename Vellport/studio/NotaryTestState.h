#pragma once

// The state of the check of an app's stored notary credentials: not run, running, or its outcome with a message.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct NotaryTestState
{
    Q_GADGET
    QML_VALUE_TYPE(notaryTestState)
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(bool isIdle READ isIdle)
    Q_PROPERTY(bool isTesting READ isTesting)
    Q_PROPERTY(bool isSuccess READ isSuccess)
    Q_PROPERTY(bool isFailure READ isFailure)

public:
    enum class Kind { idle, testing, success, failure };
    Q_ENUM(Kind)

    static NotaryTestState idle() { return {Kind::idle, {}}; }
    static NotaryTestState testing() { return {Kind::testing, {}}; }
    static NotaryTestState success(QString message) { return {Kind::success, std::move(message)}; }
    static NotaryTestState failure(QString message) { return {Kind::failure, std::move(message)}; }

    Kind kind = Kind::idle;
    // Only for success and failure.
    QString message;

    bool isIdle() const { return kind == Kind::idle; }
    bool isTesting() const { return kind == Kind::testing; }
    bool isSuccess() const { return kind == Kind::success; }
    bool isFailure() const { return kind == Kind::failure; }

    friend bool operator==(const NotaryTestState &, const NotaryTestState &) = default;
};
