import QtQuick
import Teluma

// A filter chip: accent border and bold accent text on an accent tint when selected, a faint
// outline and grey text otherwise.
Rectangle {
    id: chip

    // The accent at opacity a. Built from Fx.accent in QML, unlike Fx.brilho(), so that
    // bindings follow a new brand accent.
    function tinta(a) {
        return Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, a)
    }
    property string rotulo
    property bool selecionado: false

    signal acionado

    implicitWidth: texto.implicitWidth + 32
    implicitHeight: 34
    radius: height / 2
    color: selecionado ? chip.tinta(0.18) : area.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0)
    border.width: 1
    border.color: selecionado ? Fx.accent : Qt.rgba(1, 1, 1, 0.14)
    Behavior on color { ColorAnimation { duration: 140 } }
    Behavior on border.color { ColorAnimation { duration: 140 } }

    Text {
        id: texto
        anchors.centerIn: parent
        text: chip.rotulo
        color: chip.selecionado ? Fx.accent : "#B4B4B4"
        font.pixelSize: 14
        font.weight: chip.selecionado ? Font.Bold : Font.Medium
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.acionado()
    }
}
