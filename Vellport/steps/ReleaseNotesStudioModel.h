#pragma once

// What the version-and-notes body draws from the release notes model: the validation callout, the build stepper
// (its label and arrows, which move the build within 1 to 9999) and the quick bumps. The body edits the model's
// fields directly; this type only decides.

#include "ReleaseNotesViewModel.h"
#include "VersionValidationCallout.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ReleaseNotesStudioModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ReleaseNotesViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY changed)
    Q_PROPERTY(VersionValidationCallout callout READ callout NOTIFY changed)
    Q_PROPERTY(QString buildLabel READ buildLabel NOTIFY changed)
    Q_PROPERTY(bool canIncrementBuild READ canIncrementBuild NOTIFY changed)
    Q_PROPERTY(bool canDecrementBuild READ canDecrementBuild NOTIFY changed)

public:
    static constexpr qint64 lowestBuild = 1;
    static constexpr qint64 highestBuild = 9999;

    explicit ReleaseNotesStudioModel(QObject *parent = nullptr);

    ReleaseNotesViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(ReleaseNotesViewModel *viewModel);

    VersionValidationCallout callout() const;
    // The build in decimal, as the model holds it (all 64 bits).
    QString buildLabel() const;
    bool canIncrementBuild() const;
    bool canDecrementBuild() const;

    // The stepper's arrows: one up or down, kept within 1 to 9999.
    Q_INVOKABLE void incrementBuild();
    Q_INVOKABLE void decrementBuild();
    // The callout's button: the recommended build, which revalidates.
    Q_INVOKABLE void useRecommendedBuild();
    // "major", "minor" or "patch".
    Q_INVOKABLE void bump(const QString &kind);

    // Where an arrow leaves a build: one step, clamped into 1 to 9999.
    static qint64 steppedBuild(qint64 build, int direction);

Q_SIGNALS:
    void changed();

private:
    QPointer<ReleaseNotesViewModel> m_viewModel;
};
