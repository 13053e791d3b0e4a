import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// Step 4 of the Developer ID guide: "Manage Certificates…", with a note on the sheet it opens.
GuideStepFrame {
    property XcodeGuideViewModel viewModel

    step: 4

    XcodeCertificatesButtonSchematic {
        width: parent.width
    }

    Rectangle {
        width: parent.width
        implicitHeight: note.implicitHeight + 20
        radius: 8
        color: StudioDesignTokens.surfaceCard
        border.width: 1
        border.color: StudioDesignTokens.secondaryAt(0.18)

        RowLayout {
            id: note
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8

            StudioSymbol {
                Layout.alignment: Qt.AlignTop
                name: "checkmark.shield.fill"
                size: StudioDesignTokens.subheadlineSize
                color: StudioDesignTokens.green
            }
            StudioText {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: qsTranslate("Vellport",
                                  "This opens a sheet listing every certificate registered with Apple for your account.")
                textStyle: "caption"
                color: StudioDesignTokens.secondary
                wrapMode: Text.Wrap
            }
        }
    }
}
