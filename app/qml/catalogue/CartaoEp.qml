import QtQuick
import Teluma

// An episode card: the still (or the number large in the accent), the title, "Episódio N" with
// the duration, up to two lines of plot, and a play circle. A click, or Space or Enter once Tab
// has reached it, plays the episode.
Pressable {
    id: card

    // {title, number, meta, plot, image}
    property var episode: ({})

    Accessible.role: Accessible.ListItem
    Accessible.name: episode.title || episode.meta || ""
    Accessible.description: episode.meta || ""

    readonly property bool hovered: area.containsMouse

    height: Math.max(thumb.height, texts.implicitHeight) + 20
    radius: Style.radiusTile
    color: hovered ? Style.episodeCardHover : Style.episodeCard
    border.width: 1
    border.color: hovered ? Style.tint(0.4) : Style.hairline
    Behavior on color { ColorAnimation { duration: 130 } }
    Behavior on border.color { ColorAnimation { duration: 130 } }

    Rectangle {
        id: thumb
        objectName: "episodeThumb"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 128
        height: 72
        radius: Style.radiusSmall
        color: Style.thumbnailBox
        clip: true

        Image {
            id: still
            objectName: "episodeImage"
            anchors.fill: parent
            visible: (card.episode.image || "") !== ""
            source: card.episode.image || ""
            sourceSize.width: 256
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        // With a picture: the number in a badge at the bottom left.
        // Only its top-right corner is rounded: a rounded box reaching past the clip on the
        // other sides.
        Item {
            objectName: "episodeBadge"
            visible: still.visible
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: badgeText.implicitWidth + 12
            height: badgeText.implicitHeight + 4
            clip: true
            Rectangle {
                x: -8
                width: parent.width + 8
                height: parent.height + 8
                radius: Style.radiusSmall
                color: Qt.rgba(0, 0, 0, 0.66)
            }
            LiteralText {
                id: badgeText
                anchors.centerIn: parent
                text: card.episode.number !== undefined ? String(card.episode.number) : ""
                color: Style.text
                font.pixelSize: Style.fontSmall
                font.bold: true
            }
        }
        CornerMask {
            anchors.fill: parent
            radius: Style.radiusSmall
            color: card.color
            visible: still.visible
        }
        // Without one: the number large in the accent.
        LiteralText {
            objectName: "episodeNumber"
            visible: !still.visible
            anchors.centerIn: parent
            text: card.episode.number !== undefined ? String(card.episode.number) : ""
            color: Fx.accent
            font.pixelSize: Style.fontFigure
            font.weight: Font.Black
        }
    }

    Column {
        id: texts
        anchors.left: thumb.right
        anchors.leftMargin: 14
        anchors.right: playIcon.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        LiteralText {
            objectName: "episodeTitle"
            width: parent.width
            text: card.episode.title || ""
            Accessible.ignored: true // the control's own name says it
            color: Style.text
            font.pixelSize: Style.fontLarge
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item { width: 1; height: 4 }
        LiteralText {
            objectName: "episodeMeta"
            width: parent.width
            text: card.episode.meta || ""
            color: Style.textSecondary
            font.pixelSize: Style.fontNote
        }
        Item { width: 1; height: 6; visible: plot.visible }
        LiteralText {
            id: plot
            objectName: "episodePlot"
            width: parent.width
            visible: text !== ""
            text: card.episode.plot || ""
            color: Style.textDetail
            font.pixelSize: Style.fontNote
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    LineIcon {
        id: playIcon
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "playCircle"
        size: 30
        color: card.hovered ? Fx.accent : Style.textSecondary
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.triggered()
    }
}
