import QtQuick
import Teluma

// The brand wordmark: the operator's name in the accent, or without one our own two-colour
// "Tel" + "uma".
Item {
    id: marca
    property real tamanho: 42

    implicitWidth: linha.implicitWidth
    implicitHeight: linha.implicitHeight

    Row {
        id: linha
        anchors.centerIn: parent

        Text {
            objectName: "marcaTel"
            visible: Brand.nome === ""
            text: "Tel"
            color: Style.text
            font.pixelSize: marca.tamanho
            font.weight: Font.Black
        }
        Text {
            objectName: "marcaNome"
            text: Brand.nome === "" ? "uma" : Brand.nome
            color: Fx.accent
            font.pixelSize: marca.tamanho
            font.weight: Font.Black
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
