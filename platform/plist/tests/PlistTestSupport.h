/*
 * Converts a PlistValue into nested JSON arrays of a type name and a payload, which compare
 * exactly and print readably when a test fails. The conversion calls itself for arrays and
 * dictionaries. The remaining helpers load files from the test data directory, run the Python
 * script and parse its output into the same JSON form, so that both sides can be compared
 * directly.
 */
#pragma once

// Shared by the property-list tests: the tagged JSON form that plist_oracle.py also prints, file helpers and a
// runner for the Python oracle.

#include "HangGuard.h"
#include "TestPaths.h"
#include "plist/PlistValue.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>

// Readable failure output for the tagged form.
inline void PrintTo(const QJsonArray &array, std::ostream *out)
{
    *out << QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

inline QJsonArray tagged(const PlistValue &value)
{
    // Reals are compared by their bits: 1.0 becomes 3ff0000000000000, 0.0 and -0.0 differ, and a
    // NaN equals another with the same bits. The padding keeps leading zeros.
    auto realHex = [](double real) {
        quint64 bits = 0;
        std::memcpy(&bits, &real, 8);
        return QString::number(bits, 16).rightJustified(16, QLatin1Char('0'));
    };
    switch (value.type()) {
    case PlistValue::Type::Invalid:
        return {QStringLiteral("invalid")};
    case PlistValue::Type::Boolean:
        return {QStringLiteral("bool"), value.toBoolean()};
    case PlistValue::Type::Integer:
        // Written as text because a JSON number read as a double is exact only up to 2^53.
        return {QStringLiteral("int"), QString::number(value.toInteger())};
    case PlistValue::Type::Real:
        return {QStringLiteral("real"), realHex(value.toReal())};
    case PlistValue::Type::Date:
        return {QStringLiteral("date"), realHex(value.toDate().secondsSince2001)};
    case PlistValue::Type::Data:
        return {QStringLiteral("data"), QString::fromLatin1(value.toData().toBase64())};
    case PlistValue::Type::String:
        return {QStringLiteral("string"), value.toString()};
    case PlistValue::Type::Array: {
        QJsonArray items;
        for (const PlistValue &item : value.array())
            items.append(tagged(item));
        return {QStringLiteral("array"), items};
    }
    case PlistValue::Type::Dictionary: {
        // An array of pairs rather than a JSON object, because QJsonObject sorts its keys and
        // would lose the order of the entries.
        QJsonArray entries;
        const PlistDictionary &dictionary = value.dictionary();
        for (qsizetype i = 0; i < dictionary.size(); ++i)
            entries.append(QJsonArray {dictionary.keyAt(i), tagged(dictionary.valueAt(i))});
        return {QStringLiteral("dict"), entries};
    }
    }
    return {};
}

// A file that cannot be opened gives the same empty result as an empty file, and no test failure
// is recorded.
inline QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline QString testDataPath(const QString &name)
{
    return TestPaths::source(QStringLiteral("platform/plist/tests/data")) + QLatin1Char('/') + name;
}

// Runs the oracle; returns its standard output, or an empty array after recording a test failure.
inline QByteArray runOracle(const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        QStringList {TestPaths::source(QStringLiteral("platform/plist/tests/plist_oracle.py"))} + arguments);
    // The order counts: exit status and exit code mean something only once the process has
    // finished, and the code only after a normal exit.
    if (!python.waitForFinished(kHangGuardMs) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        ADD_FAILURE() << "plist_oracle.py " << arguments.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return python.readAllStandardOutput();
}

inline QJsonArray parseTagged(const QByteArray &json)
{
    // Text that is not valid JSON, or whose top level is not an array, gives an empty array.
    return QJsonDocument::fromJson(json).array();
}
