import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// "Filmes" or "Séries": the catalogue of one kind as a grid of posters, narrowed by category
// chip, sorted, filtered by name. Its state is made with the home screen, so the catalogue
// loads at once; its view is built when the section is first shown (`shown`) and kept while
// hidden, so coming back (from another section or a detail page) finds the same category,
// sort, filter and place. Built hidden, the view took its share of the home screen's build on
// the way to the stage's first picture, and built and asked for a screen of posters nobody saw.
Item {
    id: section

    property string kind: "movie"
    property string heading: "Filmes"
    property alias screenState: st
    // Shown now (its view is built at once), and the view wanted ahead (see SectionView).
    property bool shown: true
    property bool ahead: false

    PosterSectionState {
        id: st
        objectName: "posterState"
        kind: section.kind
        navigator: Navigator
    }

    SectionView {
        id: view
        shown: section.shown
        ahead: section.ahead
        anchors.fill: parent
        sourceComponent: page
    }

    Component {
        id: page

        ColumnLayout {
            spacing: Style.spacingComfortable

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 26
                Layout.rightMargin: 26
                Layout.topMargin: 22
                spacing: Style.spacingMedium

                LiteralLabel {
                    text: section.heading
                    color: Style.text
                    font.pixelSize: Style.fontTitle
                    font.weight: Font.ExtraBold
                }
                Item { Layout.fillWidth: true }

                Pressable {
                    id: sortButton
                    objectName: "sortButton"
                    Accessible.name: "Ordenar: " + st.sortLabel
                    Accessible.role: Accessible.ButtonMenu
                    onTriggered: sortMenu.open()
                    Layout.preferredHeight: 38
                    Layout.preferredWidth: sortRow.implicitWidth + 24
                    radius: Style.radiusButton
                    color: sortArea.containsMouse ? Style.fillSoft : Style.fillFaint
                    border.width: 1
                    border.color: Style.borderSoft
                    Behavior on color { ColorAnimation { duration: Style.fade } }

                    Row {
                        id: sortRow
                        anchors.centerIn: parent
                        spacing: Style.iconGap
                        LineIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "sort"
                            size: 18
                            color: Style.textSecondary
                        }
                        LiteralText {
                            objectName: "sortLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: st.sortLabel
                            color: Style.text
                            font.pixelSize: Style.fontBody
                            font.weight: Font.DemiBold
                        }
                    }
                    MouseArea {
                        id: sortArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: sortButton.triggered()
                    }
                    ToolTip.visible: sortArea.containsMouse && !sortMenu.visible
                    ToolTip.delay: 500
                    ToolTip.text: "Ordenar"

                    Menu {
                        id: sortMenu
                        objectName: "sortMenu"
                        y: sortButton.height + 4
                        Repeater {
                            model: [
                                { mode: "novos", label: "Mais recentes" },
                                { mode: "nome", label: "Nome (A-Z)" },
                                { mode: "antigos", label: "Mais antigos" }
                            ]
                            MenuItem {
                                required property var modelData
                                objectName: "sort_" + modelData.mode
                                text: modelData.label
                                checkable: true
                                checked: st.sortMode === modelData.mode
                                onTriggered: st.chooseSort(modelData.mode)
                            }
                        }
                    }
                }

                TextField {
                    id: search
                    objectName: "posterSearch"
                    Layout.preferredWidth: 280
                    Layout.leftMargin: 12 - parent.spacing
                    Layout.preferredHeight: 38
                    leftPadding: 38
                    rightPadding: 12
                    topPadding: 0
                    bottomPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    color: Style.text
                    font.pixelSize: Style.fontBody
                    selectByMouse: true
                    placeholderText: "Pesquisar…"
                    Accessible.name: placeholderText
                    placeholderTextColor: Style.textMuted
                    Material.accent: Fx.accent
                    text: st.filter
                    onTextEdited: st.filter = text
                    background: Rectangle {
                        radius: Style.radiusButton
                        color: Style.fillFaint
                        border.width: search.activeFocus ? 2 : 1
                        border.color: search.activeFocus ? Fx.accent : Style.border
                    }
                    LineIcon {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 18
                        color: search.activeFocus ? Fx.accent : Style.textSecondary
                    }
                }
            }

            ChipsRow {
                objectName: "posterChips"
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                side: 26

                Repeater {
                    model: st.categories
                    Chip {
                        required property var modelData
                        required property int index
                        objectName: "posterChip" + index
                        label: modelData.name
                        selected: st.category === modelData.id
                        onTriggered: st.chooseCategory(modelData.id)
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    objectName: "posterLoading"
                    anchors.centerIn: parent
                    visible: st.loading
                    running: visible
                    Material.accent: Fx.accent
                }

                GridView {
                    id: grid
                    objectName: "posterGrid"
                    // The view reaches ringRoom past the posters at its left and top (its margins
                    // put them back in place), so its clip leaves the keyboard ring whole; the
                    // space after each poster holds the ring's other sides.
                    readonly property int ringRoom: Style.ringRoom
                    anchors.fill: parent
                    anchors.leftMargin: 26 - ringRoom
                    anchors.rightMargin: 26 - 16
                    anchors.topMargin: -ringRoom
                    leftMargin: ringRoom
                    topMargin: ringRoom
                    // The keyboard's cursor moved near an edge keeps ringRoom to it, so its ring stays whole.
                    highlightRangeMode: GridView.ApplyRange
                    preferredHighlightBegin: ringRoom
                    preferredHighlightEnd: height - ringRoom
                    visible: !st.loading
                    clip: true
                    model: st.grid
                    boundsBehavior: Flickable.StopAtBounds
                    // Posters within half a screen of the visible ones are built ahead; the rest of a
                    // catalogue is never built, requested or decoded.
                    cacheBuffer: Math.max(0, Math.round(height / 2))
                    bottomMargin: 22
                    readonly property int columns: Math.max(1, Math.ceil((width - ringRoom) / (165 + 16)))
                    readonly property real cell: (width - ringRoom - 16 * columns) / columns
                    cellWidth: cell + 16
                    cellHeight: cell / 0.6 + 16
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    // Cells that leave the view are kept and taken up again by those that come in:
                    // a jump of a screen rebinds a screenful of cells, it builds none.
                    reuseItems: true

                    // Tab stops at the grid, the arrows move through it, Enter opens the poster.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.List
                    Accessible.name: section.heading
                    // Reached with nothing under the cursor yet: the cursor starts on the first.
                    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0

                    delegate: Poster {
                        id: poster
                        required property int index
                        objectName: "poster"
                        focus: GridView.isCurrentItem
                        width: grid.cell
                        height: grid.cell / 0.6
                        onTriggered: st.open(index)
                        GridView.onPooled: poster.release()
                        GridView.onReused: poster.restart()
                    }
                }
            }
        }
    }

    Component.onCompleted: st.launch()
}
