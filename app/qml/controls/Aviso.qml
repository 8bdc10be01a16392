import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// A notice in place of a list: an icon, a title, a line of text and, when `botao` is set, a
// button that tries again.
Item {
    id: aviso

    // The accent at opacity a. Built from Fx.accent in QML, unlike Fx.brilho(), so that
    // bindings follow a new brand accent.
    function tinta(a) {
        return Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, a)
    }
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
            cor: "#707070"
        }
        Label {
            objectName: "tituloAviso"
            Layout.fillWidth: true
            text: aviso.titulo
            color: "white"
            font.pixelSize: 19
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "textoAviso"
            Layout.fillWidth: true
            text: aviso.texto
            color: "#9E9E9E"
            font.pixelSize: 14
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
                spacing: 8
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
                    font.pixelSize: 14
                    font.bold: true
                }
            }
            background: Rectangle {
                radius: 10
                color: botao.pressed ? aviso.tinta(0.24) : botao.hovered ? aviso.tinta(0.18) : aviso.tinta(0.12)
                border.width: 1
                border.color: aviso.tinta(0.40)
                Behavior on color { ColorAnimation { duration: 140 } }
            }
        }
    }
}
