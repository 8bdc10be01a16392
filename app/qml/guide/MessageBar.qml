import QtQuick
import QtQuick.Controls
import Teluma

// A short message at the foot of the window, over every page: shown while `text` is not empty.
// Whoever sets the text also takes it away.
Item {
    id: bar
    property string text

    parent: Overlay.overlay
    anchors.fill: parent
    visible: text !== ""
    z: 100

    Rectangle {
        objectName: "barraMensagem"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 48, label.implicitWidth + 48)
        height: 48
        radius: Style.radiusSmall
        color: Style.messageBar
        LiteralText {
            id: label
            objectName: "textoMensagem"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 48)
            text: bar.text
            color: Style.text
            font.pixelSize: Style.fontBody
            elide: Text.ElideRight
        }
    }
}
