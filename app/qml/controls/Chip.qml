import QtQuick
import Teluma

// A chip: a fully rounded one-line label with an action. By default it is the chip of the
// catalogue rows (ChipsRow): filled with the accent and its label in onAccent when selected, a
// faint outline and light grey label otherwise, and 8 px of space after it. With `contorno`
// it is the competition filter of "Resultados": accent border and bold accent text on an accent
// tint when selected, and no space after it (that list spaces its chips itself).
Item {
    id: chip

    // The accent at opacity a. Built from Fx.accent in QML, unlike Fx.brilho(), so that
    // bindings follow a new brand accent.
    function tint(a) {
        return Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, a)
    }
    property string label
    property bool selected: false
    property bool outline: false

    signal triggered

    implicitWidth: pill.width + (outline ? 0 : 8)
    implicitHeight: 34

    Rectangle {
        id: pill
        objectName: "pilulaChip"
        width: texto.implicitWidth + 32
        height: chip.height
        radius: height / 2
        color: chip.outline
               ? (chip.selected ? chip.tint(0.18) : area.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0))
               : (chip.selected ? Fx.accent : Qt.rgba(1, 1, 1, 0))
        border.width: chip.selected && !chip.outline ? 0 : 1
        border.color: chip.selected && chip.outline ? Fx.accent : Qt.rgba(1, 1, 1, 0.14)
        Behavior on color { ColorAnimation { duration: 140 } }
        Behavior on border.color { ColorAnimation { duration: 140 } }

        Text {
            id: texto
            anchors.centerIn: parent
            text: chip.label
            color: chip.selected ? (chip.outline ? Fx.accent : Fx.onAccent) : "#B4B4B4"
            font.pixelSize: 14
            font.weight: chip.outline ? (chip.selected ? Font.Bold : Font.Medium) : Font.DemiBold
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.triggered()
        }
    }
}
