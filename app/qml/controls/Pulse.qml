import QtQuick
import Teluma

// The pulsing live dot: a 6 px red dot whose glow spreads 7 px and fades out every 2 s.
//
// Every change in the scene redraws the whole window, so a smooth 60 frames a second animation
// of a 20 px glow would cost a full-window redraw 60 times a second, for as long as a channel is
// selected. The glow moves on in twelve steps per cycle instead (under a pixel each): six
// redraws a second, and only while someone uses the window; left alone, the dot rests with its
// glow half spread until the next key or pointer movement. While a video plays, each step waits
// for its next picture, so the dot adds no frame of its own. Every dot steps with the same clock
// (PulseClock), so two in sight cost no more frames than one.
Item {
    id: pulse
    objectName: "pulso"
    implicitWidth: 6
    implicitHeight: 6

    readonly property int steps: PulseClock.steps
    // The step of every dot in sight (PulseClock); a dot out of sight rests, so the clock's
    // steps change nothing the window would redraw for.
    readonly property int step: visible ? PulseClock.step : PulseClock.rest
    readonly property real v: step / steps

    // Counted in sight by the clock, which runs only while a dot is.
    property bool counted: false
    function count() {
        if (pulse.visible === pulse.counted) return
        PulseClock.shown(pulse.visible)
        pulse.counted = pulse.visible
    }
    onVisibleChanged: count()
    Component.onCompleted: count()
    Component.onDestruction: if (pulse.counted) PulseClock.shown(false)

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
