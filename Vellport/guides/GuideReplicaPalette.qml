pragma Singleton
import QtQuick

// The colours and sample data of the drawn replicas that belong to the outside screens they copy rather than to
// the studio's design: Xcode's window buttons, the account website's blue and its light page colours, and the
// sample account the replicas show.
QtObject {
    // Xcode's window buttons.
    readonly property color windowClose: Qt.rgba(1.0, 0.37, 0.34, 1)
    readonly property color windowMinimize: Qt.rgba(1.0, 0.74, 0.18, 1)
    readonly property color windowZoom: Qt.rgba(0.15, 0.79, 0.25, 1)

    // The account website, always in its light appearance.
    readonly property color siteBlue: Qt.rgba(0, 0.44, 0.89, 1)
    readonly property color siteText: "black"
    readonly property color siteGrey: Qt.rgba(142 / 255, 142 / 255, 147 / 255, 1)
    readonly property color siteBackground: "white"
    readonly property color siteTile: Qt.rgba(0.97, 0.97, 0.98, 1)

    // The sample account holder, team and address.
    readonly property string holderName: "Jordan Avery"
    readonly property string holderInitials: "JA"
    readonly property string holderEmail: "jordan.avery@example.com"
    readonly property string teamName: "Northwind Apps"
    readonly property string teamInitials: "NA"
}
