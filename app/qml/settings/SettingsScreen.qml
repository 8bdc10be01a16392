import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// "Definições", pushed over the home screen from the rail: what identifies this PC, the manual
// update, the VPN switch and the logout. The page's state does the work; messages come out of
// it one at a time into the message bar at the bottom.
FocusScope {
    id: page
    objectName: "settingsScreen"

    readonly property alias screenState: st

    SettingsScreenState {
        id: st
        objectName: "settingsState"
        navigator: Navigator
        onMessage: (text) => snack.show(text)
        onUpdateOffered: (version, notes, url) => {
            // An earlier check's message ("Já tens a versão mais recente.") must not stand
            // under an offer.
            snack.visible = false
            updateDialog.url = url
            updateDialog.titleText = "Atualização " + version
            updateDialog.message = st.notesText(notes)
            updateDialog.open()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Style.background
    }

    // ---- Top bar ----
    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 60
        z: 1

        IconButton {
            id: back
            objectName: "settingsBack"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            iconName: "back"
            hint: "Voltar"
            onTriggered: Navigator.pop()
        }
        LiteralText {
            anchors { left: back.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: "Definições"
            color: Style.text
            font.pixelSize: Style.fontHeading
            font.bold: true
        }
    }

    // ---- Cards ----
    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: cards.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: cards
            width: Math.min(640, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 12
            spacing: Style.spacingMedium

            SettingsCard {
                objectName: "cardAparelho"
                Layout.fillWidth: true
                title: "ESTE APARELHO"
                SettingsRow {
                    objectName: "linhaSerie"
                    label: "Número de série"
                    value: st.serie
                    copyable: true
                    onCopyRequested: st.copySerial()
                }
                SettingsRow { objectName: "linhaConta"; label: "Conta"; value: st.conta }
                SettingsRow { objectName: "linhaVersao"; label: "Versão da app"; value: st.versao }
                SettingsRow { objectName: "linhaSistema"; label: "Sistema"; value: "Windows" }
                SettingsRow {
                    objectName: "linhaApoio"
                    visible: st.suporte !== ""
                    label: "Apoio"
                    value: st.suporte
                    copyable: true
                    onCopyRequested: st.copySupport()
                }
            }

            SettingsCard {
                objectName: "cardAtualizacoes"
                Layout.fillWidth: true
                title: "ATUALIZAÇÕES"
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Style.spacingComfortable
                    LiteralText {
                        Layout.fillWidth: true
                        text: "A app procura atualizações no arranque. Podes verificar agora."
                        color: Style.textDialog
                        font.pixelSize: Style.fontBody
                        wrapMode: Text.Wrap
                    }
                    FilledButton {
                        id: checkButton
                        objectName: "botaoProcurar"
                        text: "Procurar"
                        implicitHeight: 40
                        leftPadding: 16
                        rightPadding: 18
                        enabled: !st.aProcurar && !st.downloading
                        onClicked: st.check()
                        contentItem: Row {
                            spacing: Style.iconGap
                            Item {
                                width: 18; height: 18
                                anchors.verticalCenter: parent.verticalCenter
                                LineIcon {
                                    visible: !st.aProcurar
                                    name: "refresh"
                                    size: 18
                                    color: Fx.onAccent
                                }
                                BusyIndicator {
                                    objectName: "spinnerProcurar"
                                    anchors.fill: parent
                                    padding: 0
                                    visible: st.aProcurar
                                    running: st.aProcurar
                                    Material.accent: Fx.onAccent
                                }
                            }
                            LiteralText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: checkButton.text
                                color: Fx.onAccent
                                font.pixelSize: Style.fontBody
                                font.bold: true
                            }
                        }
                    }
                }
                ProgressBar {
                    objectName: "progressoAtualizacao"
                    Layout.fillWidth: true
                    visible: st.downloading
                    indeterminate: st.progress < 0
                    value: Math.max(0, st.progress)
                    Material.accent: Fx.accent
                }
            }

            SettingsCard {
                objectName: "cardVpn"
                Layout.fillWidth: true
                title: "PROTEÇÃO VPN"
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Style.spacingComfortable
                    LineIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "shield"
                        size: 26
                        filled: st.vpnAtivo && st.ligada
                        color: st.vpnAtivo && st.ligada ? Fx.accent : Style.textSecondary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Style.spacingTiny
                        LiteralText {
                            objectName: "tituloVpn"
                            visible: st.vpnAtivo
                            text: st.vpnTitle
                            color: st.ligada ? Fx.accent : Style.textSecondary
                            font.pixelSize: Style.fontLarge
                            font.bold: true
                        }
                        LiteralText {
                            objectName: "textoVpn"
                            Layout.fillWidth: true
                            text: st.vpnText
                            color: Style.textDialog
                            font.pixelSize: Style.fontBody
                            wrapMode: Text.Wrap
                        }
                    }
                    Item {
                        visible: st.vpnAtivo
                        Layout.preferredWidth: vpnSwitch.implicitWidth
                        Layout.preferredHeight: vpnSwitch.implicitHeight
                        Switch {
                            id: vpnSwitch
                            objectName: "interruptorVpn"
                            visible: !st.ocupada
                            checked: st.ligada
                            Material.accent: Fx.accent
                            focusPolicy: Qt.TabFocus
                            Accessible.name: "VPN"
                            onToggled: st.toggleVpn(checked)
                        }
                        BusyIndicator {
                            objectName: "spinnerVpn"
                            anchors.centerIn: parent
                            width: 26; height: 26
                            padding: 0
                            visible: st.ocupada
                            running: st.ocupada
                            Material.accent: Fx.accent
                        }
                    }
                }
            }

            SettingsCard {
                objectName: "cardConta"
                Layout.fillWidth: true
                title: "CONTA"
                LiteralText {
                    Layout.fillWidth: true
                    text: "Termina a sessão para entrar com outra conta neste PC."
                    color: Style.textDialog
                    font.pixelSize: Style.fontBody
                    wrapMode: Text.Wrap
                }
                Button {
                    id: logoutButton
                    objectName: "botaoTerminarSessao"
                    text: "Terminar sessão"
                    implicitHeight: 42
                    topInset: 0
                    bottomInset: 0
                    leftPadding: 16
                    rightPadding: 18
                    focusPolicy: Qt.TabFocus
                    Keys.onReturnPressed: logoutButton.clicked()
                    Keys.onEnterPressed: logoutButton.clicked()
                    Accessible.name: text
                    onClicked: logoutDialog.open()
                    FocusRing { controlRadius: Style.radiusControl }
                    contentItem: Row {
                        spacing: Style.iconGap
                        LineIcon { anchors.verticalCenter: parent.verticalCenter; name: "logout"; size: 18; color: Style.live }
                        LiteralText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: logoutButton.text
                            Accessible.ignored: true // the control's own name says it
                            color: Style.live
                            font.pixelSize: Style.fontBody
                            font.bold: true
                        }
                    }
                    background: Rectangle {
                        radius: Style.radiusControl
                        color: logoutButton.pressed ? Style.errorBorder : logoutButton.hovered ? Style.errorFill : Style.clear
                        border.width: 1
                        border.color: Style.errorBorder
                    }
                }
            }
        }
    }

    // ---- Dialogs ----
    ChoiceDialog {
        id: updateDialog
        objectName: "dialogoAtualizacao"
        property string url
        dismissText: "Mais tarde"
        confirmText: "Atualizar agora"
        onConfirmed: st.download(url)
    }

    ChoiceDialog {
        id: logoutDialog
        objectName: "dialogoTerminarSessao"
        titleText: "Terminar sessão"
        message: "Vais voltar ao ecrã de entrada para pôr outra conta. Queres continuar?"
        dismissText: "Cancelar"
        confirmText: "Terminar sessão"
        confirmFill: Style.live
        confirmInk: Style.text
        onConfirmed: st.logout()
    }

    // ---- Message bar ----
    Rectangle {
        id: snack
        objectName: "barraMensagem"
        property string text
        function show(t) {
            // A new message replaces the one on display.
            text = t
            visible = true
            hide.restart()
        }
        visible: false
        z: 2
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        width: Math.min(page.width - 48, snackText.implicitWidth + 40)
        height: snackText.implicitHeight + 26
        radius: Style.radiusControl
        color: Style.surfaceDialog
        border.width: 1
        border.color: Style.hairline
        LiteralText {
            id: snackText
            objectName: "textoMensagem"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, page.width - 88)
            text: snack.text
            color: Style.text
            font.pixelSize: Style.fontBody
            wrapMode: Text.Wrap
        }
        Timer {
            id: hide
            interval: 4000
            onTriggered: snack.visible = false
        }
    }
}
