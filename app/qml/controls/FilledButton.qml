import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// A filled accent button. While `ocupado` it is disabled and shows a small spinner in place
// of its label.
Button {
    id: button
    property bool busy: false
    // The fill and the label's colour: the accent unless a button means something else (red
    // for a destructive answer).
    property color fill: Fx.accent
    property color ink: Fx.onAccent

    enabled: !busy
    implicitHeight: 48
    topInset: 0
    bottomInset: 0
    leftPadding: 24
    rightPadding: 24
    hoverEnabled: true
    // A click leaves the keyboard focus where it was: only Tab brings it here, with the ring.
    focusPolicy: Qt.TabFocus
    // Set here: Qt Quick Controls name a button after its text only once a screen reader is on.
    Accessible.name: button.text
    // Enter acts as Space does (Qt Quick Controls take only Space).
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    background: Rectangle {
        radius: Style.radiusControl
        color: button.fill
        opacity: button.enabled || button.busy ? 1 : 0.45

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.ink
            opacity: button.pressed ? 0.16 : (button.hovered || button.visualFocus) ? 0.08 : 0
        }
        FocusRing {
            controlRadius: Style.radiusControl
            shown: button.activeFocus
        }
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        LiteralText {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            Accessible.ignored: true // the control's own name says it
            color: button.ink
            font.pixelSize: Style.fontLarge
            font.bold: true
        }
        BusyIndicator {
            objectName: "spinner"
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 26
            height: 26
            padding: 0
            Material.accent: button.ink
        }
    }
}
