import QtQuick
import QtQuick.Controls
import Teluma

// A round icon button of the playback controls, with its name as a tooltip.
Rectangle {
    id: b
    property string icone
    property bool cheio: false
    property string dica
    signal acionado

    width: 40; height: 40; radius: 20
    color: area.pressed ? Qt.rgba(1, 1, 1, 0.22) : area.containsMouse ? Style.fillStrong : "transparent"
    Behavior on color { ColorAnimation { duration: 120 } }

    LineIcon { anchors.centerIn: parent; nome: b.icone; cheio: b.cheio; tamanho: 22 }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: b.acionado()
    }
    ToolTip.visible: area.containsMouse && b.dica !== ""
    ToolTip.text: b.dica
    ToolTip.delay: 600
}
