import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Steps

// The advanced website settings of the app shown (the inspector's website card and the hosting step's website
// card embed it as it stands): the live site address with its sync into the update feed's download and notes
// addresses, the publishing branch, and unlinking the website repository. Every edit is saved at once.
ColumnLayout {
    id: settings

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel viewModel

    spacing: 12

    WebsiteAdvancedSettingsModel {
        id: settingsModel
        profileStore: settings.profileStore
        profileID: settings.profileID
        viewModel: settings.viewModel
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 5

        StudioText {
            text: qsTranslate("Vellport", "Live Site URL")
            textStyle: "caption"
            font.weight: Font.Bold
            color: StudioDesignTokens.secondary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            StepTextField {
                id: siteField
                objectName: "guide-action-6-1"
                OnboardingTarget.stage: OnboardingStage.Distribute
                OnboardingTarget.targetIndexes: [1]
                Layout.fillWidth: true
                text: settingsModel.siteURL
                placeholderText: "https://apps.example.com"
                font.family: StudioDesignTokens.monospaceFamily
                font.pixelSize: 11
                selectByMouse: true
                onTextEdited: settingsModel.setSiteURL(text)
            }
            StudioButton {
                objectName: "syncSiteButton"
                buttonStyle: "bordered"
                controlSize: "small"
                symbol: "arrow.triangle.2.circlepath"
                enabled: settingsModel.canSync
                help: qsTranslate("Vellport", "Sync the site URL into Sparkle's download and release notes URLs")
                Accessible.name: help
                onClicked: settingsModel.syncFeedAddresses()
            }
        }
        RowLayout {
            objectName: "siteDiffersWarning"
            Layout.fillWidth: true
            visible: settingsModel.siteDiffers
            spacing: 4
            StudioSymbol {
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.triangle"
                size: StudioDesignTokens.caption2Size
                color: StudioDesignTokens.orange
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport", "This site differs from the configured Sparkle download URL. If you moved the feed, keep its old address working or redirect it.")
                textStyle: "caption2"
                color: StudioDesignTokens.orange
                wrapMode: Text.WordWrap
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 5

        StudioText {
            text: qsTranslate("Vellport", "Publishing branch")
            textStyle: "caption"
            font.weight: Font.Bold
            color: StudioDesignTokens.secondary
        }
        WebsiteBranchPicker {
            objectName: "guide-action-6-2"
            OnboardingTarget.stage: OnboardingStage.Distribute
            OnboardingTarget.targetIndexes: [2]
            Layout.fillWidth: true
            profileStore: settings.profileStore
            profileID: settings.profileID
            viewModel: settings.viewModel
        }
    }

    StudioButton {
        objectName: "unlinkWebsiteButton"
        // A folder found in the app's output folder is used while it is there: there is no setting to unlink.
        visible: settingsModel.canUnlink
        buttonStyle: "borderless"
        destructive: true
        textStyle: "caption2"
        text: qsTranslate("Vellport", "Unlink website repository")
        onClicked: settingsModel.unlinkWebsiteRepository()
    }
}
