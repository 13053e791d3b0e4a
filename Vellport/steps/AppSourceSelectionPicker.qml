pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Steps

// The controls that choose what a release builds from the app's git checkout: a committed local branch from the
// menu, or the working copy with its uncommitted changes through the include-local-changes toggle, and one line
// that says why local changes cannot be included. It keeps no state: each choice goes to `selectionChange`, and
// the owner stores it and hands it back as `selection` (AppSourceSelectionPickerModel has the rules). Used by the
// Build Setup screen's source card, the release inspector and the pre-flight sheet.
ColumnLayout {
    id: picker

    // As StudioViewModel hands them: the status map, the branch maps, the selection map.
    property var source
    property var branches: []
    property var selection: ({ kind: "workingCopy" })
    // The layout is the same for both.
    property bool compact: false
    // The branch menu and the toggle are the Build stage's guide actions 1 and 2.
    property bool guidesBuildSource: false
    // A function without arguments; the refresh button is shown while it is set.
    property var refresh: null
    // The include-local-changes tip may be offered (the toggle could be switched on and is off).
    readonly property bool isIncludeLocalChangesTipEligible: rules.isTipEligible

    signal selectionChange(var selection)

    spacing: 8

    AppSourceSelectionPickerModel {
        id: rules
        source: picker.source
        branches: picker.branches
        selection: picker.selection
    }

    RowLayout {
        spacing: 8

        StepMenuPicker {
            id: branchMenu
            objectName: picker.guidesBuildSource ? "guide-action-1-1" : ""
            Accessible.name: qsTranslate("Vellport", "App source branch")
            OnboardingTarget.stage: OnboardingStage.Build
            OnboardingTarget.targetIndexes: [1]
            OnboardingTarget.enabled: picker.guidesBuildSource
            rows: rules.menuRows
            selectedRow: rules.selectedRow
            onChosen: tag => {
                const chosen = rules.selectionForBranch(tag)
                if (chosen)
                    picker.selectionChange(chosen)
            }
        }

        AbstractButton {
            id: refreshButton
            objectName: "refreshAppSourceBranches"
            visible: picker.refresh !== null
            implicitWidth: 22
            implicitHeight: 22
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTranslate("Vellport", "Refresh app source branches")
            Accessible.name: ToolTip.text
            OnboardingTarget.stage: OnboardingStage.Build
            OnboardingTarget.targetIndexes: [1]
            OnboardingTarget.enabled: picker.guidesBuildSource
            onClicked: picker.refresh.call(picker)

            background: Rectangle {
                radius: 6
                color: StudioDesignTokens.secondaryAt(0.08)
            }
            StudioFocusRing {
                shown: refreshButton.visualFocus
            }
            contentItem: Item {
                StudioSymbol {
                    anchors.centerIn: parent
                    name: "arrow.clockwise"
                    size: 11
                    color: StudioDesignTokens.secondary
                }
            }
        }
    }

    StepToggle {
        objectName: picker.guidesBuildSource ? "guide-action-1-2" : ""
        OnboardingTarget.stage: OnboardingStage.Build
        OnboardingTarget.targetIndexes: [2]
        OnboardingTarget.enabled: picker.guidesBuildSource
        text: rules.toggleLabel
        enabled: rules.isToggleEnabled
        checked: rules.includesLocalChanges
        onToggled: {
            const chosen = rules.selectionForToggle(checked)
            if (chosen)
                picker.selectionChange(chosen)
            checked = Qt.binding(() => rules.includesLocalChanges)
        }
    }
    DiscoveryTipView {
        objectName: "includeLocalChangesTip"
        tip: "IncludeLocalChangesTip"
        eligible: rules.isTipEligible
    }

    StudioText {
        Layout.fillWidth: true
        visible: text.length > 0
        text: rules.explanation
        textStyle: "caption"
        color: StudioDesignTokens.secondary
        wrapMode: Text.WordWrap
    }
}
