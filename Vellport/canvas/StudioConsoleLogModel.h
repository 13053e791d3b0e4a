#pragma once

// The release log as the console's list shows it: one row per line of the pipeline's visible log (at most its
// newest 2,000), each with the colour its text calls for. The model follows the pipeline's log by the lines'
// ids, so a batch appended at the end (and the oldest lines dropped at the cap) changes only those rows; the list
// never rebuilds and never becomes one big text.
//
// A short list takes a large batch in steps, one turn of the event loop each: the first rows of a burst are the
// ones the list makes its row items for, and making a screenful of them at once held the main thread for longer
// than a frame. A step adds at most as many rows as the list holds already (at least `firstStepRows`), so the
// list reaches its cap within a few steps; the rows keep their order and every line of the log is shown.

#include "pipeline/PipelineManager.h"
#include "pipeline/ReleaseLogEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class StudioConsoleLogModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        PipelineManager *pipelineManager READ pipelineManager WRITE setPipelineManager NOTIFY pipelineManagerChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, ColorRole, IsErrorRole, EntryIDRole };
    Q_ENUM(Role)

    explicit StudioConsoleLogModel(QObject *parent = nullptr);

    PipelineManager *pipelineManager() const { return m_pipelineManager; }
    void setPipelineManager(PipelineManager *manager);
    int count() const { return static_cast<int>(m_entries.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The colour of a line: "red" for an error, "green" for a success, "yellow" for a warning, else "plain".
    static QString lineColor(const QString &text, bool isError);

    static constexpr qsizetype firstStepRows = 4;
    // Whether the rows show the whole of the pipeline's visible log (no step is waiting).
    bool isCaughtUp() const { return m_entries.size() == m_target.size(); }

Q_SIGNALS:
    void pipelineManagerChanged();
    void countChanged();
    // New lines arrived at the end, also when as many old ones left at the cap: the console follows the newest.
    void linesAppended();

private:
    // `newLines`: the log grew (the console follows), rather than the model taking up a log as it is.
    void follow(const QList<ReleaseLogEntry> &entries, bool newLines);
    // Moves the rows one step towards the log: drops the lines the log dropped, appends what the step allows.
    void step();

    QPointer<PipelineManager> m_pipelineManager;
    QList<ReleaseLogEntry> m_entries; // the rows
    QList<ReleaseLogEntry> m_target; // the pipeline's visible log the rows are moving to
    bool m_followsNewLines = false;
    QTimer m_nextStep;
};
