import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// "Direto": the live channels of a category or the favourites at the left, the stage with the
// selected channel's preview at the right. Built with the home screen; it restores the last
// channel and starts its preview as soon as the list arrives.
//
// Keyboard: the channel list holds the focus; ↑/↓ move through it and Enter plays the channel
// under the cursor; the player's keys (Space, M, F…) reach the stage's player from anywhere in
// the section that does not use them itself.
FocusScope {
    id: section

    property alias screenState: st
    // The stage's preview plays and has shown its picture.
    readonly property bool previewPictured: stage.pictured

    Keys.onPressed: (e) => { e.accepted = list.cursorKey(e.key) || stage.playerKey(e.key) }

    DiretoState {
        id: st
        objectName: "diretoState"
    }

    // ---- List column ----
    ColumnLayout {
        id: column
        objectName: "colunaCanais"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 410
        spacing: Style.spacingComfortable

        // While the stage previews, the heading and the chips are textures of their own, like
        // the rows below: not drawn again with every picture.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 22
            spacing: Style.spacingMedium
            layer.enabled: stage.pictured
            LiteralLabel {
                text: "Direto"
                color: Style.text
                font.pixelSize: Style.fontTitle
                font.weight: Font.ExtraBold
            }
            LiteralLabel {
                objectName: "contagemCanais"
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 5
                text: st.count
                color: Style.textSecondary
                font.pixelSize: Style.fontBody
            }
            Item { Layout.fillWidth: true }
        }

        ChipsRow {
            objectName: "chipsDireto"
            layered: stage.pictured
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            side: 22

            Chip {
                objectName: "chipFavoritos"
                label: "★ Favoritos"
                selected: st.favoritesMode
                onTriggered: st.chooseFavorites()
            }
            Repeater {
                model: st.categories
                Chip {
                    required property var modelData
                    required property int index
                    objectName: "chipCategoria" + index
                    label: modelData.name
                    selected: !st.favoritesMode && st.category === modelData.id
                    onTriggered: st.chooseCategory(modelData.id)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "aCarregarCanais"
                anchors.centerIn: parent
                visible: st.aCarregar
                running: visible
            }

            CursorList {
                id: list
                objectName: "listaCanais"
                focus: true
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: "Canais"
                // The keyboard cursor: starts on the selected channel, moved by the arrows.
                // The arrows and Enter, from wherever in the section the focus is.
                function cursorKey(key) {
                    if (key === Qt.Key_Up || key === Qt.Key_Down) {
                        // A list just filled has no cursor yet: it starts on the selected channel.
                        if (currentIndex < 0) currentIndex = st.list.lineOf(st.selectedId)
                        const next = currentIndex + (key === Qt.Key_Up ? -1 : 1)
                        if (next >= 0 && next < count) {
                            currentIndex = next
                            inSight(next)
                        }
                        if (!activeFocus) forceActiveFocus()
                        return true
                    }
                    if ((key === Qt.Key_Return || key === Qt.Key_Enter) && activeFocus && currentIndex >= 0) {
                        st.select(currentIndex)
                        return true
                    }
                    return false
                }
                // Reaching ringRoom past the rows, the keyboard ring's room (see CursorList).
                anchors.fill: parent
                anchors.leftMargin: 22 - list.ringRoom
                anchors.rightMargin: 22 - list.ringRoom
                anchors.topMargin: -list.ringRoom
                visible: !st.aCarregar
                spacing: Style.spacingCompact
                bottomMargin: 22
                boundsBehavior: Flickable.StopAtBounds
                model: st.list
                // The selected channel is always in sight (the remembered one may be far down).
                function showSelected() {
                    const i = st.list.lineOf(st.selectedId)
                    if (i >= 0) {
                        currentIndex = i
                        inSight(i)
                    }
                }
                Connections {
                    target: st
                    // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
                    function onSelectedChanged() { Qt.callLater(list.showSelected) } // qmllint disable
                }
                // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
                onCountChanged: Qt.callLater(list.showSelected) // qmllint disable
                delegate: ChannelRow {
                    required channel
                    required property string channelId
                    required property int index
                    objectName: "linhaCanal"
                    // The row under the cursor holds the focus, so a screen reader says it.
                    focus: ListView.isCurrentItem
                    width: list.width - 2 * list.ringRoom
                    selected: st.selectedId === channelId
                    // While the stage previews, every row is drawn once into a texture of its
                    // own and redrawn only when it changes: the preview redraws the window at the
                    // video's rate, and without a graphics card each of those frames drew every
                    // row again (a third of the render thread's time). The selected row's live
                    // dot stays out of the texture and steps with the preview's pictures
                    // (VideoBeat), in frames that are drawn anyway. While nothing plays, nothing
                    // is a texture: a texture's update takes a frame of its own.
                    layered: st.hasPalco
                    keyboardCursor: ListView.isCurrentItem && list.activeFocus
                    // A click moves the keyboard there too: the arrows go on from this row and
                    // the player's keys reach the preview it starts.
                    onAction: { list.forceActiveFocus(); st.select(index) }
                    onPlay: { list.forceActiveFocus(); st.select(index) }
                }
            }
        }
    }

    Rectangle {
        anchors.left: column.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Style.hairline
    }

    // ---- Stage ----
    Stage {
        id: stage
        objectName: "palcoDireto"
        anchors.left: column.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: st.hasSelected
        screenState: st
    }
}
