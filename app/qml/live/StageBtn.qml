import QtQuick
import QtQuick.Controls
import Teluma

// A round button over the video: a white icon on translucent black with a press ripple, its
// label as a tooltip.
RoundButton {
    id: button

    property string iconName
    property string label

    signal triggered

    implicitWidth: 44
    implicitHeight: 44
    padding: 0
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 400
    ToolTip.text: label
    onClicked: button.triggered()

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0, 0, 0, button.hovered ? 0.7 : 0.6)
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
            nome: button.iconName
            tamanho: 19
            cor: "white"
        }
    }
}
