import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// The one-page view of an app's release: the release-notes body above the disk-image artwork chooser, each given
// the inputs handed to the overview unchanged. It draws nothing of its own beyond the spacing and a divider.
Item {
    id: overview

    property ProfileStore profileStore
    property string profileID
    // The onboarding guide's current action (-1 for none) and whether the overview is the onboarding preview.
    property int guideAction: -1
    property bool isOnboardingPreview: false
    // The app's project path is stored (an empty one counts): the notes body builds from the project.
    property bool hasSourceProjectPath: false
    property real availableWidth: width
    // The release notes model (ReleaseNotesViewModel) and the studio's model with the caches.
    property QtObject releaseNotesViewModel
    property QtObject studioViewModel
    property bool isDraggingBackground: false
    // The actions, each a function: generateGitNotes(), resolveAppIcon(profileID) -> image address,
    // updateDmgBackgroundCache(path), selectCustomBackgroundImage(profileID).
    property var generateGitNotes: function () {}
    property var resolveAppIcon: function (profileID) { return "" }
    property var updateDmgBackgroundCache: function (path) {}
    property var selectCustomBackgroundImage: function (profileID) {}

    // The artwork chooser as its own type.
    readonly property var artworkView: artwork.loadedView

    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 24

        StudioViewLoader {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(implicitHeight, 120)
            viewName: "ReleaseNotesStudioView"
            inputs: ({
                viewModel: overview.releaseNotesViewModel,
                generateGitNotes: overview.generateGitNotes,
                buildsFromProject: overview.hasSourceProjectPath
            })
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            implicitHeight: 1
            color: StudioDesignTokens.borderRegular
        }

        StudioViewLoader {
            id: artwork
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(implicitHeight, 120)
            viewName: "DMGCanvasStudioView"
            inputs: ({
                profileStore: overview.profileStore,
                profileID: overview.profileID,
                guideAction: overview.guideAction,
                isOnboardingPreview: overview.isOnboardingPreview,
                availableWidth: overview.availableWidth,
                isDraggingBackground: overview.isDraggingBackground,
                studioViewModel: overview.studioViewModel,
                resolveAppIcon: overview.resolveAppIcon,
                updateDmgBackgroundCache: overview.updateDmgBackgroundCache,
                selectCustomBackgroundImage: overview.selectCustomBackgroundImage
            })
        }
    }

    // The chooser reports a drag over its preview through its own property.
    Connections {
        target: artwork.loadedView
        ignoreUnknownSignals: true
        function onIsDraggingBackgroundChanged() {
            overview.isDraggingBackground = overview.artworkView.isDraggingBackground
        }
    }
}
