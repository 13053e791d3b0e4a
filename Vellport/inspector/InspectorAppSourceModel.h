#pragma once

// The app build source card: what a release of the app builds (a committed branch at a commit, or the current
// files of the working copy), its one-line summary and sentence, the picker's values, and the refresh of the
// app's git state, which runs when the card is first shown and again whenever the app's project path changes.
// The choice lives in the studio view model only, never in the profile.

#include "InspectorCardModel.h"
#include "InspectorRules.h"
#include "tools/AppSourceBranch.h"
#include "tools/AppSourceSelection.h"
#include "tools/AppSourceStatus.h"

#include <QCoroTask>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class InspectorAppSourceModel : public InspectorCardModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap header READ headerValue NOTIFY changed)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
    // The picker's values: the status, the branches and the selection ({"kind", "branch", "commit"}).
    Q_PROPERTY(QVariant source READ sourceValue NOTIFY changed)
    Q_PROPERTY(QVariantList branches READ branchValues NOTIFY changed)
    Q_PROPERTY(QVariantMap selection READ selectionValue NOTIFY changed)
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
    // The colour role of the sentence: what says something is wrong reads as body text.
    Q_PROPERTY(QString sentenceColor READ sentenceColor NOTIFY changed)
    // The latest read got no answer: the card offers to read again (disabled while a read runs).
    Q_PROPERTY(bool offersReadAgain READ offersReadAgain NOTIFY changed)
    Q_PROPERTY(bool isReading READ isReading NOTIFY changed)

public:
    explicit InspectorAppSourceModel(QObject *parent = nullptr);

    // The app's source as the studio shows it (StudioViewModel::appSourceState).
    AppSourceState state() const;
    std::optional<AppSourceStatus> status() const { return state().status; }
    QList<AppSourceBranch> branches() const { return state().branches; }
    // The app's selection, the working copy when it has none.
    AppSourceSelection selection() const { return state().selection; }
    // Why the app's latest source read got no answer from git; empty when it had one.
    QString failure() const { return state().failure; }
    InspectorRules::CardHeader header() const;
    // The app's project path is set but nothing is there: the card says so instead of what a release builds.
    bool isProjectMissing() const;
    // A status to show: none while the project is missing.
    bool hasStatus() const { return !isProjectMissing() && status().has_value(); }
    QString sentence() const;
    QString sentenceColor() const;
    bool offersReadAgain() const { return !isProjectMissing() && state().isUnread(); }
    bool isReading() const { return state().isReading; }

    // The picker's refresh: reads the app's git state again; the card does not wait for it.
    Q_INVOKABLE void refreshSource();
    // The picker's choice: the working copy retires the include-local-changes tip; stored for the next release.
    Q_INVOKABLE void applySourceSelection(const QVariantMap &selection);

    // The refresh the card runs for the project path it was shown with; none before the card has an app.
    std::optional<QCoro::Task<void>> &keyedRefresh() { return m_keyedRefresh; }

protected:
    void followViewModel(StudioViewModel *viewModel) override;

private:
    QVariantMap headerValue() const { return header().toVariant(); }
    QVariant sourceValue() const;
    QVariantList branchValues() const;
    QVariantMap selectionValue() const;
    // Starts the refresh when the project path differs from the one the last refresh was keyed on.
    void refreshForProjectPath();

    // The key of the last refresh: the project path (or none); unset before the first.
    std::optional<std::optional<QString>> m_refreshKey;
    std::optional<QCoro::Task<void>> m_keyedRefresh;
};
