import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Teluma

// The home shell: the top bar, the rail and the six sections. Every section is created with
// the page and kept while hidden, so each loads once and keeps its lists, selection, scroll
// position and player; only the chosen one is painted and gets input. The page's state keeps
// the session alive for as long as the page exists. The shown section holds the keyboard focus
// whenever the page has it.
FocusScope {
    id: screenRoot
    objectName: "homeScreen"

    HomeScreenState {
        id: st
        objectName: "homeState"
        navigator: Navigator
    }

    Rectangle {
        anchors.fill: parent
        color: Style.background
    }

    // ---- Top bar ----
    Item {
        id: bar
        objectName: "barraTopo"
        // While the stage previews, a texture of its own: drawn again only when it changes (the
        // clock's minute, a hover), not with every picture.
        layer.enabled: direto.previewPictured
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60

        // What the search launcher may take: its full 320 px when there is room, less on a
        // narrow window, never less than its icon.
        readonly property real free: width - 24 - mark.width - 24 - rightSide.width - 24 - 24

        Row {
            id: leftSide
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: Style.spacingSection

            BrandTitulo {
                id: mark
                objectName: "marcaTopo"
                anchors.verticalCenter: parent.verticalCenter
                tamanho: 22
            }

            Rectangle {
                id: search
                objectName: "lancadorPesquisa"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(38, Math.min(320, bar.free))
                height: 38
                radius: Style.radiusButton
                color: searchArea.containsMouse ? Style.fillSoft : Style.fillFaint
                border.width: 1
                border.color: searchArea.containsMouse ? Qt.rgba(1, 1, 1, 0.16) : Style.borderSoft
                Behavior on color { ColorAnimation { duration: Style.fade } }
                Behavior on border.color { ColorAnimation { duration: Style.fade } }

                LineIcon {
                    id: magnifier
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 18
                    color: Style.textSecondary
                }
                LiteralText {
                    objectName: "dicaPesquisa"
                    Accessible.ignored: true // the launcher's own name says it
                    anchors.left: magnifier.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: search.width > 110
                    text: "Pesquisar canais, filmes, séries…"
                    color: Style.textMuted
                    font.pixelSize: Style.fontBody
                    elide: Text.ElideRight
                }
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Pesquisar canais, filmes, séries…"
                Accessible.focusable: true
                Keys.onPressed: (e) => {
                    if (e.key === Qt.Key_Space || e.key === Qt.Key_Return || e.key === Qt.Key_Enter) {
                        st.openSearch()
                        e.accepted = true
                    }
                }
                FocusRing { controlRadius: search.radius }
                MouseArea {
                    id: searchArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: st.openSearch()
                }
            }
        }

        Row {
            id: rightSide
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: Style.spacingLarge

            Item {
                objectName: "lugarSino"
                anchors.verticalCenter: parent.verticalCenter
                width: childrenRect.width
                height: 38
                NotifBell {}
            }

            LiteralText {
                objectName: "clock"
                anchors.verticalCenter: parent.verticalCenter
                visible: screenRoot.width >= 720
                text: st.clock
                color: Style.textIdle
                font.pixelSize: Style.fontBody
                font.weight: Font.Medium
            }

            Rectangle {
                id: pill
                objectName: "pilulaConta"
                anchors.verticalCenter: parent.verticalCenter
                height: 44
                width: accountLine.implicitWidth + 16 + 9
                radius: height / 2
                color: Style.fillFaint
                border.width: 1
                border.color: Style.borderSoft

                Row {
                    id: accountLine
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Style.spacingMedium

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Style.spacingDivider
                        LiteralText {
                            objectName: "nomeConta"
                            width: Math.min(implicitWidth, screenRoot.width < 1000 ? 120 : 200)
                            text: st.conta
                            color: Style.text
                            font.pixelSize: Style.fontBody
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        LiteralText {
                            text: "Ligado ao painel"
                            color: Style.textSecondary
                            font.pixelSize: Style.fontCaption
                        }
                    }

                    Item {
                        objectName: "emblemaConta"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 26
                        height: 26

                        Shape {
                            anchors.fill: parent
                            layer.enabled: true
                            layer.samples: 4
                            ShapePath {
                                strokeColor: "transparent"
                                fillGradient: LinearGradient {
                                    x1: 0; y1: 0; x2: 26; y2: 26
                                    GradientStop { position: 0; color: Fx.accent }
                                    GradientStop { position: 1; color: Fx.accentDeep }
                                }
                                startX: 13; startY: 0
                                PathArc { x: 13; y: 26; radiusX: 13; radiusY: 13 }
                                PathArc { x: 13; y: 0; radiusX: 13; radiusY: 13 }
                            }
                        }
                        LiteralText {
                            objectName: "inicialConta"
                            anchors.centerIn: parent
                            text: st.inicialConta
                            color: Fx.onAccent
                            font.pixelSize: Style.fontNote
                            font.weight: Font.ExtraBold
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Style.hairline
    }

    // ---- Rail ----
    Flickable {
        id: rail
        objectName: "rail"
        // A texture of its own, like the channel list: not drawn again with every video frame.
        layer.enabled: true
        anchors.top: bar.bottom
        anchors.topMargin: 1
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: 88
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, railTop.height + 16 + 28 + settings.height + 14)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: railTop
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            spacing: Style.spacingSmall

            Item {
                width: 64
                height: 40 + 14
                BrandEmblema {
                    objectName: "emblemaRail"
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }

            Repeater {
                model: [
                    { label: "Direto", iconName: "tv" },
                    { label: "Guia", iconName: "calendar" },
                    { label: "Filmes", iconName: "film" },
                    { label: "Séries", iconName: "collection" },
                    { label: "Resultados", iconName: "score" },
                    { label: "Rádio", iconName: "radio" }
                ]
                RailItem {
                    required property var modelData
                    required property int index
                    objectName: "rail" + index
                    label: modelData.label
                    iconName: modelData.iconName
                    selected: st.section === index
                    onTriggered: st.select(index)
                }
            }
        }

        RailItem {
            id: settings
            objectName: "railDefinicoes"
            anchors.horizontalCenter: parent.horizontalCenter
            y: rail.contentHeight - height - 14
            label: "Definições"
            iconName: "gear"
            onTriggered: st.openSettings()
        }
    }

    Rectangle {
        anchors.top: bar.bottom
        anchors.topMargin: 1
        anchors.bottom: parent.bottom
        anchors.left: rail.right
        width: 1
        color: Style.hairline
    }

    // ---- Sections ----
    // Each slot is filled by its section as it is built; an empty slot keeps its place.
    StackLayout {
        id: sections
        objectName: "secoes"
        anchors.top: bar.bottom
        anchors.topMargin: 1
        anchors.left: rail.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: st.section
        onCurrentIndexChanged: focusShown()

        // The hidden sections' views are built once the start is over, in the background, so
        // each is ready (its posters and logos asked for) before the user goes there.
        property bool viewsAhead: false
        Timer {
            interval: 2000
            running: true
            onTriggered: sections.viewsAhead = true
        }

        function focusShown() {
            const s = sections.children[currentIndex]
            if (s) s.forceActiveFocus()
        }

        Direto { id: direto; objectName: "secaoDireto" }
        GuideSection { objectName: "secaoGuia"; shown: sections.currentIndex === 1; ahead: sections.viewsAhead }
        PosterSection { objectName: "secaoFilmes"; kind: "movie"; heading: "Filmes"; shown: sections.currentIndex === 2; ahead: sections.viewsAhead }
        PosterSection { objectName: "secaoSeries"; kind: "series"; heading: "Séries"; shown: sections.currentIndex === 3; ahead: sections.viewsAhead }
        SportsSection { objectName: "secaoResultados"; shown: sections.currentIndex === 4; ahead: sections.viewsAhead }
        RadioSection { objectName: "secaoRadio"; shown: sections.currentIndex === 5; ahead: sections.viewsAhead }
    }

    // The stage's "Guia do canal" opens the channel's guide over the whole window.
    ChannelGuideState {
        id: channelGuide
        source: direto.screenState
    }
    ChannelGuideSheet {
        sheetState: channelGuide
    }

    TakeoverDialog {
        screenState: st
    }

    NoveltiesDialog {
        screenState: st
    }

    // The account label falls back to the brand's name, so it follows a brand change.
    Connections {
        target: Brand
        function onChanged() { st.refreshAccount() }
    }

    Component.onCompleted: {
        st.iniciarSessao()
        st.waitFirstFrame(Window.window)
        sections.focusShown()
    }
}
