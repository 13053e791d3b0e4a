#pragma once

// The rules of the Build Setup screen (BuildStepView.qml) for the selected app: its name and project path (home
// shortened to "~"), the scheme menu's rows (the scanned schemes, then the current scheme when the scan does not
// list it, "Select a scheme…" while none is chosen) and the two actions, choosing a scheme and rescanning.

#include "StepProfileModel.h"
#include "StudioViewModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class BuildStepModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)

    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    // The project path is stored (an empty one counts).
    Q_PROPERTY(bool hasProjectPath READ hasProjectPath NOTIFY changed)
    Q_PROPERTY(QString projectPathText READ projectPathText NOTIFY changed)
    // [{title, tag}] and the row of the current scheme.
    Q_PROPERTY(QVariantList schemeRows READ schemeRows NOTIFY changed)
    Q_PROPERTY(int selectedSchemeRow READ selectedSchemeRow NOTIFY changed)

public:
    struct SchemeRow
    {
        QString title;
        QString tag;
        friend bool operator==(const SchemeRow &, const SchemeRow &) = default;
    };

    explicit BuildStepModel(QObject *parent = nullptr);

    // One row per scanned scheme, then, when the list lacks the current scheme, a row for it ("Select a scheme…"
    // while it is empty) tagged with it, so the menu always has a row for its value.
    static QList<SchemeRow> schemeMenuRows(const QStringList &availableSchemes, const QString &selectedScheme);
    // The home folder, or a path inside it, shown beginning with "~"; any other path as it is.
    static QString abbreviateTildeInPath(const QString &path, const QString &homeDirectory);

    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel) { setInput(m_viewModel, viewModel); }

    QString appName() const;
    bool hasProjectPath() const;
    QString projectPathText() const;
    QVariantList schemeRows() const;
    int selectedSchemeRow() const;

    // The studio's scheme, then the app's stored scheme, saved.
    Q_INVOKABLE void chooseScheme(const QString &scheme);
    Q_INVOKABLE void rescan();

protected:
    void watchSources() override;

private:
    QPointer<StudioViewModel> m_viewModel;
};
