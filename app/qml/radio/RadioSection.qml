import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// "Rádio": the stations of the radio categories as a grid of tiles, loaded once with the home
// screen; the grid is built when the section is first shown. A tile plays its station in the
// full-page player.
FocusScope {
    id: section

    property alias screenState: st
    // Shown now (its view is built at once), and the view wanted ahead (see SectionView).
    property bool shown: true
    property bool ahead: false
    // Tiles in the grid, once it is built.
    property int tiles: 0

    RadioSectionState {
        id: st
        objectName: "radioState"
        navigator: Navigator
    }

    Row {
        id: heading
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 22
        anchors.topMargin: 22
        spacing: Style.spacingMedium
        LiteralLabel {
            text: "Rádio"
            color: Style.text
            font.pixelSize: Style.fontTitle
            font.weight: Font.ExtraBold
        }
        LiteralLabel {
            objectName: "contagemEstacoes"
            anchors.baseline: parent.children[0].baseline
            text: st.count
            color: Style.textSecondary
            font.pixelSize: Style.fontBody
        }
    }

    BusyIndicator {
        objectName: "aCarregarRadio"
        anchors.centerIn: parent
        visible: st.loading
        running: visible
        Material.accent: Fx.accent
    }
    LiteralText {
        objectName: "semEstacoes"
        anchors.centerIn: parent
        visible: !st.loading && view.status === Loader.Ready && section.tiles === 0
        text: "Não há estações de rádio neste serviço."
        color: Style.textSecondary
        font.pixelSize: Style.fontLarge
    }

    SectionView {
        id: view
        shown: section.shown
        ahead: section.ahead
        anchors.top: heading.bottom
        // The grid reaches ringRoom past the tiles at its left and top (its margins put them
        // back in place), so its clip leaves the keyboard ring whole; the space after each
        // tile holds the ring's other sides.
        readonly property int ringRoom: Style.ringRoom
        anchors.topMargin: 18 - ringRoom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 22 - ringRoom
        anchors.rightMargin: 8
        visible: !st.loading
        sourceComponent: GridView {
            id: grid
            objectName: "grelhaRadio"
            leftMargin: view.ringRoom
            topMargin: view.ringRoom
            // The keyboard's cursor moved near an edge keeps ringRoom to it, so its ring stays whole.
            highlightRangeMode: GridView.ApplyRange
            preferredHighlightBegin: view.ringRoom
            preferredHighlightEnd: height - view.ringRoom
            onCountChanged: section.tiles = count
            focus: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Columns at most 220 px wide, 14 px between tiles, each tile three times as wide as high.
            readonly property int columns: Math.max(1, Math.ceil((width - view.ringRoom - 14) / (220 + 14)))
            cellWidth: Math.floor((width - view.ringRoom - 14) / columns)
            cellHeight: Math.round((cellWidth - 14) / 3) + 14
            bottomMargin: 22
            model: st.stations
            ScrollBar.vertical: ScrollBar {}
            // Tab stops here; the arrows move through the stations, Enter plays one.
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: "Estações"
            // Reached with nothing under the cursor yet: the cursor starts on the first.
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
            delegate: Item {
                id: cell
                required property string name
                required property string iconName
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                RadioTile {
                    objectName: "estacao"
                    focus: cell.GridView.isCurrentItem
                    width: cell.width - 14
                    height: cell.height - 14
                    name: cell.name
                    icon: cell.iconName
                    onTriggered: st.play(cell.index)
                }
            }
        }
    }

    Component.onCompleted: st.launch()
}
