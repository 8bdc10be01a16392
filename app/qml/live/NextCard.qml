import QtQuick
import Teluma

// One of the next programmes: its start in the accent over its title; "—" over
// "Sem informação" when there is none.
Rectangle {
    id: card

    // A guide entry as a map (start, title…), or null.
    property var entry: null

    implicitHeight: 78
    radius: Style.radiusCard
    color: Style.card
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)

    Column {
        anchors.fill: parent
        anchors.margins: 14
        spacing: Style.spacingTight
        LiteralText {
            objectName: "inicioSeguinte"
            text: card.entry ? card.entry.start : "—"
            color: Fx.accent
            font.pixelSize: Style.fontNote
            font.bold: true
        }
        LiteralText {
            objectName: "tituloSeguinte"
            width: parent.width
            text: card.entry ? card.entry.title : "Sem informação"
            color: Style.textUpcoming
            font.pixelSize: Style.fontNote
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
