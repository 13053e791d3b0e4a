import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// The hairline between two rows of a StudioFormSection.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: StudioDesignTokens.borderSubtle
}
