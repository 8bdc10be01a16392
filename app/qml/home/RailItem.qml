import QtQuick
import Teluma

// One entry of the home rail: an outlined icon over its label in a rounded box. Selected is
// accent on an accent tint; hovered lifts it to white on a faint white fill.
Item {
    id: entrada

    property string icone
    property string rotulo
    property bool selecionado: false
    readonly property bool hovered: area.containsMouse

    signal acionado

    implicitWidth: 64
    implicitHeight: 62

    readonly property color corConteudo: selecionado ? Fx.accent : hovered ? Style.text : Style.textIdle

    Rectangle {
        objectName: "fundo"
        anchors.fill: parent
        radius: Style.radiusCard
        // "None" is the same colour fully transparent, so the fade does not pass through grey.
        color: entrada.selecionado ? Style.tint(0.10)
             : entrada.hovered ? Style.fillFaint : Style.clear
        border.width: 1
        border.color: entrada.selecionado ? Style.tint(0.28) : Style.tint(0)
        Behavior on color { ColorAnimation { duration: Style.fade } }
        Behavior on border.color { ColorAnimation { duration: Style.fade } }
    }

    Column {
        anchors.centerIn: parent
        spacing: 5

        LineIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            nome: entrada.icone
            tamanho: 24
            cor: entrada.corConteudo
        }
        Text {
            objectName: "rotulo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, entrada.width + 2)
            text: entrada.rotulo
            color: entrada.corConteudo
            font.pixelSize: Style.fontCaption
            font.letterSpacing: -0.3
            font.weight: entrada.selecionado ? Font.DemiBold : Font.Medium
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entrada.acionado()
    }
}
