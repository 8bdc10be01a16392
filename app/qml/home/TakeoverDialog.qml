import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// The account is in use on another device: take the session over here or close the
// application. It only closes through one of its two answers.
Dialog {
    id: dialog
    objectName: "dialogoTomada"

    required property HomeScreenState screenState

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(500, (parent ? parent.width : 500) - 48)
    modal: true
    // The keyboard comes with it: Tab goes between its two answers.
    focus: true
    // Never drawn (there is no header): a screen reader names the dialog after it.
    title: "O serviço está ligado noutro equipamento"
    closePolicy: Popup.NoAutoClose
    padding: 28
    topPadding: 26

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.87)
    }

    background: Rectangle {
        radius: Style.radiusDialog
        color: Style.surfaceDialog
        border.width: 1
        border.color: Style.hairline
    }

    header: null

    contentItem: ColumnLayout {
        spacing: Style.spacingComfortable

        LiteralLabel {
            objectName: "tituloTomada"
            Layout.fillWidth: true
            text: dialog.title
            color: Style.text
            font.pixelSize: Style.fontHeading
            font.bold: true
            wrapMode: Text.Wrap
        }
        LiteralLabel {
            objectName: "textoTomada"
            Layout.fillWidth: true
            text: "Esta conta só pode estar a ser usada num sítio de cada vez.\n\nFecha a aplicação no outro equipamento para continuares aqui, ou escolhe \"Usar aqui\" para passar a sessão para este computador."
            color: Style.textDialog
            font.pixelSize: Style.fontLarge
            lineHeight: 1.2
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: Style.spacingRow

            Item { Layout.fillWidth: true }

            Button {
                id: dismiss
                objectName: "botaoFechar"
                text: "Fechar"
                flat: true
                implicitHeight: 44
                topInset: 0
                bottomInset: 0
                leftPadding: 20
                rightPadding: 20
                focusPolicy: Qt.TabFocus
                Keys.onReturnPressed: dismiss.clicked()
                Keys.onEnterPressed: dismiss.clicked()
                onClicked: dialog.screenState.answerTakeover(false)
                FocusRing { controlRadius: Style.radiusControl }
                contentItem: LiteralText {
                    text: dismiss.text
                    Accessible.ignored: true // the control's own name says it
                    color: Style.text
                    font.pixelSize: Style.fontLarge
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: Style.radiusControl
                    color: dismiss.pressed ? Style.fillStrong : dismiss.hovered ? Style.fillSoft : Style.clear
                    Behavior on color { ColorAnimation { duration: Style.fade } }
                }
            }
            FilledButton {
                objectName: "botaoUsarAqui"
                text: "Usar aqui"
                implicitHeight: 44
                onClicked: dialog.screenState.answerTakeover(true)
            }
        }
    }

    Connections {
        target: dialog.screenState
        function onDialogOpenChanged() {
            if (dialog.screenState.dialogOpen)
                dialog.open()
            else
                dialog.close()
        }
    }
}
