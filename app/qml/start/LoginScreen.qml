import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Teluma

// Signs this PC in with the account's user name and password. The panel's address is never
// asked for; the screen says so and shows the serial the operator knows the PC by. A focus
// scope: the page stack gives the page the focus, which goes on to the user field.
FocusScope {
    id: screenRoot
    objectName: "loginScreen"

    LoginState {
        id: st
        navigator: Navigator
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
                centerRadius: Math.max(screenRoot.width, screenRoot.height) * 0.75
                focalX: 0
                focalY: 0
                GradientStop { position: 0; color: Style.tint(0.10) }
                GradientStop { position: 1; color: Style.tint(0) }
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
            radius: Style.radiusDialog
            color: Style.surface
            border.width: 1
            border.color: Style.hairline

            ColumnLayout {
                id: column
                anchors.fill: parent
                anchors.margins: 30
                spacing: Style.spacingComfortable

                BrandTitulo {
                    Layout.alignment: Qt.AlignHCenter
                    tamanho: 34
                }
                LiteralLabel {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 10
                    text: "Entra com a tua conta"
                    color: Style.textSubtitle
                    font.pixelSize: Style.fontLarge
                }

                InputField {
                    id: userField
                    objectName: "campoUtilizador"
                    Layout.fillWidth: true
                    focus: true
                    iconName: "person"
                    label: "Utilizador"
                    onTextChanged: st.user = text
                    onSubmit: st.submit()
                    KeyNavigation.tab: passwordField
                }
                InputField {
                    id: passwordField
                    objectName: "campoPassword"
                    Layout.fillWidth: true
                    iconName: "lock"
                    label: "Password"
                    obscure: st.hidden
                    onTextChanged: st.password = text
                    onSubmit: st.submit()
                    suffix: ToolButton {
                        id: eye
                        objectName: "botaoOlho"
                        // Tab reaches it after the password; a click leaves the focus in the field.
                        focusPolicy: Qt.TabFocus
                        Accessible.name: st.hidden ? "Mostrar password" : "Esconder password"
                        Keys.onReturnPressed: eye.clicked()
                        Keys.onEnterPressed: eye.clicked()
                        implicitWidth: 40
                        implicitHeight: 40
                        padding: 0
                        onClicked: st.toggleHidden()
                        FocusRing { controlRadius: eye.width / 2 }
                        contentItem: Item {
                            LineIcon {
                                anchors.centerIn: parent
                                name: st.hidden ? "eye" : "eyeOff"
                                size: 20
                                color: Style.textSecondary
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
                        name: "server"
                        size: 16
                        color: Style.textMuted
                    }
                    LiteralLabel {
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
                    implicitHeight: errorLine.implicitHeight + 24
                    radius: Style.radiusControl
                    color: Style.errorFill
                    border.width: 1
                    border.color: Style.errorBorder

                    RowLayout {
                        id: errorLine
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: Style.spacingRow
                        LineIcon {
                            Layout.alignment: Qt.AlignTop
                            name: "error"
                            size: 18
                            color: Style.error
                        }
                        LiteralLabel {
                            objectName: "textoErro"
                            Layout.fillWidth: true
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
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
                    busy: st.busy
                    onClicked: st.submit()
                }

                LiteralLabel {
                    objectName: "textoSerial"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Este PC: " + st.serial
                    color: Style.textMuted
                    font.pixelSize: Style.fontNote
                }
            }
        }
    }

    Component.onCompleted: userField.forceActiveFocus()
}
