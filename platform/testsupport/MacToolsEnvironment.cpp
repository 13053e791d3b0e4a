#include "MacToolsEnvironment.h"

#include "TestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

static const char kSearchPathVariable[] = "VELLPORT_TOOL_SEARCH_PATH";
static const char kDefaultPrefix[] = "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";

QByteArray macToolFailureVariable(const QString &tool)
{
    QByteArray name = "VELLPORT_FAIL_";
    for (QChar c : tool)
        name += c.isLetterOrNumber() ? c.toUpper().toLatin1() : '_';
    return name;
}

QString MacToolsEnvironment::toolsDirectory()
{
    return TestPaths::source(QStringLiteral("platform/macos-tools"));
}

MacToolsEnvironment::MacToolsEnvironment()
{
    const QByteArray tools = toolsDirectory().toUtf8();
    setVariable("PATH", tools + ':' + qgetenv("PATH"));
    // The process runner puts its own prefix before PATH; the stand-ins must still come first.
    setVariable(kSearchPathVariable, tools + ':' + kDefaultPrefix);
    setVariable("VELLPORT_TOOLS_STATE", m_state.path().toUtf8());
}

MacToolsEnvironment::~MacToolsEnvironment()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        // An empty optional means the variable did not exist, so it is removed rather than left
        // set to "".
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

void MacToolsEnvironment::remember(const QByteArray &name)
{
    // Only the first value counts: after setFailure(tool, "a") and then "b", saving again would
    // restore "a" at the end.
    for (const auto &saved : m_saved)
        if (saved.first == name)
            return;
    // qgetenv() gives an empty array for unset and empty variables alike, hence the separate
    // check.
    m_saved.append({name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                       : std::nullopt});
}

void MacToolsEnvironment::setVariable(const QByteArray &name, const QByteArray &value)
{
    remember(name);
    qputenv(name.constData(), value);
}

void MacToolsEnvironment::setFailure(const QString &tool, const QString &mode)
{
    const QByteArray name = macToolFailureVariable(tool);
    remember(name);
    if (mode.isEmpty())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), mode.toUtf8());
}

QList<MacToolsEnvironment::Call> MacToolsEnvironment::calls(const QString &tool) const
{
    QList<Call> result;
    QFile log(m_state.filePath(QStringLiteral("calls.jsonl")));
    // No log yet, or one removed by clearCalls(), counts as no calls.
    if (!log.open(QIODevice::ReadOnly))
        return result;
    while (!log.atEnd()) {
        const QJsonObject entry = QJsonDocument::fromJson(log.readLine()).object();
        Call call{entry.value(QStringLiteral("tool")).toString(), {}, entry.value(QStringLiteral("cwd")).toString(),
                  entry.value(QStringLiteral("stdin")).toString().toUtf8()};
        for (const QJsonValue &argument : entry.value(QStringLiteral("argv")).toArray())
            call.arguments.append(argument.toString());
        if (tool.isEmpty() || call.tool == tool)
            result.append(call);
    }
    return result;
}

void MacToolsEnvironment::clearCalls()
{
    QFile::remove(m_state.filePath(QStringLiteral("calls.jsonl")));
}
