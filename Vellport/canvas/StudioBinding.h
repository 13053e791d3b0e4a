#pragma once

// How the studio's QML-facing models follow the objects they are handed (the profile store, the pipeline, the
// router): replacing the followed object drops every connection to the old one before the new ones are made.

#include <QObject>
#include <QPointer>

namespace StudioBinding {

// Follows `object` in place of the one held; `connect` makes the connections to the new one. False when it is
// the object already held (nothing changes).
template<typename T, typename Connect> bool follow(QPointer<T> &held, T *object, QObject *receiver, Connect connect)
{
    if (held == object)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, receiver, nullptr);
    held = object;
    if (object)
        connect(object);
    return true;
}

} // namespace StudioBinding
