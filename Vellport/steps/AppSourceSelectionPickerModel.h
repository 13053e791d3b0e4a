#pragma once

// The rules of the app source picker (AppSourceSelectionPicker.qml): from the checkout's status, its local
// branches and the current choice, the branch menu (current branch first, then "main", then the others in the
// Finder's order, long names shortened), the include-local-changes toggle (label, value, whether it can be
// switched, whether its tip is offered) and the line that explains why local changes cannot be included. The picker
// keeps no state: a choice is the selection it hands its owner, which stores it and hands it back.

#include "tools/AppSourceBranch.h"
#include "tools/AppSourceSelection.h"
#include "tools/AppSourceStatus.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppSourceSelectionPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // As StudioViewModel hands them: the status map, the branch maps and the selection map.
    Q_PROPERTY(QVariant source READ sourceValue WRITE setSourceValue NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList branches READ branchValues WRITE setBranchValues NOTIFY inputsChanged)
    Q_PROPERTY(QVariant selection READ selectionValue WRITE setSelectionValue NOTIFY inputsChanged)

    // The branch menu: [{title, tag}] and the row of the selected branch name (-1 when none).
    Q_PROPERTY(QVariantList menuRows READ menuRows NOTIFY inputsChanged)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY inputsChanged)
    Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY inputsChanged)
    Q_PROPERTY(bool includesLocalChanges READ includesLocalChanges NOTIFY inputsChanged)
    Q_PROPERTY(bool isToggleEnabled READ isToggleEnabled NOTIFY inputsChanged)
    Q_PROPERTY(bool isTipEligible READ isTipEligible NOTIFY inputsChanged)
    // Empty for no line.
    Q_PROPERTY(QString explanation READ explanation NOTIFY inputsChanged)

public:
    struct MenuRow
    {
        QString title;
        QString tag;
        friend bool operator==(const MenuRow &, const MenuRow &) = default;
    };

    explicit AppSourceSelectionPickerModel(QObject *parent = nullptr);

    // The rules, on the core's values.
    static std::optional<AppSourceBranch> currentBranch(
        const AppSourceStatus &source, const QList<AppSourceBranch> &branches);
    // The branch of a committed choice, else the checkout's branch.
    static QString selectedBranchName(const AppSourceStatus &source, const AppSourceSelection &selection);
    // The current branch, then "main", then the others in the Finder's order; equal names keep their order.
    static QList<AppSourceBranch> sortedBranches(QList<AppSourceBranch> branches, const QString &currentBranchName);
    // A name of 21 or more characters (as the user counts them) as its first 10, "…" and its last 7.
    static QString shortenedBranchName(const QString &name);
    static QString branchMenuLabel(const QString &name, const QString &currentBranchName);
    static QList<MenuRow> menuRows(const AppSourceStatus &source, const QList<AppSourceBranch> &branches);
    // The menu's answer for a picked name: that listed branch at its commit; nothing for a name not listed.
    static std::optional<AppSourceSelection> selectionForBranch(
        const QString &name, const QList<AppSourceBranch> &branches);
    // The toggle's answer: on is the working copy; off the current branch at its listed commit, when listed.
    static std::optional<AppSourceSelection> selectionForToggle(
        bool on, const AppSourceStatus &source, const QList<AppSourceBranch> &branches);
    static QString toggleLabel(const AppSourceStatus &source);
    static bool isToggleEnabled(
        const AppSourceStatus &source, const QList<AppSourceBranch> &branches, const AppSourceSelection &selection);
    static bool isTipEligible(
        const AppSourceStatus &source, const QList<AppSourceBranch> &branches, const AppSourceSelection &selection);
    static std::optional<QString> explanation(const AppSourceStatus &source, const AppSourceSelection &selection);

    // QML: the selection map to hand the owner, or null when the choice changes nothing.
    Q_INVOKABLE QVariant selectionForBranch(const QString &name) const;
    Q_INVOKABLE QVariant selectionForToggle(bool on) const;

    QVariant sourceValue() const { return m_sourceValue; }
    void setSourceValue(const QVariant &value);
    QVariantList branchValues() const { return m_branchValues; }
    void setBranchValues(const QVariantList &values);
    QVariant selectionValue() const { return m_selectionValue; }
    void setSelectionValue(const QVariant &value);

    QVariantList menuRows() const;
    int selectedRow() const;
    QString toggleLabel() const;
    bool includesLocalChanges() const { return m_selection.kind == AppSourceSelection::Kind::workingCopy; }
    bool isToggleEnabled() const;
    bool isTipEligible() const;
    QString explanation() const;

Q_SIGNALS:
    void inputsChanged();

private:
    QVariant m_sourceValue;
    QVariantList m_branchValues;
    QVariant m_selectionValue;
    AppSourceStatus m_source;
    QList<AppSourceBranch> m_branches;
    AppSourceSelection m_selection = AppSourceSelection::workingCopy();
};
