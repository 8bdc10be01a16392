import QtQuick
import Teluma

// A chip: a fully rounded one-line label with an action. By default it is the chip of the
// catalogue rows (ChipsRow): filled with the accent and its label in onAccent when selected, a
// faint outline and light grey label otherwise, and 8 px of space after it. With `contorno`
// it is the competition filter of "Resultados": accent border and bold accent text on an accent
// tint when selected, and no space after it (that list spaces its chips itself).
Item {
    id: chip

    property string label
    property bool selected: false
    property bool outline: false

    signal triggered

    // Tab reaches it; Space or Enter acts as a click.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: chip.label
    Accessible.focusable: true
    Accessible.checkable: true
    Accessible.checked: chip.selected
    Accessible.onPressAction: chip.triggered()
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Space || e.key === Qt.Key_Return || e.key === Qt.Key_Enter) {
            chip.triggered()
            e.accepted = true
        }
    }

    implicitWidth: pill.width + (outline ? 0 : Style.chipGap)
    implicitHeight: 34

    Rectangle {
        id: pill
        objectName: "pilulaChip"
        width: labelText.implicitWidth + 32
        height: chip.height
        radius: height / 2
        color: chip.outline
               ? (chip.selected ? Style.tint(0.18) : area.containsMouse ? Style.fillSoft : Style.clear)
               : (chip.selected ? Fx.accent : Style.clear)
        border.width: chip.selected && !chip.outline ? 0 : 1
        border.color: chip.selected && chip.outline ? Fx.accent : Style.border
        Behavior on color { ColorAnimation { duration: Style.fade } }
        Behavior on border.color { ColorAnimation { duration: Style.fade } }

        LiteralText {
            id: labelText
            anchors.centerIn: parent
            text: chip.label
            Accessible.ignored: true // the control's own name says it
            color: chip.selected ? (chip.outline ? Fx.accent : Fx.onAccent) : Style.textIdle
            font.pixelSize: Style.fontBody
            font.weight: chip.outline ? (chip.selected ? Font.Bold : Font.Medium) : Font.DemiBold
        }

        FocusRing {
            controlRadius: pill.radius
            shown: chip.activeFocus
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
