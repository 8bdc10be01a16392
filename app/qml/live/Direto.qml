import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// "Direto": the live channels of a category or the favourites at the left, the stage with the
// selected channel's preview at the right. Built with the home screen; it restores the last
// channel and starts its preview as soon as the list arrives.
Item {
    id: section

    property alias screenState: st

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
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            Layout.topMargin: 22
            spacing: 12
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

            ListView {
                id: list
                objectName: "listaCanais"
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                visible: !st.aCarregar
                clip: true
                spacing: 8
                bottomMargin: 22
                boundsBehavior: Flickable.StopAtBounds
                model: st.list
                // The selected channel is always in sight (the remembered one may be far down).
                function showSelected() {
                    const i = st.list.lineOf(st.selectedId)
                    if (i >= 0) positionViewAtIndex(i, ListView.Contain)
                }
                Connections {
                    target: st
                    function onSelectedChanged() { Qt.callLater(list.showSelected) }
                }
                onCountChanged: Qt.callLater(list.showSelected)
                delegate: ChannelRow {
                    required channel
                    required property string channelId
                    required property int index
                    objectName: "linhaCanal"
                    width: list.width
                    selected: st.selectedId === channelId
                    onAction: st.select(index)
                    onPlay: st.select(index)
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
        objectName: "palcoDireto"
        anchors.left: column.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: st.hasSelected
        screenState: st
    }

    Component.onCompleted: st.launch()
}
