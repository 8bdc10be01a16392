import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// The bell in the top bar: its badge counts the additions not yet seen; a click shows them in
// a sheet from the bottom of the window (and counts them as seen). A poster opens its details.
// Tab reaches it like the other round buttons; Space or Enter opens the sheet.
Pressable {
    id: bell
    objectName: "sino"

    Accessible.name: count > 0 ? "Novidades: " + count + " por ver" : "Novidades"
    radius: width / 2
    onTriggered: openSheet()

    readonly property int count: ContentNotifications.count
    // What the sheet shows: the items as they were when it was opened.
    property var shown: []

    implicitWidth: 38
    implicitHeight: 38

    function openSheet() {
        shown = ContentNotifications.items()
        ContentNotifications.markSeen()
        sheet.open()
    }

    Component.onCompleted: if (!ContentNotifications.loaded) ContentNotifications.refresh()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.containsMouse ? Style.fillSoft : Style.clear
        Behavior on color { ColorAnimation { duration: Style.fade } }
    }
    LineIcon {
        anchors.centerIn: parent
        name: "bell"
        size: 22
        filled: bell.count > 0
        color: bell.count > 0 ? Style.text : Style.textSecondary
    }
    Rectangle {
        objectName: "sinoContador"
        visible: bell.count > 0
        anchors { right: parent.right; top: parent.top; rightMargin: 1; topMargin: 2 }
        height: 18
        width: Math.max(18, badgeText.implicitWidth + 8)
        radius: height / 2
        color: Style.live
        border.width: 1.5
        border.color: Style.background
        LiteralText {
            id: badgeText
            objectName: "sinoNumero"
            anchors.centerIn: parent
            text: bell.count >= 100 ? "99" : String(bell.count)
            color: Style.text
            font.pixelSize: Style.fontCaption
            font.bold: true
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: bell.triggered()
    }

    Drawer {
        id: sheet
        objectName: "folhaNovidades"
        edge: Qt.BottomEdge
        width: bell.Window.width
        height: bell.Window.height * 0.85
        // Never opened by a drag from the window's edge; once open, Esc closes it (Qt Quick
        // Controls take Esc only in an interactive drawer).
        interactive: opened
        dragMargin: 0
        // The keyboard goes into the sheet (its posters, or the close button), and Esc closes it.
        focus: true
        onOpened: (bell.shown.length > 0 ? grid : closeSheet).forceActiveFocus()
        // What a screen reader calls the sheet. Qt 6.4 lets no Accessible be attached to a popup
        // itself: the name goes to the item that holds its content.
        Component.onCompleted: sheet.contentItem.parent.Accessible.name = "Novidades"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        background: Rectangle {
            color: Style.surfaceDialog
            radius: Style.radiusDialog
            // Square lower corners: only the top of the sheet is rounded.
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.radius
                color: parent.color
            }
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: Style.spacingComfortable

            RowLayout {
                Layout.fillWidth: true
                spacing: Style.spacingRow
                LineIcon { name: "bell"; size: 22; filled: true; color: Fx.accent }
                LiteralText {
                    text: "Novidades"
                    color: Style.text
                    font.pixelSize: Style.fontHeading
                    font.bold: true
                }
                LiteralText {
                    objectName: "novidadesContagem"
                    Layout.alignment: Qt.AlignBaseline
                    text: bell.shown.length + " novos"
                    color: Style.textSecondary
                    font.pixelSize: Style.fontBody
                }
                Item { Layout.fillWidth: true }
                IconButton {
                    id: closeSheet
                    objectName: "fecharNovidades"
                    implicitWidth: Style.iconButtonSheet
                    implicitHeight: Style.iconButtonSheet
                    iconName: "close"
                    iconSize: 18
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
                    objectName: "semNovidades"
                    anchors.centerIn: parent
                    visible: bell.shown.length === 0
                    text: "Sem novidades por agora."
                    color: Style.textSecondary
                    font.pixelSize: Style.fontLarge
                }
                GridView {
                    id: grid
                    objectName: "grelhaNovidades"
                    // The view reaches ringRoom past the posters at its left and top (its margins
                    // put them back in place; the space after each poster holds the ring's other
                    // sides), so its clip leaves the keyboard ring whole, and keeps that room when
                    // the cursor scrolls it.
                    readonly property int ringRoom: Style.ringRoom
                    anchors.fill: parent
                    anchors.leftMargin: -ringRoom
                    anchors.topMargin: -ringRoom
                    leftMargin: ringRoom
                    topMargin: ringRoom
                    highlightRangeMode: GridView.ApplyRange
                    preferredHighlightBegin: ringRoom
                    preferredHighlightEnd: height - ringRoom
                    visible: bell.shown.length > 0
                    clip: true
                    // Posters at most 150 px wide, 14 px apart, filling the width.
                    readonly property int columns: Math.max(1, Math.ceil((width - ringRoom) / (150 + 14)))
                    readonly property real cell: Math.floor((width - ringRoom) / columns) - 14
                    cellWidth: Math.floor((width - ringRoom) / columns)
                    cellHeight: cell / 0.58 + 14
                    model: bell.shown
                    ScrollBar.vertical: ScrollBar {}
                    activeFocusOnTab: true
                    Accessible.role: Accessible.List
                    Accessible.name: "Novidades"
                    // Reached with nothing under the cursor yet: the cursor starts on the first.
                    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                    delegate: Item {
                        id: slot
                        required property var modelData
                        width: grid.cellWidth
                        height: grid.cellHeight
                        Poster {
                            objectName: "posterNovidade"
                            focus: slot.GridView.isCurrentItem
                            width: grid.cell
                            height: grid.cell / 0.58
                            name: modelData.name || ""
                            icon: modelData.icon || ""
                            onTriggered: {
                                sheet.close()
                                Navigator.push("DetailScreen", { "item": modelData })
                            }
                        }
                    }
                }
            }
        }
    }
}
