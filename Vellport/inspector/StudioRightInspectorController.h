#pragma once

// The release inspector column's own state and actions: the open state of its five cards (the app build
// source card's is the column's; the other four belong to the main window and come in as inputs), the
// expand-all button, and the way back to the guided steps, which retires the guided-steps tip before the main
// window switches modes.

#include "InspectorRules.h"
#include "StudioViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class StudioRightInspectorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Gives the feature tips.
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool isAppSourceExpanded READ isAppSourceExpanded WRITE setAppSourceExpanded NOTIFY openStatesChanged)
    Q_PROPERTY(bool isSecurityExpanded READ isSecurityExpanded WRITE setSecurityExpanded NOTIFY openStatesChanged)
    Q_PROPERTY(bool isSparkleExpanded READ isSparkleExpanded WRITE setSparkleExpanded NOTIFY openStatesChanged)
    Q_PROPERTY(bool isWebExpanded READ isWebExpanded WRITE setWebExpanded NOTIFY openStatesChanged)
    Q_PROPERTY(bool isGitHubExpanded READ isGitHubExpanded WRITE setGitHubExpanded NOTIFY openStatesChanged)
    Q_PROPERTY(bool allSectionsExpanded READ allSectionsExpanded NOTIFY openStatesChanged)
    Q_PROPERTY(QString expandAllTitle READ expandAllTitle NOTIFY openStatesChanged)
    Q_PROPERTY(QString expandAllAccessibilityLabel READ expandAllAccessibilityLabel NOTIFY openStatesChanged)

public:
    explicit StudioRightInspectorController(QObject *parent = nullptr);

    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel);

    const InspectorRules::OpenStates &openStates() const { return m_states; }
    void setOpenStates(const InspectorRules::OpenStates &states);
    bool isAppSourceExpanded() const { return m_states.appSource; }
    void setAppSourceExpanded(bool expanded);
    bool isSecurityExpanded() const { return m_states.security; }
    void setSecurityExpanded(bool expanded);
    bool isSparkleExpanded() const { return m_states.sparkle; }
    void setSparkleExpanded(bool expanded);
    bool isWebExpanded() const { return m_states.web; }
    void setWebExpanded(bool expanded);
    bool isGitHubExpanded() const { return m_states.gitHub; }
    void setGitHubExpanded(bool expanded);
    bool allSectionsExpanded() const { return InspectorRules::allSectionsExpanded(m_states); }
    QString expandAllTitle() const { return InspectorRules::expandAllTitle(m_states); }
    QString expandAllAccessibilityLabel() const { return InspectorRules::expandAllAccessibilityLabel(m_states); }

    // Opens every card while one is closed, else closes them all.
    Q_INVOKABLE void expandAll();
    // Retires the guided-steps tip (when tips were configured), then asks for the guided steps.
    Q_INVOKABLE void showGuidedSteps();

Q_SIGNALS:
    void viewModelChanged();
    void openStatesChanged();
    // The main window switches to the guided steps.
    void guidedStepsRequested();

private:
    // One card opened or closed, the others kept.
    void setCardExpanded(bool InspectorRules::OpenStates::*card, bool expanded);

    QPointer<StudioViewModel> m_viewModel;
    InspectorRules::OpenStates m_states;
};
