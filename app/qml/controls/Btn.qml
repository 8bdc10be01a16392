import QtQuick
import Teluma

// A 42 px button with an icon and a bold label. Primary: filled with the accent, icon and label
// in onAccent. Secondary: a faint white fill and outline, white label, the icon in `corIcone`.
Rectangle {
    id: btn

    property bool primary: false
    property string iconName
    property bool filledIcon: false
    property string label
    property color iconColor: "white"

    signal triggered

    implicitWidth: content.implicitWidth + 36
    implicitHeight: 42
    radius: 12
    color: primary ? Fx.accent : Qt.rgba(1, 1, 1, area.containsMouse ? 0.10 : 0.06)
    border.width: primary ? 0 : 1
    border.color: Qt.rgba(1, 1, 1, 0.14)
    Behavior on color { ColorAnimation { duration: 140 } }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        LineIcon {
            anchors.verticalCenter: parent.verticalCenter
            nome: btn.iconName
            tamanho: 18
            filled: btn.filledIcon
            cor: btn.primary ? Fx.onAccent : btn.iconColor
        }
        Text {
            objectName: "rotuloBtn"
            anchors.verticalCenter: parent.verticalCenter
            text: btn.label
            color: btn.primary ? Fx.onAccent : "white"
            font.pixelSize: 14
            font.bold: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: btn.triggered()
    }
}
