import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// The search page, pushed from the top bar's launcher: the whole catalogues load once, then
// every change of the field narrows them by name (channels, movies, series; at most 40 of
// each). A channel plays in the full-page player, a movie or series opens its page; back
// returns here with the query and results as they were.
FocusScope {
    id: page
    objectName: "searchScreen"

    readonly property alias screenState: st

    SearchScreenState {
        id: st
        objectName: "searchState"
        navigator: Navigator
    }

    Rectangle {
        anchors.fill: parent
        color: Style.background
    }

    RowLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: Style.spacingMedium

        IconButton {
            objectName: "voltarPesquisa"
            iconName: "back"
            hint: "Voltar"
            onTriggered: Navigator.pop()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 46
            radius: Style.radiusButton
            color: Style.fillFaint
            border.width: 1
            border.color: field.activeFocus ? Style.tint(0.5) : Style.borderSoft

            LineIcon {
                id: magnifier
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: Style.textSecondary
            }
            TextField {
                id: field
                objectName: "campoPesquisa"
                anchors.left: magnifier.right
                anchors.leftMargin: 8
                anchors.right: clear.visible ? clear.left : parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                focus: true
                placeholderText: "Pesquisar canais, filmes, séries…"
                Accessible.name: placeholderText
                placeholderTextColor: Style.textMuted
                color: Style.text
                font.pixelSize: Style.fontLarge
                selectByMouse: true
                background: null
                topPadding: 0
                bottomPadding: 0
                Material.accent: Fx.accent
                onTextChanged: st.setText(text)
                Keys.onEscapePressed: Navigator.pop()
                // ↓ goes on to the results.
                Keys.onDownPressed: if (results.visible) results.forceActiveFocus()
            }
            IconButton {
                id: clear
                objectName: "limparPesquisa"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: st.query !== ""
                implicitWidth: Style.iconButtonSmall
                implicitHeight: Style.iconButtonSmall
                iconName: "close"
                iconSize: 16
                iconColor: Style.textSecondary
                hint: "Limpar"
                onTriggered: { field.clear(); field.forceActiveFocus() }
            }
        }
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 16

        BusyIndicator {
            objectName: "aCarregarPesquisa"
            anchors.centerIn: parent
            visible: st.loading
            running: visible
            Material.accent: Fx.accent
        }
        LiteralText {
            objectName: "avisoPesquisa"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 48)
            visible: !st.loading && (st.query === "" || st.empty)
            text: st.query === "" ? "Escreve para pesquisar em toda a app."
                                  : "Nada encontrado para “" + st.query + "”."
            color: Style.textSecondary
            font.pixelSize: Style.fontLarge
            elide: Text.ElideRight
        }
        ListView {
            id: results
            objectName: "resultadosPesquisa"
            // The view reaches ringRoom past the rows at its left and top (its left margin and
            // an empty heading put them back in place), so its clip leaves the keyboard ring
            // whole. The heading, not a top margin: going back to the beginning shows it.
            readonly property int ringRoom: Style.ringRoom
            anchors.fill: parent
            anchors.leftMargin: 72 - ringRoom
            anchors.rightMargin: 72
            anchors.topMargin: -ringRoom
            leftMargin: ringRoom
            header: Item { height: results.ringRoom }
            // The keyboard's cursor moved near an edge keeps ringRoom to it, so its ring stays whole.
            highlightRangeMode: ListView.ApplyRange
            preferredHighlightBegin: ringRoom
            preferredHighlightEnd: height - ringRoom
            visible: !st.loading && st.query !== "" && !st.empty
            clip: true
            spacing: Style.spacingCompact
            bottomMargin: 24
            boundsBehavior: Flickable.StopAtBounds
            model: st.results
            // Tab stops here; ↑/↓ move through the results, stepping over the group headings,
            // and Enter opens the one under the cursor.
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: "Resultados"
            // Reached with the cursor on the first group's heading (or nowhere): it starts on
            // the first result.
            onActiveFocusChanged: if (activeFocus && currentIndex <= 0 && count > 1) currentIndex = 1
            property int direction: 1
            Keys.onPressed: (e) => {
                if (e.key === Qt.Key_Up || e.key === Qt.Key_Down) direction = e.key === Qt.Key_Up ? -1 : 1
                e.accepted = false
            }
            function skipHeading(i) {
                if (currentIndex !== i) return
                const next = i + direction
                currentIndex = next >= 0 && next < count ? next : i - direction
            }
            // A new text's results start at the top: they are rebound in place, which would
            // leave the list wherever the previous text's results had been scrolled to.
            Connections {
                target: st
                function onQueryChanged() { results.positionViewAtBeginning() }
            }
            ScrollBar.vertical: ScrollBar {}
            // One kind of delegate for headings and results alike, kept and reused as the rows
            // change under the typing: a keystroke rebinds a screenful of rows, it builds none.
            reuseItems: true
            delegate: Item {
                id: cell
                required property string heading
                required property string kind
                required property string name
                required property string icon
                required property int index
                readonly property bool isHeading: kind === "heading"
                width: results.width - results.ringRoom - 12
                height: isHeading ? headingText.implicitHeight : row.implicitHeight
                // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
                // Only the keyboard's cursor: a view scrolled by other means stays where it is.
                ListView.onIsCurrentItemChanged: if (ListView.isCurrentItem && isHeading && results.activeFocus) Qt.callLater(results.skipHeading, index) // qmllint disable
                LiteralText {
                    id: headingText
                    objectName: "grupoPesquisa"
                    visible: cell.isHeading
                    topPadding: cell.index === 0 ? 0 : 14
                    bottomPadding: 2
                    text: cell.heading
                    color: Style.textSecondary
                    font.pixelSize: Style.fontSmall
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 1.5
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                SearchRow {
                    id: row
                    objectName: "resultado_" + cell.kind
                    visible: !cell.isHeading
                    focus: cell.ListView.isCurrentItem && !cell.isHeading
                    width: cell.width
                    kind: cell.kind
                    name: cell.name
                    icon: cell.icon
                    onTriggered: st.open(cell.index)
                }
            }
        }
    }

    Keys.onEscapePressed: Navigator.pop()

    Component.onCompleted: {
        st.launch()
        // The field takes the keyboard once the page has drawn.
        Qt.callLater(field.forceActiveFocus)
    }
}
