import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// A modal dialog with a title (optionally after an icon), a message or content of its own, and
// two answers: a grey one that dismisses and a filled one that confirms. Texts from outside
// (notes, names) are shown as plain text.
Dialog {
    id: dialog

    property string titleText
    property string message
    property string icon: ""
    property color iconColor: Fx.accent
    property string dismissText: "Cancelar"
    property string confirmText
    property color confirmFill: Fx.accent
    property color confirmInk: Fx.onAccent
    // Extra content between the message and the buttons.
    default property alias content: extra.data

    signal confirmed()
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, (parent ? parent.width : 480) - 48)
    modal: true
    // The keyboard comes with it: Tab goes between its two answers, Esc dismisses it.
    focus: true
    // Never drawn (there is no header): a screen reader names the dialog after it.
    title: titleText
    closePolicy: Popup.CloseOnEscape
    padding: 28
    topPadding: 26

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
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

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.spacingRow
            LineIcon {
                visible: dialog.icon !== ""
                name: dialog.icon
                size: 24
                color: dialog.iconColor
            }
            LiteralLabel {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                text: dialog.titleText
                color: Style.text
                font.pixelSize: Style.fontHeading
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        LiteralLabel {
            objectName: "dialogMessage"
            Layout.fillWidth: true
            visible: dialog.message !== ""
            text: dialog.message
            color: Style.textDialog
            font.pixelSize: Style.fontLarge
            lineHeight: 1.2
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            id: extra
            Layout.fillWidth: true
            spacing: Style.spacingCompact
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: Style.spacingRow

            Item { Layout.fillWidth: true }

            Button {
                id: dismiss
                objectName: "dialogDismiss"
                text: dialog.dismissText
                flat: true
                implicitHeight: 44
                topInset: 0
                bottomInset: 0
                leftPadding: 20
                rightPadding: 20
                focusPolicy: Qt.TabFocus
                Keys.onReturnPressed: dismiss.clicked()
                Keys.onEnterPressed: dismiss.clicked()
                onClicked: {
                    dialog.close()
                    dialog.dismissed()
                }
                FocusRing { controlRadius: Style.radiusControl }
                contentItem: LiteralText {
                    text: dismiss.text
                    Accessible.ignored: true // the control's own name says it
                    color: Style.textSecondary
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
                objectName: "dialogConfirm"
                text: dialog.confirmText
                implicitHeight: 44
                fill: dialog.confirmFill
                ink: dialog.confirmInk
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
