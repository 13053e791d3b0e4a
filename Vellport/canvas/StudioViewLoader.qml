pragma ComponentBehavior: Bound

import QtQuick
import Vellport.Canvas

// Shows a view of another view module by its type name, once a module of the application provides it; until
// then its own children, or a placeholder naming the view when it has none. The view receives each of `inputs`
// that it declares as a property, again whenever they change; its outputs reach the holder through
// `loadedView` (its own properties and signals). A holder whose view changes builds its inputs for
// `loadedViewName`, so one view's inputs never reach the view it replaces. The holder's implicit size is the loaded
// view's implicit size, so a view that declares one sizes the sheet or the layout it is loaded into. A holder that
// is not `active` loads nothing yet (a sheet's view waits until the sheet is first shown).
Item {
    id: holder

    property string viewName
    property var inputs: ({})
    property bool active: true
    default property alias fallback: fallbackHolder.data
    readonly property string viewURL: StudioRules.viewURL(viewName)
    readonly property QtObject loadedView: loader.status === Loader.Ready ? loader.item : null
    // The name of the view the loader holds now, set once it has loaded.
    property string loadedViewName
    readonly property bool loadsView: viewURL.length > 0
    readonly property bool hasFallback: fallbackHolder.children.length > 0

    implicitWidth: loadsView ? loader.implicitWidth
                             : hasFallback ? fallbackHolder.childrenRect.width : placeholder.implicitWidth
    implicitHeight: loadsView ? loader.implicitHeight
                              : hasFallback ? fallbackHolder.childrenRect.height : placeholder.implicitHeight

    function applyInputs() {
        const view = loader.item
        if (!view)
            return
        for (const key in inputs) {
            if (key in view)
                view[key] = inputs[key]
        }
    }

    // Runs one of the view's own functions (a sheet's cancel action, say), when the view has it.
    function call(name) {
        const view = loader.item
        if (view && typeof view[name] === "function")
            view[name]()
    }

    onInputsChanged: applyInputs()

    Loader {
        id: loader
        anchors.fill: parent
        active: holder.loadsView && holder.active
        source: holder.viewURL
        onLoaded: {
            holder.loadedViewName = holder.viewName
            holder.applyInputs()
        }
    }

    Item {
        id: fallbackHolder
        anchors.fill: parent
        visible: !holder.loadsView
    }

    StudioScreenPlaceholder {
        id: placeholder
        anchors.fill: parent
        visible: !holder.loadsView && !holder.hasFallback
        screenName: holder.viewName
    }
}
