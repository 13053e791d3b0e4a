#pragma once

// One line of the release log: the text exactly as logged, when it was made, and whether it reports an error
// (the console shows those red; the mark is this flag, never the text).

#include "foundation/Instant.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

struct ReleaseLogEntry
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(double timestamp MEMBER timestamp CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool isError MEMBER isError CONSTANT)

public:
    QUuid id;
    Instant timestamp = 0;
    QString text;
    bool isError = false;

    static ReleaseLogEntry make(Instant timestamp, QString text, bool isError)
    {
        return {QUuid::createUuid(), timestamp, std::move(text), isError};
    }

    friend bool operator==(const ReleaseLogEntry &, const ReleaseLogEntry &) = default;
};

Q_DECLARE_METATYPE(ReleaseLogEntry)
