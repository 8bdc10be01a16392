import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// The channel-guide sheet the live stage's "Guia do canal" opens: it rises from the foot of the
// window to 82 % of its height and shows the guide the stage already holds, without replay.
// The close button, Esc or a click outside closes it.
Drawer {
    id: sheet
    objectName: "folhaGuia"

    required property ChannelGuideState sheetState

    parent: Overlay.overlay
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.82 : 0
    modal: true
    interactive: opened
    dragMargin: 0
    // The keyboard goes into the sheet: ↑/↓ through the programmes, Tab to the close button,
    // Esc closes it.
    focus: true
    onOpened: list.forceActiveFocus()
    // A screen reader names the sheet after the channel. Qt 6.4 lets no Accessible be attached
    // to a popup itself: the name goes to the item that holds its content.
    onAboutToShow: sheet.contentItem.parent.Accessible.name = "Guia do canal " + sheet.sheetState.channelName

    Connections {
        target: sheet.sheetState
        function onOpened() { sheet.open() }
    }

    background: Rectangle {
        color: Style.sheet
        radius: Style.radiusDialog
        // Square at the foot: only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: Style.spacingComfortable

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.spacingMedium
            ChLogo {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 34
                url: sheet.sheetState.channelIcon
            }
            LiteralText {
                objectName: "nomeCanalFolha"
                Layout.fillWidth: true
                text: sheet.sheetState.channelName
                color: Style.text
                font.pixelSize: Style.fontBar
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "fecharFolha"
                implicitWidth: Style.iconButtonSheet
                implicitHeight: Style.iconButtonSheet
                iconName: "close"
                iconSize: 20
                iconColor: Style.textSecondary
                hint: "Fechar"
                onTriggered: sheet.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Style.hairline
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            LiteralText {
                objectName: "semGuiaFolha"
                anchors.centerIn: parent
                visible: list.count === 0
                text: "Sem guia para este canal"
                color: Style.textDetail
                font.pixelSize: Style.fontLarge
            }
            ProgrammeList {
                id: list
                objectName: "programasFolha"
                anchors.fill: parent
                anchors.margins: -ringRoom
                model: sheet.sheetState.rows
            }
        }
    }
}
