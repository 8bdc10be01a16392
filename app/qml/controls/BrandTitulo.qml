import QtQuick
import Teluma

// The brand wordmark: the operator's name in the accent, or without one our own two-colour
// "Tel" + "uma".
Item {
    id: mark
    property real tamanho: 42

    // One name for a screen reader, not its two coloured halves.
    Accessible.role: Accessible.Heading
    Accessible.name: Brand.nameOrTeluma

    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight

    Row {
        id: line
        anchors.centerIn: parent

        LiteralText {
            objectName: "marcaTel"
            visible: Brand.nome === ""
            text: "Tel"
            Accessible.ignored: true
            color: Style.text
            font.pixelSize: mark.tamanho
            font.weight: Font.Black
        }
        LiteralText {
            objectName: "marcaNome"
            text: Brand.nome === "" ? "uma" : Brand.nome
            Accessible.ignored: true
            color: Fx.accent
            font.pixelSize: mark.tamanho
            font.weight: Font.Black
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
