#pragma once

// The two ways a record's fields are written: into a QJsonObject (JsonObjectWriter, what toJson returns), and
// straight into the text of the profile file (JsonTextWriter), which writes the very bytes QJsonDocument's
// compact form gives for the same objects without building them first. Each record's encode lists its fields
// once, in the order of their keys, since a QJsonObject keeps its keys sorted.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class JsonObjectWriter
{
public:
    void string(const QString &key, const QString &value) { m_object.insert(key, value); }
    // Throws JsonEncodingError when the number is not finite.
    void number(const QString &key, double value);
    void integer(const QString &key, qint64 value) { m_object.insert(key, value); }
    void boolean(const QString &key, bool value) { m_object.insert(key, value); }
    // Two finite numbers, [x, y].
    void point(const QString &key, const QPointF &point);
    void strings(const QString &key, const QStringList &values)
    {
        m_object.insert(key, QJsonArray::fromStringList(values));
    }
    template<typename Record> void record(const QString &key, const Record &value) { m_object.insert(key, of(value)); }
    template<typename Record> void list(const QString &key, const QList<Record> &values)
    {
        QJsonArray array;
        for (const Record &value : values)
            array.append(of(value));
        m_object.insert(key, array);
    }

    template<typename Record> static QJsonObject of(const Record &value)
    {
        JsonObjectWriter writer;
        encodeRecord(writer, value);
        return writer.m_object;
    }

private:
    QJsonObject m_object;
};

class JsonTextWriter
{
public:
    void string(const QString &key, const QString &value);
    // Throws JsonEncodingError when the number is not finite.
    void number(const QString &key, double value);
    void integer(const QString &key, qint64 value);
    void boolean(const QString &key, bool value);
    void point(const QString &key, const QPointF &point);
    void strings(const QString &key, const QStringList &values);
    template<typename Record> void record(const QString &key, const Record &value)
    {
        name(key);
        write(m_out, value);
    }
    template<typename Record> void list(const QString &key, const QList<Record> &values)
    {
        name(key);
        writeArray(m_out, values);
    }

    // A record as one JSON object, appended to `out`.
    template<typename Record> static void write(QByteArray &out, const Record &value)
    {
        out.append('{');
        JsonTextWriter writer(out);
        encodeRecord(writer, value);
        out.append('}');
    }
    template<typename Record> static void writeArray(QByteArray &out, const QList<Record> &values)
    {
        out.append('[');
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                out.append(',');
            write(out, values[i]);
        }
        out.append(']');
    }

    // A string as QJsonDocument writes it: quoted, with the same escapes.
    static void appendString(QByteArray &out, QStringView text);
    // A number as QJsonDocument writes the QJsonValue of it.
    static void appendNumber(QByteArray &out, double value);

private:
    explicit JsonTextWriter(QByteArray &out)
        : m_out(out)
    {
    }
    // The member's key and colon, after a comma when it is not the first.
    void name(const QString &key);

    QByteArray &m_out;
    bool m_first = true;
};
