import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Teluma

// Signs this PC in with the account's user name and password. The panel's address is never
// asked for; the screen says so and shows the serial the operator knows the PC by.
Item {
    id: ecra
    objectName: "loginScreen"

    LoginState {
        id: st
        navegador: Navigator
    }

    Rectangle {
        anchors.fill: parent
        color: Style.background
    }

    // A faint glow of the accent from the upper left.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: 0
                centerY: 0
                centerRadius: Math.max(ecra.width, ecra.height) * 0.75
                focalX: 0
                focalY: 0
                GradientStop { position: 0; color: Style.tint(0.10) }
                GradientStop { position: 1; color: Style.tint(0) }
            }
            startX: 0
            startY: 0
            PathLine { x: ecra.width; y: 0 }
            PathLine { x: ecra.width; y: ecra.height }
            PathLine { x: 0; y: ecra.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Flickable {
        id: rolo
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, cartao.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: cartao
            objectName: "cartao"
            width: Math.min(420, rolo.width - 48)
            height: coluna.implicitHeight + 2 * 30
            x: (rolo.width - width) / 2
            y: Math.max(24, (rolo.height - height) / 2)
            radius: Style.radiusDialog
            color: Style.surface
            border.width: 1
            border.color: Style.hairline

            ColumnLayout {
                id: coluna
                anchors.fill: parent
                anchors.margins: 30
                spacing: 14

                BrandTitulo {
                    Layout.alignment: Qt.AlignHCenter
                    tamanho: 34
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 10
                    text: "Entra com a tua conta"
                    color: Style.textSubtitle
                    font.pixelSize: Style.fontLarge
                }

                InputField {
                    id: campoUtilizador
                    objectName: "campoUtilizador"
                    Layout.fillWidth: true
                    icone: "pessoa"
                    rotulo: "Utilizador"
                    onTextChanged: st.utilizador = text
                    onSubmeter: st._submit()
                    KeyNavigation.tab: campoPassword
                }
                InputField {
                    id: campoPassword
                    objectName: "campoPassword"
                    Layout.fillWidth: true
                    icone: "cadeado"
                    rotulo: "Password"
                    obscuro: st.oculta
                    onTextChanged: st.password = text
                    onSubmeter: st._submit()
                    sufixo: ToolButton {
                        objectName: "botaoOlho"
                        focusPolicy: Qt.NoFocus
                        implicitWidth: 40
                        implicitHeight: 40
                        padding: 0
                        onClicked: st.alternarOculta()
                        contentItem: Item {
                            LineIcon {
                                anchors.centerIn: parent
                                nome: st.oculta ? "olho" : "olhoRiscado"
                                tamanho: 20
                                cor: Style.textSecondary
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Style.iconGap
                    LineIcon {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                        nome: "servidor"
                        tamanho: 16
                        cor: Style.textMuted
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "O servidor é configurado automaticamente. Não precisas de escrever endereço nenhum."
                        color: Style.textMuted
                        font.pixelSize: Style.fontNote
                        wrapMode: Text.Wrap
                    }
                }

                Rectangle {
                    objectName: "caixaErro"
                    Layout.fillWidth: true
                    visible: st.erro !== ""
                    implicitHeight: linhaErro.implicitHeight + 24
                    radius: Style.radiusControl
                    color: Style.errorFill
                    border.width: 1
                    border.color: Style.errorBorder

                    RowLayout {
                        id: linhaErro
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        LineIcon {
                            Layout.alignment: Qt.AlignTop
                            nome: "erro"
                            tamanho: 18
                            cor: Style.error
                        }
                        Label {
                            objectName: "textoErro"
                            Layout.fillWidth: true
                            text: st.erro
                            color: Style.error
                            font.pixelSize: Style.fontBody
                            wrapMode: Text.Wrap
                        }
                    }
                }

                FilledButton {
                    objectName: "botaoEntrar"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: "Entrar"
                    ocupado: st.busy
                    onClicked: st._submit()
                }

                Label {
                    objectName: "textoSerial"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Este PC: " + st.serial
                    color: Style.textMuted
                    font.pixelSize: Style.fontNote
                }
            }
        }
    }

    Component.onCompleted: campoUtilizador.forceActiveFocus()
}
