import QtQuick
import Vellport.Canvas

// The generic application icon, `size` points square, where an app's own icon is not known.
StudioGenericAppIcon {
    property real size: 26

    width: size
    height: size
    Accessible.ignored: true
}
