import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// A notice in place of a list: an icon, a title, a line of text and, when `botao` is set, a
// button that tries again.
Item {
    id: aviso

    property string icone
    property string titulo
    property string texto
    property string botao

    signal acionado

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(460, aviso.width - 48)
        spacing: 10

        LineIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            nome: aviso.icone
            tamanho: 56
            cor: Style.iconNotice
        }
        Label {
            objectName: "tituloAviso"
            Layout.fillWidth: true
            text: aviso.titulo
            color: Style.text
            font.pixelSize: 19
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "textoAviso"
            Layout.fillWidth: true
            text: aviso.texto
            color: Style.textSecondary
            font.pixelSize: Style.fontBody
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            id: botao
            objectName: "botaoAviso"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            visible: aviso.botao !== ""
            text: aviso.botao
            implicitHeight: 42
            topInset: 0
            bottomInset: 0
            leftPadding: 18
            rightPadding: 20
            onClicked: aviso.acionado()
            contentItem: Row {
                spacing: Style.iconGap
                LineIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    nome: "atualizar"
                    tamanho: 18
                    cor: Fx.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: botao.text
                    color: Fx.accent
                    font.pixelSize: Style.fontBody
                    font.bold: true
                }
            }
            background: Rectangle {
                radius: Style.radiusControl
                color: botao.pressed ? Style.tint(0.24) : botao.hovered ? Style.tint(0.18) : Style.tint(0.12)
                border.width: 1
                border.color: Style.tint(0.40)
                Behavior on color { ColorAnimation { duration: Style.fade } }
            }
        }
    }
}
