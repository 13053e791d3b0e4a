import QtQuick
import Vellport.Canvas
import Vellport.Guides

// The illustration of one step of the password guide: the account website's replica for steps 1 to 6, the
// credentials sheet's for step 7, animated by the demo's model. It takes no clicks and reads to a screen reader
// as one line.
Item {
    id: demo

    property int step: 1
    readonly property PasswordDemoViewModel demoModel: demoModelObject

    PasswordDemoViewModel {
        id: demoModelObject
        step: demo.step
        reduceMotion: StudioDesignTokens.reduceMotion
    }

    Item {
        anchors.fill: parent
        enabled: false

        Accessible.role: Accessible.Graphic
        Accessible.name: demoModelObject.accessibilityLabel

        AppleAccountReferenceScene {
            anchors.fill: parent
            visible: demo.step <= 6
            step: demo.step
            showsResult: demoModelObject.showsResult
            isStaticExample: false
            typedLabel: demoModelObject.typedLabel
            isClickingCreate: demoModelObject.isClickingCreate
            showsCopyShortcut: demoModelObject.showsCopyShortcut
        }
        VellportCredentialsReferenceScene {
            anchors.fill: parent
            visible: demo.step > 6
            step: demo.step
            showsResult: demoModelObject.showsResult
        }
    }
}
