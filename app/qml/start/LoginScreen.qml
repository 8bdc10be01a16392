import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Teluma

// Signs this PC in with the account's user name and password. The panel's address is never
// asked for; the screen says so and shows the serial the operator knows the PC by.
Item {
    id: screenRoot
    objectName: "loginScreen"

    LoginState {
        id: st
        navigator: Navigator
    }

    Rectangle {
        anchors.fill: parent
        color: Fx.background
    }

    // A faint glow of the accent from the upper left.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: 0
                centerY: 0
                centerRadius: Math.max(screenRoot.width, screenRoot.height) * 0.75
                focalX: 0
                focalY: 0
                GradientStop { position: 0; color: Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, 0.10) }
                GradientStop { position: 1; color: Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, 0) }
            }
            startX: 0
            startY: 0
            PathLine { x: screenRoot.width; y: 0 }
            PathLine { x: screenRoot.width; y: screenRoot.height }
            PathLine { x: 0; y: screenRoot.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            objectName: "cartao"
            width: Math.min(420, scroller.width - 48)
            height: column.implicitHeight + 2 * 30
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - height) / 2)
            radius: 18
            color: Fx.surface
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)

            ColumnLayout {
                id: column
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
                    color: "#C5C5C5"
                    font.pixelSize: 15
                }

                InputField {
                    id: userField
                    objectName: "campoUtilizador"
                    Layout.fillWidth: true
                    iconName: "pessoa"
                    label: "Utilizador"
                    onTextChanged: st.user = text
                    onSubmit: st._submit()
                    KeyNavigation.tab: passwordField
                }
                InputField {
                    id: passwordField
                    objectName: "campoPassword"
                    Layout.fillWidth: true
                    iconName: "cadeado"
                    label: "Password"
                    obscure: st.hidden
                    onTextChanged: st.password = text
                    onSubmit: st._submit()
                    suffix: ToolButton {
                        objectName: "botaoOlho"
                        focusPolicy: Qt.NoFocus
                        implicitWidth: 40
                        implicitHeight: 40
                        padding: 0
                        onClicked: st.toggleHidden()
                        contentItem: Item {
                            LineIcon {
                                anchors.centerIn: parent
                                nome: st.hidden ? "olho" : "olhoRiscado"
                                tamanho: 20
                                cor: "#9E9E9E"
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    LineIcon {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                        nome: "servidor"
                        tamanho: 16
                        cor: "#8A8A8A"
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "O servidor é configurado automaticamente. Não precisas de escrever endereço nenhum."
                        color: "#8A8A8A"
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                    }
                }

                Rectangle {
                    objectName: "caixaErro"
                    Layout.fillWidth: true
                    visible: st.erro !== ""
                    implicitHeight: errorLine.implicitHeight + 24
                    radius: 10
                    color: Qt.rgba(1, 0x5B / 255, 0x6E / 255, 0.10)
                    border.width: 1
                    border.color: Qt.rgba(1, 0x5B / 255, 0x6E / 255, 0.25)

                    RowLayout {
                        id: errorLine
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        LineIcon {
                            Layout.alignment: Qt.AlignTop
                            nome: "erro"
                            tamanho: 18
                            cor: "#FF5B6E"
                        }
                        Label {
                            objectName: "textoErro"
                            Layout.fillWidth: true
                            text: st.erro
                            color: "#FF5B6E"
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                        }
                    }
                }

                FilledButton {
                    objectName: "botaoEntrar"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: "Entrar"
                    busy: st.busy
                    onClicked: st._submit()
                }

                Label {
                    objectName: "textoSerial"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Este PC: " + st.serial
                    color: "#8A8A8A"
                    font.pixelSize: 13
                }
            }
        }
    }

    Component.onCompleted: userField.forceActiveFocus()
}
