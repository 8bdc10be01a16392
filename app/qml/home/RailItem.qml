import QtQuick
import Teluma

// One entry of the home rail: an outlined icon over its label in a rounded box. Selected is
// accent on an accent tint; hovered lifts it to white on a faint white fill.
Item {
    id: entrada

    // The accent at opacity a. Built from Fx.accent in QML, unlike Fx.brilho(), so that
    // bindings follow a new brand accent.
    function tinta(a) {
        return Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, a)
    }
    property string icone
    property string rotulo
    property bool selecionado: false
    readonly property bool hovered: area.containsMouse

    signal acionado

    implicitWidth: 64
    implicitHeight: 62

    readonly property color corConteudo: selecionado ? Fx.accent : hovered ? "white" : "#B4B4B4"

    Rectangle {
        objectName: "fundo"
        anchors.fill: parent
        radius: 14
        // "None" is the same colour fully transparent, so the fade does not pass through grey.
        color: entrada.selecionado ? entrada.tinta(0.10)
             : entrada.hovered ? Qt.rgba(1, 1, 1, 0.03) : Qt.rgba(1, 1, 1, 0)
        border.width: 1
        border.color: entrada.selecionado ? entrada.tinta(0.28) : entrada.tinta(0)
        Behavior on color { ColorAnimation { duration: 140 } }
        Behavior on border.color { ColorAnimation { duration: 140 } }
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
            font.pixelSize: 11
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
