#include "StudioConsoleLogModel.h"

#include "StudioBinding.h"
#include "pipeline/PipelineManager.h"

StudioConsoleLogModel::StudioConsoleLogModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void StudioConsoleLogModel::setPipelineManager(PipelineManager *manager)
{
    if (!StudioBinding::follow(m_pipelineManager, manager, this, [this](PipelineManager *followed) {
            connect(followed, &PipelineManager::logsChanged, this, [this] { follow(m_pipelineManager->logs()); });
            connect(followed, &QObject::destroyed, this, [this] { follow({}); });
        }))
        return;
    follow(manager ? manager->logs() : QList<ReleaseLogEntry> {});
    Q_EMIT pipelineManagerChanged();
}

void StudioConsoleLogModel::follow(const QList<ReleaseLogEntry> &entries)
{
    const int before = count();
    // Where the new list starts within the rows held: the lines dropped at the front.
    qsizetype dropped = -1;
    if (!entries.isEmpty()) {
        for (qsizetype index = 0; index < m_entries.size(); ++index) {
            if (m_entries.at(index).id == entries.first().id) {
                dropped = index;
                break;
            }
        }
    }
    const qsizetype kept = dropped < 0 ? 0 : m_entries.size() - dropped;
    // Held rows that reappear at the front of the new list, in order: a continuation. From no rows, anything is.
    const bool continues = m_entries.isEmpty()
        || (dropped >= 0 && kept <= entries.size() && m_entries.last().id == entries.at(kept - 1).id);

    if (!continues || entries.isEmpty()) {
        beginResetModel();
        m_entries = entries;
        endResetModel();
    } else {
        if (dropped > 0) {
            beginRemoveRows({}, 0, static_cast<int>(dropped - 1));
            m_entries.remove(0, dropped);
            endRemoveRows();
        }
        if (entries.size() > kept) {
            beginInsertRows({}, static_cast<int>(kept), static_cast<int>(entries.size() - 1));
            m_entries = entries;
            endInsertRows();
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
    const bool appended = continues ? entries.size() > kept : !entries.isEmpty();
    if (appended)
        Q_EMIT linesAppended();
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
    if (isError)
        return QStringLiteral("red");
    if (text.contains(QLatin1String("Success:")) || text.contains(QLatin1String("Successfully")))
        return QStringLiteral("green");
    if (text.contains(QLatin1String("Warning:")))
        return QStringLiteral("yellow");
    return QStringLiteral("plain");
}
