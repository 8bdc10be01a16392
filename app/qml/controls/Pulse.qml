import QtQuick
import Teluma

// The pulsing live dot: a 6 px red dot whose glow spreads 7 px and fades out every 2 s. The
// animation belongs to the dot and stops with it.
//
// Every change in the scene redraws the whole window, so a smooth 60 frames a second animation
// of a 20 px glow would cost a full-window redraw 60 times a second, for as long as a channel is
// selected. The glow moves on in twelve steps per cycle instead (under a pixel each): six
// redraws a second, and only while someone uses the window; left alone, the dot rests with its
// glow half spread until the next key or pointer movement.
Item {
    id: pulse
    objectName: "pulso"
    implicitWidth: 6
    implicitHeight: 6

    readonly property int steps: 12
    property int step: 6
    readonly property real v: step / steps

    Timer {
        interval: 2000 / pulse.steps
        repeat: true
        running: pulse.visible && UserPresence.present
        onTriggered: pulse.step = (pulse.step + 1) % pulse.steps
        onRunningChanged: if (!running) pulse.step = pulse.steps / 2
    }

    Rectangle {
        objectName: "brilhoPulso"
        anchors.centerIn: parent
        width: 6 + 2 * pulse.v * 7
        height: width
        radius: width / 2
        color: Style.live
        opacity: (1 - pulse.v) * 0.5
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Style.live
    }
}
