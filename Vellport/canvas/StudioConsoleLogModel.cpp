/*
 * Turns the pipeline's log into list rows through one pair of lists: the log to reach and the rows
 * shown so far. Each change of the log replaces the target and runs a step at once; while rows are
 * still missing, a timer runs further steps. A step compares the two lists by line id, then trims
 * the front and appends, or starts again with a reset.
 */
#include "StudioConsoleLogModel.h"

#include "StudioBinding.h"
#include "pipeline/PipelineManager.h"

#include <algorithm>

StudioConsoleLogModel::StudioConsoleLogModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // With an interval of 0 the timer fires once the event loop has handled what is pending, so
    // the view can paint between two steps. Being single shot, it runs again only when a step
    // restarts it.
    m_nextStep.setSingleShot(true);
    m_nextStep.setInterval(0);
    connect(&m_nextStep, &QTimer::timeout, this, &StudioConsoleLogModel::step);
}

void StudioConsoleLogModel::setPipelineManager(PipelineManager *manager)
{
    if (!StudioBinding::follow(m_pipelineManager, manager, this, [this](PipelineManager *followed) {
            connect(followed, &PipelineManager::logsChanged, this,
                [this] { follow(m_pipelineManager->logs(), true); });
            connect(followed, &QObject::destroyed, this, [this] { follow({}, false); });
        }))
        return;
    follow(manager ? manager->logs() : QList<ReleaseLogEntry> {}, false);
    Q_EMIT pipelineManagerChanged();
}

void StudioConsoleLogModel::follow(const QList<ReleaseLogEntry> &entries, bool newLines)
{
    m_target = entries;
    // Stays set through all the steps of a burst, so the later ones also emit linesAppended;
    // step() clears it once the rows have caught up.
    m_followsNewLines = m_followsNewLines || newLines;
    step();
}

void StudioConsoleLogModel::step()
{
    // follow() calls this directly, so a step may still be waiting; this run takes its place.
    m_nextStep.stop();
    const int before = count();
    // Where the log starts within the rows held: the lines dropped at the front.
    qsizetype dropped = -1;
    if (!m_target.isEmpty()) {
        for (qsizetype index = 0; index < m_entries.size(); ++index) {
            if (m_entries.at(index).id == m_target.first().id) {
                dropped = index;
                break;
            }
        }
    }
    // Example: rows A B C D and log C D E F G give dropped = 2 and kept = 2. The last row, D,
    // equals the log's entry 1, so the rows continue.
    const qsizetype kept = dropped < 0 ? 0 : m_entries.size() - dropped;
    // Held rows that reappear at the front of the log, in order: a continuation. From no rows, anything is.
    const bool continues = m_entries.isEmpty()
        || (dropped >= 0 && kept <= m_target.size() && m_entries.last().id == m_target.at(kept - 1).id);

    bool appended = false;
    if (!continues || m_target.isEmpty()) {
        // Cleared, or every held line has left the log: start again from its first lines.
        beginResetModel();
        m_entries = m_target.mid(0, std::min(m_target.size(), firstStepRows));
        endResetModel();
        appended = !m_entries.isEmpty();
    } else {
        if (dropped > 0) {
            beginRemoveRows({}, 0, static_cast<int>(dropped - 1));
            m_entries.remove(0, dropped);
            endRemoveRows();
        }
        const qsizetype waiting = m_target.size() - kept;
        if (waiting > 0) {
            // The size is read after the removal above. From no rows, a log of 2,000 lines grows
            // to 4, 8, 16 and so on up to 1,024, then 2,000: ten steps.
            const qsizetype adding = std::min(waiting, std::max(firstStepRows, m_entries.size()));
            beginInsertRows({}, static_cast<int>(kept), static_cast<int>(kept + adding - 1));
            if (adding == waiting)
                m_entries = m_target;
            else
                m_entries.append(m_target.mid(kept, adding));
            endInsertRows();
            appended = true;
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
    if (appended && m_followsNewLines)
        Q_EMIT linesAppended();
    if (isCaughtUp())
        m_followsNewLines = false;
    else
        m_nextStep.start();
}

int StudioConsoleLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant StudioConsoleLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const ReleaseLogEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case ColorRole:
        return lineColor(entry.text, entry.isError);
    case IsErrorRole:
        return entry.isError;
    case EntryIDRole:
        return entry.id.toString(QUuid::WithoutBraces);
    default:
        return {};
    }
}

QHash<int, QByteArray> StudioConsoleLogModel::roleNames() const
{
    return {{TextRole, "line"}, {ColorRole, "lineColor"}, {IsErrorRole, "isError"}, {EntryIDRole, "entryID"}};
}

QString StudioConsoleLogModel::lineColor(const QString &text, bool isError)
{
    // The order decides: an error is red whatever its text says, and a line holding both
    // "Success:" and "Warning:" is green. The matches are case-sensitive.
    if (isError)
        return QStringLiteral("red");
    if (text.contains(QLatin1String("Success:")) || text.contains(QLatin1String("Successfully")))
        return QStringLiteral("green");
    if (text.contains(QLatin1String("Warning:")))
        return QStringLiteral("yellow");
    return QStringLiteral("plain");
}
