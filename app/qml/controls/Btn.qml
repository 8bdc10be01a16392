import QtQuick
import Teluma

// A 42 px button with an icon and a bold label. Primary: filled with the accent, icon and label
// in onAccent. Secondary: a faint white fill and outline, white label, the icon in `corIcone`.
Rectangle {
    id: btn

    property bool primario: false
    property string icone
    property bool iconeCheio: false
    property string rotulo
    property color corIcone: Style.text

    signal acionado

    implicitWidth: conteudo.implicitWidth + 36
    implicitHeight: 42
    radius: Style.radiusButton
    color: primario ? Fx.accent : area.containsMouse ? Qt.rgba(1, 1, 1, 0.10) : Style.fillSoft
    border.width: primario ? 0 : 1
    border.color: Style.border
    Behavior on color { ColorAnimation { duration: Style.fade } }

    Row {
        id: conteudo
        anchors.centerIn: parent
        spacing: Style.iconGap
        LineIcon {
            anchors.verticalCenter: parent.verticalCenter
            nome: btn.icone
            tamanho: 18
            cheio: btn.iconeCheio
            cor: btn.primario ? Fx.onAccent : btn.corIcone
        }
        Text {
            objectName: "rotuloBtn"
            anchors.verticalCenter: parent.verticalCenter
            text: btn.rotulo
            color: btn.primario ? Fx.onAccent : Style.text
            font.pixelSize: Style.fontBody
            font.bold: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: btn.acionado()
    }
}
