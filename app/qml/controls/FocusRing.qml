import QtQuick
import Teluma

// Where the keyboard is: an accent outline a little outside the control that has the focus.
// Controls that take the focus only from the keyboard (Tab, arrows) show it whenever they have
// it, so Space and Enter never act on something the user cannot see.
Rectangle {
    objectName: "anelFoco"
    property real gap: Style.ringGap
    property real controlRadius: 0
    property bool shown: parent.activeFocus

    anchors.fill: parent
    anchors.margins: -gap
    radius: controlRadius > 0 ? controlRadius + gap : 0
    color: "transparent"
    border.width: 2
    border.color: Fx.accent
    visible: shown
}
