import QtQuick
import Teluma

// One entry of the home rail: an outlined icon over its label in a rounded box. Selected is
// accent on an accent tint; hovered lifts it to white on a faint white fill.
Item {
    id: entry

    // The accent at opacity a. Built from Fx.accent in QML, unlike Fx.brilho(), so that
    // bindings follow a new brand accent.
    function tint(a) {
        return Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, a)
    }
    property string iconName
    property string label
    property bool selected: false
    readonly property bool hovered: area.containsMouse

    signal triggered

    implicitWidth: 64
    implicitHeight: 62

    readonly property color contentColor: selected ? Fx.accent : hovered ? "white" : "#B4B4B4"

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 14
        // "None" is the same colour fully transparent, so the fade does not pass through grey.
        color: entry.selected ? entry.tint(0.10)
             : entry.hovered ? Qt.rgba(1, 1, 1, 0.03) : Qt.rgba(1, 1, 1, 0)
        border.width: 1
        border.color: entry.selected ? entry.tint(0.28) : entry.tint(0)
        Behavior on color { ColorAnimation { duration: 140 } }
        Behavior on border.color { ColorAnimation { duration: 140 } }
    }

    Column {
        anchors.centerIn: parent
        spacing: 5

        LineIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            nome: entry.iconName
            tamanho: 24
            cor: entry.contentColor
        }
        Text {
            objectName: "label"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, entry.width + 2)
            text: entry.label
            color: entry.contentColor
            font.pixelSize: 11
            font.letterSpacing: -0.3
            font.weight: entry.selected ? Font.DemiBold : Font.Medium
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.triggered()
    }
}
