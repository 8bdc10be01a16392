import QtQuick
import Teluma

// One station: its logo, its name in at most two lines and a play icon; under the pointer a
// lighter card with an accent outline. A click anywhere plays it.
Rectangle {
    id: tile

    required property string name
    required property string icon

    signal triggered

    readonly property bool hovered: area.containsMouse

    radius: 13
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
        color: Style.text
        font.pixelSize: Style.fontBody
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    LineIcon {
        id: play
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        nome: "reproduzirCirculo"
        tamanho: 26
        filled: true
        cor: tile.hovered ? Fx.accent : Style.iconIdle
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.triggered()
    }
}
