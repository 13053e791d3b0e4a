#pragma once

// Collects the warnings Qt logs while it lives, for tests of code whose only report of a failure is a warning.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class WarningTrap
{
public:
    WarningTrap()
    {
        s_messages.clear();
        s_previous = qInstallMessageHandler(&collect);
    }
    ~WarningTrap() { qInstallMessageHandler(s_previous); }
    WarningTrap(const WarningTrap &) = delete;
    WarningTrap &operator=(const WarningTrap &) = delete;

    QStringList messages() const { return s_messages; }

private:
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            s_messages.append(message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_messages;
};
