import QtQuick
import Teluma

// One entry of the home rail: an outlined icon over its label in a rounded box. Selected is
// accent on an accent tint; hovered lifts it to white on a faint white fill.
Item {
    id: entry

    property string iconName
    property string label
    property bool selected: false
    readonly property bool hovered: area.containsMouse

    signal triggered

    // Tab reaches it; Space or Enter acts as a click.
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTab
    Accessible.name: entry.label
    Accessible.focusable: true
    Accessible.selectable: true
    Accessible.selected: entry.selected
    Accessible.onPressAction: entry.triggered()
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Space || e.key === Qt.Key_Return || e.key === Qt.Key_Enter) {
            entry.triggered()
            e.accepted = true
        }
    }

    implicitWidth: 64
    implicitHeight: 62

    readonly property color contentColor: selected ? Fx.accent : hovered ? Style.text : Style.textIdle

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: Style.radiusCard
        // "None" is the same colour fully transparent, so the fade does not pass through grey.
        color: entry.selected ? Style.tint(0.10)
             : entry.hovered ? Style.fillFaint : Style.clear
        border.width: 1
        border.color: entry.selected ? Style.tint(0.28) : Style.tint(0)
        Behavior on color { ColorAnimation { duration: Style.fade } }
        Behavior on border.color { ColorAnimation { duration: Style.fade } }
    }

    Column {
        anchors.centerIn: parent
        spacing: Style.spacingSnug

        LineIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: entry.iconName
            size: 24
            color: entry.contentColor
        }
        LiteralText {
            objectName: "label"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, entry.width + 2)
            text: entry.label
            Accessible.ignored: true // the control's own name says it
            color: entry.contentColor
            font.pixelSize: Style.fontCaption
            font.letterSpacing: -0.3
            font.weight: entry.selected ? Font.DemiBold : Font.Medium
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }

    FocusRing { controlRadius: Style.radiusCard }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.triggered()
    }
}
