#pragma once

// The rules of the Build Setup screen's app build source card (AppBuildSourceCardView.qml): the app's git source
// as the studio last read it (status, local branches, the choice for the next release), the line that says what
// Xcode will build, the app's icon, the choice handed to the studio, and the refresh of the app's source each time
// the card is shown and whenever the app's project path changes while it is.

#include "StepProfileModel.h"
#include "StudioViewModel.h"

#include <QImage>
#include <QVariant>

class AppBuildSourceCardModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    Q_PROPERTY(bool refreshOnAppear MEMBER m_refreshOnAppear NOTIFY inputsChanged)

    // No status: no git checkout was found (or none was read yet).
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY changed)
    Q_PROPERTY(QVariant source READ source NOTIFY changed)
    Q_PROPERTY(QVariantList branches READ branches NOTIFY changed)
    Q_PROPERTY(QVariantMap selection READ selection NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    // The line in place of the picker without a source: no checkout, or one git gave no answer about; the colour
    // role it is drawn in (what says something is wrong reads as body text).
    Q_PROPERTY(QString absentText READ absentText NOTIFY changed)
    Q_PROPERTY(QString absentTextColor READ absentTextColor NOTIFY changed)
    // The latest read got no answer: the card offers to read again (disabled while a read runs).
    Q_PROPERTY(bool offersReadAgain READ offersReadAgain NOTIFY changed)
    Q_PROPERTY(bool isReading READ isReading NOTIFY changed)
    Q_PROPERTY(QImage appIcon READ appIcon NOTIFY changed)

public:
    explicit AppBuildSourceCardModel(QObject *parent = nullptr);

    // "Builds the current files on <branch> at <commit>." for the working copy, "Builds committed <branch> at
    // <first 7 of the commit>." for a committed branch.
    static QString caption(const AppSourceStatus &source, const AppSourceSelection &selection);

    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel) { setInput(m_viewModel, viewModel); }

    bool hasSource() const;
    QVariant source() const;
    QVariantList branches() const;
    QVariantMap selection() const;
    QString caption() const;
    QString absentText() const;
    QString absentTextColor() const;
    bool offersReadAgain() const { return state().isUnread(); }
    bool isReading() const { return state().isReading; }
    QImage appIcon() const;

    // The card is shown: reads the app's source when asked to, then again whenever the project path changes.
    Q_INVOKABLE void appear();
    // The picker's choice, stored in the studio for the app (choosing the working copy retires its tip).
    Q_INVOKABLE void applySelection(const QVariantMap &selection);
    // Reads the app's source again, after a read git gave no answer to.
    Q_INVOKABLE void readAgain();

protected:
    void watchSources() override;

private:
    // The app's source as the studio shows it (StudioViewModel::appSourceState).
    AppSourceState state() const;
    void refreshWhenPathChanged();

    QPointer<StudioViewModel> m_viewModel;
    bool m_refreshOnAppear = false;
    bool m_appeared = false;
    // The project path the last refresh read (an absent path is an empty optional).
    std::optional<std::optional<QString>> m_refreshedPath;
};
