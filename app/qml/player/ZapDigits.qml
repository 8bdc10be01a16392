import QtQuick
import Teluma

// The channel number being typed, big in the picture's top right corner; dimmed once no channel
// of the list can have it.
Rectangle {
    id: box
    property string digits
    property bool matches: true

    objectName: "digitosCanal"
    visible: digits !== ""
    width: label.implicitWidth + 40
    height: label.implicitHeight + 12
    radius: Style.radiusTile
    color: Style.overVideoPanel
    border.width: 1
    border.color: Style.hairline

    LiteralText {
        id: label
        objectName: "digitosTexto"
        anchors.centerIn: parent
        text: box.digits
        color: box.matches ? Style.text : Style.textMuted
        font.pixelSize: Style.fontZapDigits
        font.weight: Font.Bold
        font.family: "monospace"
    }
}
