import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// "Resultados": the panel's football matches with a competition filter. It loads when the
// home screen is built and refreshes itself quietly every minute while the home screen exists,
// shown or not; its view is built when the section is first shown.
Item {
    id: section

    property alias screenState: st
    // Shown now (its view is built at once), and the view wanted ahead (see SectionView).
    property bool shown: true
    property bool ahead: false

    SportsState {
        id: st
        objectName: "sportsState"
    }

    SectionView {
        id: view
        shown: section.shown
        ahead: section.ahead
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 24
        sourceComponent: ColumnLayout {
            spacing: Style.spacingRoomy

            RowLayout {
                Layout.fillWidth: true
                spacing: Style.spacingComfortable

                // A Row, not two layout cells: a layout that is hidden while a cell's visibility
                // changes (the first load ends before "Resultados" is opened) can leave the count
                // drawn over the title.
                Row {
                    spacing: Style.spacingComfortable

                    LiteralLabel {
                        id: title
                        objectName: "tituloResultados"
                        text: "Resultados"
                        color: Style.text
                        font.pixelSize: Style.fontTitle
                        font.bold: true
                    }
                    LiteralLabel {
                        objectName: "contagemJogos"
                        anchors.baseline: title.baseline
                        // Only a list of matches has a count; a failure or an empty answer shows
                        // its notice alone.
                        visible: !st.aCarregar && !st.hasError && st.count > 0
                        text: st.count + " jogos"
                        color: Style.textSecondary
                        font.pixelSize: Style.fontLarge
                    }
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    id: refresh
                    objectName: "botaoAtualizar"
                    enabled: !st.aCarregar
                    implicitWidth: 44
                    implicitHeight: 44
                    padding: 0
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    Accessible.name: "Atualizar"
                    Keys.onReturnPressed: refresh.clicked()
                    Keys.onEnterPressed: refresh.clicked()
                    FocusRing { controlRadius: width / 2 }
                    // Below the button, clear of the top bar's account pill.
                    ToolTip {
                        objectName: "dicaAtualizar"
                        visible: refresh.hovered
                        delay: 500
                        text: "Atualizar"
                        y: refresh.height + 6
                    }
                    onClicked: st.carregar()
                    contentItem: Item {
                        LineIcon {
                            anchors.centerIn: parent
                            name: "refresh"
                            size: 22
                            color: refresh.enabled ? Style.text : Style.iconDisabled
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                visible: st.competitions.length > 0

                // The view reaches ringRoom past the chips on every side, so the keyboard
                // ring, just outside a chip, is not cut by the view's edges.
                ListView {
                    id: chips
                    objectName: "chips"
                    readonly property int ringRoom: Style.ringRoom
                    anchors.fill: parent
                    anchors.margins: -ringRoom
                    leftMargin: ringRoom
                    rightMargin: ringRoom
                    // The chip Tab reaches becomes the current one and is scrolled into sight
                    // with ringRoom to the edge, its ring whole.
                    highlightRangeMode: ListView.ApplyRange
                    preferredHighlightBegin: ringRoom
                    preferredHighlightEnd: width - ringRoom
                    orientation: ListView.Horizontal
                    spacing: Style.chipGap
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: ["Todas", ...st.competitions]
                    delegate: Chip {
                        required property var modelData
                        required property int index
                        objectName: "chip" + index
                        y: chips.ringRoom
                        height: 34
                        onActiveFocusChanged: if (activeFocus) chips.currentIndex = index
                        outline: true
                        label: modelData
                        selected: index === 0 ? st.competicao === "" : st.competicao === modelData
                        onTriggered: st.competicao = index === 0 ? "" : modelData
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    objectName: "aCarregar"
                    anchors.centerIn: parent
                    visible: st.aCarregar
                    running: visible
                }

                Aviso {
                    objectName: "avisoErro"
                    anchors.fill: parent
                    visible: !st.aCarregar && st.hasError
                    iconName: "cloudOff"
                    titulo: "Não deu para ir buscar os jogos."
                    text: "Verifica a ligação à internet e tenta outra vez."
                    button: "Tentar outra vez"
                    onTriggered: st.carregar()
                }

                Aviso {
                    objectName: "avisoVazio"
                    anchors.fill: parent
                    visible: !st.aCarregar && !st.hasError && st.count === 0
                    iconName: "ball"
                    titulo: "Sem jogos para mostrar agora."
                    text: "Assim que houver jogos marcados, aparecem aqui."
                }

                ListView {
                    id: list
                    objectName: "listaJogos"
                    // The view reaches ringRoom past the cards at its left and top (its margins
                    // put them back in place), so its clip leaves the keyboard ring whole.
                    readonly property int ringRoom: Style.ringRoom
                    anchors.fill: parent
                    anchors.leftMargin: -ringRoom
                    anchors.topMargin: -ringRoom
                    leftMargin: ringRoom
                    topMargin: ringRoom
                    // The keyboard's cursor moved near an edge keeps ringRoom to it, so its ring stays whole.
                    highlightRangeMode: ListView.ApplyRange
                    preferredHighlightBegin: ringRoom
                    preferredHighlightEnd: height - ringRoom
                    visible: !st.aCarregar && !st.hasError && st.count > 0
                    clip: true
                    spacing: Style.spacingRow
                    bottomMargin: 24
                    boundsBehavior: Flickable.StopAtBounds
                    model: st.list
                    ScrollBar.vertical: ScrollBar {}
                    // Tab stops here and ↑/↓ read through the matches.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.List
                    Accessible.name: "Jogos"
                    // Reached with nothing under the cursor yet: the cursor starts on the first.
                    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                    delegate: CartaoJogo {
                        required status
                        required timeLine
                        required competition
                        required homeName
                        required homeEmblem
                        required awayName
                        required awayEmblem
                        required score
                        required channels
                        objectName: "cartaoJogo"
                        focus: ListView.isCurrentItem
                        width: list.width - list.ringRoom - 14
                    }
                }
            }
        }
    }

    Component.onCompleted: st.launch()
}
