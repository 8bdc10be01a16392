import QtQuick
import Teluma

// A season tab: a pill with its short label, filled with the accent when selected. Tab
// reaches it; Space or Enter shows its season.
Pressable {
    id: tab

    property string label
    property bool selected: false

    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: selected

    width: labelText.implicitWidth + 36
    height: 38
    radius: height / 2
    color: selected ? Fx.accent : area.containsMouse ? Style.episodeCardHover : Style.episodeCard
    border.width: 1
    border.color: selected ? Fx.accent : Qt.rgba(1, 1, 1, 0.15)
    Behavior on color { ColorAnimation { duration: 130 } }
    Behavior on border.color { ColorAnimation { duration: 130 } }

    LiteralText {
        id: labelText
        objectName: "seasonTabLabel"
        anchors.centerIn: parent
        text: tab.label
        Accessible.ignored: true // the control's own name says it
        color: tab.selected ? Fx.onAccent : Style.text
        font.pixelSize: Style.fontBody
        font.weight: Font.Bold
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.triggered()
    }
}
