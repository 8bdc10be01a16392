import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// A notice in place of a list: an icon, a title, a line of text and, when `botao` is set, a
// button that tries again.
Item {
    id: notice

    property string iconName
    property string titulo
    property string text
    property string button

    signal triggered

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(460, notice.width - 48)
        spacing: Style.spacingRow

        LineIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            name: notice.iconName
            size: 56
            color: Style.iconNotice
        }
        LiteralLabel {
            objectName: "tituloAviso"
            Layout.fillWidth: true
            text: notice.titulo
            color: Style.text
            font.pixelSize: Style.fontNotice
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        LiteralLabel {
            objectName: "textoAviso"
            Layout.fillWidth: true
            text: notice.text
            color: Style.textSecondary
            font.pixelSize: Style.fontBody
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            id: button
            objectName: "botaoAviso"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            visible: notice.button !== ""
            text: notice.button
            implicitHeight: 42
            topInset: 0
            bottomInset: 0
            leftPadding: 18
            rightPadding: 20
            focusPolicy: Qt.TabFocus
            Keys.onReturnPressed: button.clicked()
            Keys.onEnterPressed: button.clicked()
            onClicked: notice.triggered()
            FocusRing { controlRadius: Style.radiusControl }
            contentItem: Row {
                spacing: Style.iconGap
                LineIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "refresh"
                    size: 18
                    color: Fx.accent
                }
                LiteralText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.text
                    Accessible.ignored: true // the control's own name says it
                    color: Fx.accent
                    font.pixelSize: Style.fontBody
                    font.bold: true
                }
            }
            background: Rectangle {
                radius: Style.radiusControl
                color: button.pressed ? Style.tint(0.24) : button.hovered ? Style.tint(0.18) : Style.tint(0.12)
                border.width: 1
                border.color: Style.tint(0.40)
                Behavior on color { ColorAnimation { duration: Style.fade } }
            }
        }
    }
}
