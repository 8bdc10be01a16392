import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Teluma

// The page of one movie or series, pushed over the home screen: the blurred picture behind,
// the poster and the details beside it, the links and tags, and either "Ver filme" or the
// seasons and episodes. The back arrow returns to the grid exactly as it was left.
Item {
    id: page
    objectName: "detailScreen"

    // The catalogue item as a map (kind, id, name, icon, url).
    property var item: ({})
    readonly property alias screenState: st

    DetailScreenState {
        id: st
        objectName: "detailState"
        item: page.item
        navigator: Navigator
    }

    // ---- Background ----
    Rectangle {
        anchors.fill: parent
        color: Style.detailPage
    }
    Image {
        id: backdrop
        objectName: "detailBackdrop"
        anchors.fill: parent
        source: st.backgroundUrl
        sourceSize.width: 1280
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: false
    }
    GaussianBlur {
        objectName: "detailBlur"
        anchors.fill: parent
        source: backdrop
        visible: st.backgroundUrl !== "" && backdrop.status === Image.Ready
        // The backdrop is only softened; a poster stretched over the page is blurred away.
        deviation: st.backgroundIsBackdrop ? 8 : 30
        radius: st.backgroundIsBackdrop ? 16 : 48
        samples: st.backgroundIsBackdrop ? 33 : 97
        opacity: st.backgroundIsBackdrop ? 0.55 : 0.35
        cached: true
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.8) }
            GradientStop { position: 1; color: Style.detailPage }
        }
    }

    // ---- Top bar ----
    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 60
        z: 1

        IconButton {
            id: back
            objectName: "detailBack"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            iconName: "back"
            hint: "Voltar"
            onTriggered: Navigator.pop()
        }

        IconButton {
            id: star
            objectName: "detailStar"
            readonly property bool favorite: {
                Favorites.revision // read again after every toggle
                return Favorites.isFav(page.item.kind || "", page.item.id || "")
            }
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            iconName: "star"
            iconSize: 24
            filled: star.favorite
            iconColor: star.favorite ? Style.favorite : Style.text
            hint: star.favorite ? "Nos favoritos" : "Adicionar aos favoritos"
            onTriggered: Favorites.toggle(page.item)
        }
    }

    // ---- Content ----
    Flickable {
        id: scroller
        objectName: "detailScroll"
        anchors.fill: parent
        anchors.topMargin: bar.height
        contentWidth: width
        contentHeight: content.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // A control reached with Tab (an episode far down the season) is scrolled into sight,
        // its keyboard ring with it.
        function reveal(control) {
            const room = 8
            const top = control.mapToItem(content, 0, 0).y + content.y - room
            const bottom = top + control.height + 2 * room
            if (top < contentY) contentY = Math.max(0, top)
            else if (bottom > contentY + height) contentY = Math.max(0, Math.min(contentHeight - height, bottom - height))
        }
        Connections {
            target: page.Window.window
            function onActiveFocusItemChanged() {
                let f = page.Window.activeFocusItem
                for (let p = f; p; p = p.parent)
                    if (p === content) return scroller.reveal(f)
            }
        }

        Column {
            id: content
            x: 32
            y: 8
            width: scroller.width - 64
            spacing: Style.spacingWide

            Row {
                width: parent.width
                spacing: Style.spacingWide

                // Poster
                Item {
                    id: poster
                    objectName: "detailPoster"
                    width: 190
                    height: 285
                    Rectangle {
                        anchors.fill: parent
                        radius: Style.radiusCard
                        color: Style.posterBox
                    }
                    Image {
                        id: posterImage
                        objectName: "detailPosterImage"
                        anchors.fill: parent
                        source: st.posterUrl
                        sourceSize.width: 400
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: st.posterUrl !== "" && status !== Image.Error
                    }
                    LineIcon {
                        objectName: "detailPosterPlaceholder"
                        anchors.centerIn: parent
                        visible: !posterImage.visible
                        name: "film"
                        size: 40
                        color: Style.iconIdle
                    }
                    // Over the blurred page no single colour hides the corners, so this one
                    // poster is cut by a mask layer.
                    layer.enabled: true
                    layer.effect: OpacityMask {
                        maskSource: Rectangle { width: poster.width; height: poster.height; radius: Style.radiusCard }
                    }
                }

                // Details
                Column {
                    width: parent.width - poster.width - parent.spacing
                    spacing: Style.spacingRow

                    LiteralText {
                        objectName: "detailTitle"
                        width: parent.width
                        text: page.item.name || ""
                        color: Style.text
                        font.pixelSize: Style.fontDetail
                        font.weight: Font.Black
                        wrapMode: Text.Wrap
                    }

                    Row {
                        objectName: "detailMeta"
                        spacing: Style.spacingMedium
                        visible: st.hasInfo
                        LiteralText {
                            objectName: "detailMetaText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: st.metaText
                            visible: text !== ""
                            color: Style.textSubtitle
                            font.pixelSize: Style.fontBody
                            font.weight: Font.DemiBold
                        }
                        Row {
                            objectName: "detailRating"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: st.ratingText !== ""
                            spacing: Style.spacingTight
                            LineIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "star"
                                filled: true
                                size: 16
                                color: Style.favorite
                            }
                            LiteralText {
                                objectName: "detailRatingText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: st.ratingText
                                color: Style.favorite
                                font.pixelSize: Style.fontBody
                                font.bold: true
                            }
                        }
                    }

                    Loading {
                        objectName: "detailInfoLoading"
                        visible: !st.hasInfo
                    }

                    LiteralText {
                        objectName: "detailSynopsis"
                        width: parent.width
                        visible: st.hasInfo
                        text: st.synopsis
                        color: Style.text
                        font.pixelSize: Style.fontLarge
                        lineHeight: 1.55
                        wrapMode: Text.Wrap
                    }

                    Item { width: 1; height: 4; visible: st.hasInfo && st.lines.length > 0 }

                    Repeater {
                        model: st.lines
                        Row {
                            required property var modelData
                            objectName: "detailLine"
                            width: parent.width
                            // The label in bold, then the value: two runs of plain text.
                            LiteralText {
                                id: lineLabel
                                objectName: "detailLineLabel"
                                text: modelData.label + ": "
                                color: Style.textDetail
                                font.pixelSize: Style.fontNote
                                font.bold: true
                            }
                            LiteralText {
                                objectName: "detailLineValue"
                                width: parent.width - lineLabel.width
                                text: modelData.value
                                color: Style.textDetail
                                font.pixelSize: Style.fontNote
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    Flow {
                        objectName: "detailLinks"
                        width: parent.width
                        spacing: Style.spacingRow
                        visible: st.links.length > 0 || st.tags.length > 0
                        topPadding: 6

                        Repeater {
                            model: st.links
                            Pressable {
                                required property var modelData
                                objectName: "detailLink"
                                Accessible.role: Accessible.Link
                                Accessible.name: modelData.label
                                onTriggered: st.openLink(modelData.address)
                                height: 38
                                width: linkRow.implicitWidth + 28
                                radius: Style.radiusControl
                                color: linkArea.containsMouse ? Style.episodeCardHover : Style.episodeCard
                                Row {
                                    id: linkRow
                                    anchors.centerIn: parent
                                    spacing: Style.spacingCompact
                                    LineIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: modelData.iconName
                                        size: 17
                                        color: Fx.accent
                                    }
                                    LiteralText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: modelData.label
                                        Accessible.ignored: true // the control's own name says it
                                        color: Style.text
                                        font.pixelSize: Style.fontNote
                                        font.weight: Font.DemiBold
                                    }
                                }
                                MouseArea {
                                    id: linkArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: parent.triggered()
                                }
                            }
                        }
                        Repeater {
                            model: st.tags
                            Rectangle {
                                required property string modelData
                                objectName: "detailTag"
                                height: 38
                                width: tagText.implicitWidth + 24
                                radius: Style.radiusControl
                                color: "transparent"
                                border.width: 1
                                border.color: Style.border
                                LiteralText {
                                    id: tagText
                                    anchors.centerIn: parent
                                    text: modelData
                                    color: Style.textSecondary
                                    font.pixelSize: Style.fontSmall
                                }
                            }
                        }
                    }

                    Item { width: 1; height: 12; visible: !st.isSeries }

                    Pressable {
                        id: playButton
                        objectName: "detailPlay"
                        visible: !st.isSeries
                        Accessible.name: "Ver filme"
                        onTriggered: st.play()
                        height: 46
                        width: playRow.implicitWidth + 40
                        radius: height / 2
                        color: Fx.accent
                        opacity: playArea.pressed ? 0.85 : 1
                        Row {
                            id: playRow
                            anchors.centerIn: parent
                            spacing: Style.spacingCompact
                            LineIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "play"
                                filled: true
                                size: 18
                                color: Fx.onAccent
                            }
                            LiteralText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Ver filme"
                                Accessible.ignored: true // the control's own name says it
                                color: Fx.onAccent
                                font.pixelSize: Style.fontLarge
                                font.bold: true
                            }
                        }
                        MouseArea {
                            id: playArea
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: playButton.triggered()
                        }
                    }
                }
            }

            // Series: the seasons, or the indicator until they arrive.
            Loading {
                objectName: "detailSeasonsLoading"
                visible: st.isSeries && st.seasons.length === 0
            }
            Temporadas {
                objectName: "temporadas"
                width: parent.width
                visible: st.isSeries && st.seasons.length > 0
                seasons: st.seasons
                onPlay: (season, episode) => st.playEpisode(season, episode)
            }
        }
    }

    focus: true
    Keys.onEscapePressed: Navigator.pop()

    Component.onCompleted: st.launch()
}
