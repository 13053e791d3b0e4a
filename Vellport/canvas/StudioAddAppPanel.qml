import QtQuick
import QtQuick.Dialogs

// The open panel with which the user adds (or relinks) an app: an Xcode project, a workspace or the folder that
// holds them (projects and workspaces are folders here). Shown through StudioOpenPanels; `accepted` then carries
// the choice in `selectedFolder`.
FolderDialog {
    title: qsTranslate("Vellport", "Select Xcode Project, Workspace, or Containing Folder")
    acceptLabel: qsTranslate("Vellport", "Add App")
}
