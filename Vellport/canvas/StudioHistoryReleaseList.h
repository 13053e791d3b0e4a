#pragma once

// The rows of the release history's list: one per release, in the store's order. The releases are taken once per
// change of the app's list; each row's texts are made only when the list view asks for them (a long history
// draws a screenful of rows, not every row), and a change of selection, of a publication state or of the running
// checks touches only the rows it concerns. One row is selected: two releases of one version are two rows. Rows
// are found by version in constant time, through an index of the versions kept with the list it was made for:
// opening the sheet again on the same releases reuses it.

#include "StudioHistoryRules.h"
#include "profiles/ReleaseManifest.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QVarLengthArray>
#include <functional>
#include <memory>
#include <optional>

class StudioHistoryReleaseList : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        VersionRole = Qt::UserRole + 1,
        ReleaseIDRole,
        TitleRole,
        BuildTextRole,
        RowDateRole,
        IsSelectedRole,
        HasPublicationRole,
        PublicationTextRole,
        PublicationColorRole,
    };
    Q_ENUM(Role)

    // Whether a publication check of the release with that id is running.
    using CheckingTest = std::function<bool(const QString &releaseID)>;

    explicit StudioHistoryReleaseList(QObject *parent = nullptr);

    // Takes the app's releases. The same list changes nothing; a list of the same versions in the same order
    // updates the rows whose release changed; anything else rebuilds the rows. True when anything changed.
    bool setReleases(const QList<ReleaseManifest> &releases);
    // The row drawn as selected; none for none.
    void setSelectedRow(const std::optional<qsizetype> &row);
    void setLocale(const QLocale &locale, const QTimeZone &zone);
    void setCheckingTest(CheckingTest test) { m_isChecking = std::move(test); }

    const QList<ReleaseManifest> &releases() const { return m_releases; }
    // The first row with that version.
    std::optional<qsizetype> firstRowOf(const QString &version) const;
    // The row of the release with that version and identifier.
    std::optional<qsizetype> rowOf(const QString &version, const QString &releaseID) const;
    // The row of the release with that identifier, looked for row by row.
    std::optional<qsizetype> rowOfID(const QString &releaseID) const;
    // Everything the sheet shows of one row, as one map (the detail pane reads the selected row's).
    QVariantMap values(qsizetype row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool isSelected(qsizetype row) const { return m_selectedRow == row; }
    // Every row of a version, in order; most versions have one.
    using VersionIndex = QHash<QString, QVarLengthArray<qsizetype, 1>>;
    static std::shared_ptr<const VersionIndex> indexOf(const QList<ReleaseManifest> &releases);

    QList<ReleaseManifest> m_releases;
    std::shared_ptr<const VersionIndex> m_rowsByVersion = std::make_shared<const VersionIndex>();
    std::optional<qsizetype> m_selectedRow;
    QLocale m_locale;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    StudioHistoryRules::DateFormats m_formats = StudioHistoryRules::dateFormats(QLocale());
    CheckingTest m_isChecking;
};
