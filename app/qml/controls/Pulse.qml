import QtQuick
import Teluma

// The pulsing live dot: a 6 px red dot whose glow spreads 7 px and fades out every 2 s. The
// animation belongs to the dot and stops with it.
//
// Every change in the scene redraws the whole window, so a smooth 60 frames a second animation
// of a 20 px glow would cost a full-window redraw 60 times a second, for as long as a channel is
// selected. The glow moves on in twelve steps per cycle instead (under a pixel each): six
// redraws a second, and only while someone uses the window; left alone, the dot rests with its
// glow half spread until the next key or pointer movement. While a video plays, each step waits
// for its next picture, so the dot adds no frame of its own.
Item {
    id: pulse
    objectName: "pulso"
    implicitWidth: 6
    implicitHeight: 6

    readonly property int steps: 12
    property int step: 6
    readonly property real v: step / steps
    // A step that waits for a video's next picture.
    property bool due: false

    function advance() {
        pulse.due = false
        pulse.step = (pulse.step + 1) % pulse.steps
    }

    Timer {
        interval: 2000 / pulse.steps
        repeat: true
        running: pulse.visible && UserPresence.present
        // While a video plays (the stage's preview beside the dot), the step is taken with its
        // next picture rather than in a frame of its own (see VideoBeat).
        onTriggered: {
            if (VideoBeat.playing())
                pulse.due = true
            else
                pulse.advance()
        }
        onRunningChanged: {
            if (!running) {
                pulse.due = false
                pulse.step = pulse.steps / 2
            }
        }
    }
    Connections {
        target: VideoBeat
        enabled: pulse.due
        function onBeat() { pulse.advance() }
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
