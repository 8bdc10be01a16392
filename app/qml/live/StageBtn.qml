import QtQuick
import QtQuick.Controls
import Teluma

// A round button over the video: a white icon on translucent black with a press ripple, its
// label as a tooltip below it.
RoundButton {
    id: button

    property string iconName
    property string label

    signal triggered

    implicitWidth: 44
    implicitHeight: 44
    padding: 0
    hoverEnabled: true
    // A click leaves the keyboard focus where it was: only Tab brings it here, with the ring.
    focusPolicy: Qt.TabFocus
    Accessible.name: button.label
    // Enter acts as Space does (Qt Quick Controls take only Space).
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    // Below the button: above it the label would cover the top bar's account pill.
    ToolTip {
        objectName: "dicaBotao"
        visible: button.hovered
        delay: 400
        text: button.label
        y: button.height + 6
    }
    onClicked: button.triggered()

    FocusRing { controlRadius: button.width / 2 }

    background: Rectangle {
        radius: width / 2
        color: button.hovered ? Qt.rgba(0, 0, 0, 0.7) : Style.overVideo
        clip: true
        Rectangle {
            // The ripple grows from the centre while pressed.
            anchors.centerIn: parent
            width: button.pressed ? parent.width : 0
            height: width
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.18)
            Behavior on width { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        }
    }
    contentItem: Item {
        LineIcon {
            anchors.centerIn: parent
            name: button.iconName
            size: 19
            color: Style.text
        }
    }
}
