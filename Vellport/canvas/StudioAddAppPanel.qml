import QtQuick
import QtQuick.Dialogs
import Vellport.Canvas

// The open panel with which the user adds (or relinks) an app: an Xcode project, a workspace or the folder that
// holds them (projects and workspaces are folders here). `presentAsSheet(picker, currentValue)` shows it on the
// right window, starting where that picker starts (StudioOpenPanels); `accepted` then carries the choice in
// `selectedFolder`.
FolderDialog {
    id: panel

    title: qsTranslate("Vellport", "Select Xcode Project, Workspace, or Containing Folder")
    acceptLabel: qsTranslate("Vellport", "Add App")

    function presentAsSheet(picker: string, currentValue: string) {
        StudioOpenPanels.presentAsSheet(panel, picker, currentValue)
    }
}
