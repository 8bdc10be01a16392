import QtQuick
import Teluma

// The pulsing live dot: a 6 px red dot whose glow spreads 7 px and fades out every 2 s. The
// animation belongs to the dot and stops with it.
Item {
    id: pulse
    implicitWidth: 6
    implicitHeight: 6

    readonly property color red: "#FF5B6E"
    property real v: 0

    NumberAnimation on v {
        from: 0
        to: 1
        duration: 2000
        loops: Animation.Infinite
        running: pulse.visible
    }

    Rectangle {
        objectName: "brilhoPulso"
        anchors.centerIn: parent
        width: 6 + 2 * pulse.v * 7
        height: width
        radius: width / 2
        color: pulse.red
        opacity: (1 - pulse.v) * 0.5
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: pulse.red
    }
}
