import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// The small wait indicator of the detail page: 22 px, in the accent, with 10 px above and below.
Item {
    implicitWidth: 22
    implicitHeight: 22 + 20

    BusyIndicator {
        anchors.centerIn: parent
        width: 22
        height: 22
        padding: 0
        Material.accent: Fx.accent
        running: parent.visible
    }
}
