import QtQuick
import Teluma

// One station: its logo, its name in at most two lines and a play icon; under the pointer a
// lighter card with an accent outline. A click anywhere plays it; so does Enter once the grid's
// arrows have brought the focus here.
Pressable {
    id: tile

    required property string name
    required property string icon

    activeFocusOnTab: false
    Accessible.role: Accessible.ListItem
    Accessible.name: name

    readonly property bool hovered: area.containsMouse

    radius: Style.radiusTileLarge
    color: hovered ? Style.resultCardHover : Style.resultCard
    border.width: 1
    border.color: hovered ? Style.tint(0.4) : Style.hairline
    Behavior on color { ColorAnimation { duration: Style.fade } }

    ChLogo {
        id: logo
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 50
        height: 50
        url: tile.icon
    }
    LiteralText {
        objectName: "nomeEstacao"
        anchors.left: logo.right
        anchors.leftMargin: 10
        anchors.right: play.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: tile.name
        Accessible.ignored: true // the control's own name says it
        color: Style.text
        font.pixelSize: Style.fontBody
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    // A filled play circle: the disc in the icon's colour, the triangle cut out of it in the
    // card's colour.
    Rectangle {
        id: play
        objectName: "iconeTocar"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 26
        radius: Style.radiusTileLarge
        color: tile.hovered ? Fx.accent : Style.iconIdle
        LiteralText {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 1
            text: "▶"
            Accessible.ignored: true
            color: tile.color
            font.pixelSize: Style.fontCaption
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.triggered()
    }
}
