import QtQuick
import QtQuick.Layouts
import Teluma

// The list the channel was opened from, over the left of the picture: each channel with its
// programme now. ↑/↓ move through it without changing channel, Enter (or a click) tunes the one
// under the cursor, Esc closes. The list builds rows only for what is in view.
Rectangle {
    id: panel

    property var model: null
    property string heading
    // Row of the channel playing: where the cursor starts.
    property int playingLine: -1
    readonly property bool shown: visible
    readonly property alias cursor: list.currentIndex

    signal tune(int line)

    objectName: "listaSobreImagem"
    visible: false
    width: 440
    radius: Style.radiusPanel
    color: Style.overVideoPanel
    border.width: 1
    border.color: Style.hairline

    function open() {
        visible = true
        list.currentIndex = Math.max(0, playingLine)
        list.positionViewAtIndex(list.currentIndex, ListView.Center)
        list.inSight(list.currentIndex) // the first or last row: its ring whole
    }
    function close() { visible = false }
    function move(step) {
        const next = list.currentIndex + step
        if (next >= 0 && next < list.count) {
            list.currentIndex = next
            list.inSight(next)
        }
    }
    function tuneCursor() {
        if (list.currentIndex >= 0) panel.tune(list.currentIndex)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: Style.spacingMedium

        LiteralText {
            objectName: "listaSobreImagemTitulo"
            Layout.fillWidth: true
            text: panel.heading
            color: Style.text
            font.pixelSize: Style.fontHeading
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
        }

        // Reaching ringRoom past the rows on every side, the keyboard ring's room.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CursorList {
                id: list
                objectName: "listaSobreImagemCanais"
                anchors.fill: parent
                anchors.margins: -ringRoom
                spacing: Style.spacingCompact
                boundsBehavior: Flickable.StopAtBounds
                model: panel.visible ? panel.model : null
                delegate: Item {
                    id: row
                    required property var channel
                    required property string number
                    required property int index
                    objectName: "linhaSobreImagem"
                    width: list.width - 2 * list.ringRoom
                    height: card.implicitHeight
                    LiteralText {
                        id: numberText
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44
                        text: row.number
                        color: row.index === panel.playingLine ? Fx.accent : Style.textSecondary
                        font.pixelSize: Style.fontLarge
                        font.weight: Font.Bold
                    }
                    ChannelRow {
                        id: card
                        anchors.left: numberText.right
                        anchors.right: parent.right
                        channel: row.channel
                        selected: row.index === panel.playingLine
                        keyboardCursor: row.ListView.isCurrentItem
                        onAction: panel.tune(row.index)
                        onPlay: panel.tune(row.index)
                    }
                }
            }
        }
    }
}
