import QtQuick
import QtQuick.Layouts
import Teluma

// The live stage: the selected channel described in a large panel (logo, name, current
// programme with its times and progress, the actions) over its playing preview, then the next
// three programmes. Everything comes from the section's state; the stage keeps nothing itself.
Item {
    id: palco

    property DiretoState screenState

    readonly property var channel: screenState ? screenState.selected : ({})
    readonly property var current: screenState ? screenState.current : ({})
    readonly property bool playing: screenState ? screenState.hasPalco : false
    // The preview has shown a picture since it started; it stays so through a change of
    // channel. What does not change with each picture is then drawn into textures of its own
    // (see `sobreVideo`): not before, so the start draws no more than the home screen itself.
    property bool pictured: false
    onPlayingChanged: if (!playing) pictured = false

    // A player key pressed elsewhere in the section, for the preview; false when nothing plays
    // or the player does not use the key.
    function playerKey(key) {
        const p = previews.count > 0 ? previews.itemAt(0) : null
        // The preview is a PlayerScreen, which the linter only knows as an Item.
        return p ? p.handleKey(key) : false // qmllint disable
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: Style.spacingComfortable

        Rectangle {
            id: panel
            objectName: "painelPalco"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Style.radiusStage
            clip: true
            border.width: 1
            border.color: Style.hairline
            // While the preview plays, the video covers the whole panel (black bands included):
            // the fills under it would only be drawn again with every picture, unseen.
            color: "transparent"
            gradient: palco.playing ? null : stageFill
            Gradient {
                id: stageFill
                GradientStop { position: 0; color: Style.stageTop }
                GradientStop { position: 1; color: Style.stageBottom }
            }

            // The player is identified by the staged channel: another channel always gets a new
            // player, the same one (a reload of its category) keeps the running one, and so does
            // a channel the player zapped to itself.
            readonly property string key: palco.playing ? palco.screenState.palcoKey : ""

            // Darker towards the right as well, so the panel reads as a diagonal gradient.
            Rectangle {
                visible: !palco.playing
                anchors.fill: parent
                radius: parent.radius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.35) }
                }
            }

            // 1. Seen only while the preview is stopped: the video covers them.
            Row {
                objectName: "liveTagPalco"
                visible: !palco.playing
                x: 22
                y: 22
                spacing: Style.spacingNarrow
                Pulse { anchors.verticalCenter: parent.verticalCenter }
                LiteralText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "AO VIVO"
                    color: Style.live
                    font.pixelSize: Style.fontSmall
                    font.bold: true
                    font.letterSpacing: 1
                }
            }
            Rectangle {
                visible: !palco.playing
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 18
                width: badge.implicitWidth + 20
                height: 26
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.45)
                LiteralText {
                    id: badge
                    anchors.centerIn: parent
                    text: "1080p · 50 fps"
                    color: Style.textDetail
                    font.pixelSize: Style.fontCaption
                    font.weight: Font.DemiBold
                }
            }

            // 2. The preview, only while a channel is staged.
            Repeater {
                id: previews
                model: panel.key !== "" ? [panel.key] : []
                delegate: PlayerScreen {
                    objectName: "leitorPalco"
                    anchors.fill: parent
                    inline: true
                    live: true
                    title: palco.screenState.palco.name || ""
                    url: palco.screenState.palco.url || ""
                    pega: palco.screenState.pega
                    channelName: palco.screenState.palco.name || ""
                    programme: palco.current && palco.channel.id === palco.screenState.palco.id ? palco.current.title || "" : ""
                    art: palco.screenState.palco.icon || ""
                    // Zapping goes through the section's list; the section follows each zap.
                    channels: palco.screenState.list
                    channelsName: palco.screenState.listName
                    channelId: palco.screenState.palcoId
                    onZapped: (channel) => palco.screenState.followZap(channel)
                    onShowsPictureChanged: if (showsPicture) palco.pictured = true
                }
            }

            // Where a 16:9 picture sits in the panel; the bands around it are black video.
            readonly property real pictureWidth: Math.min(width, height * 16 / 9)
            readonly property real pictureHeight: Math.min(height, width * 9 / 16)

            // 3. Stopped: the central play button starts the preview again. Centred in the panel,
            // lifted just enough to stay clear of the channel block when the two would meet.
            Rectangle {
                objectName: "playCentral"
                visible: !palco.playing
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(8, Math.min((parent.height - height) / 2, block.y - height - 16))
                width: 74
                height: 74
                radius: width / 2
                color: Style.tint(0.16)
                border.width: 1.5
                border.color: Style.tint(0.5)
                LineIcon {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 2
                    name: "play"
                    filled: true
                    size: 30
                    color: Fx.accent
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: palco.screenState.watch()
                }
            }

            // Everything drawn over the video, as one texture while the preview plays: drawn
            // again only when it changes (a hover, the programme's progress), not with every
            // picture, and put over each picture in one step.
            Item {
                objectName: "sobreVideo"
                anchors.fill: parent
                layer.enabled: palco.pictured

                // The preview's rounded corners: pieces in the page's colour drawn over the video's
                // square corners, and the panel's edge drawn again over the video. Painted once, not
                // on every video frame the way a mask layer would be.
                Repeater {
                    model: panel.key !== "" ? 4 : 0
                    delegate: Canvas {
                        required property int index
                        readonly property color fill: Style.background
                        width: panel.radius
                        height: panel.radius
                        x: index === 1 || index === 2 ? panel.width - width : 0
                        y: index >= 2 ? panel.height - height : 0
                        // Top-left, top-right, bottom-right, bottom-left: the same piece turned.
                        rotation: index * 90
                        onFillChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d");
                            ctx.reset();
                            ctx.fillStyle = fill;
                            ctx.beginPath();
                            ctx.moveTo(0, 0);
                            ctx.lineTo(width, 0);
                            ctx.arc(width, height, width, -Math.PI / 2, Math.PI, true);
                            ctx.closePath();
                            ctx.fill();
                        }
                    }
                }
                Rectangle {
                    visible: palco.playing
                    anchors.fill: parent
                    radius: panel.radius
                    color: "transparent"
                    border.width: panel.border.width
                    border.color: panel.border.color
                }

                // 4. Playing: full screen and stop, over the video: inside the picture's corner,
                // never across the edge of a black band above or beside it.
                Row {
                    objectName: "botoesPalco"
                    visible: palco.playing
                    x: (panel.width + panel.pictureWidth) / 2 - width - 16
                    y: (panel.height - panel.pictureHeight) / 2 + 16
                    spacing: Style.spacingRow
                    StageBtn {
                        objectName: "botaoEcraInteiro"
                        iconName: "fullScreen"
                        label: "Ecra inteiro"
                        onTriggered: palco.screenState.fullScreen()
                    }
                    StageBtn {
                        objectName: "botaoParar"
                        iconName: "close"
                        label: "Parar"
                        onTriggered: palco.screenState.stop()
                    }
                }

                // 5. The channel block along the bottom, on a fade to black.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: block.height + 28 + 70
                    radius: panel.radius
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.92) }
                    }
                }

                ColumnLayout {
                    id: block
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 28
                    spacing: Style.spacingCompact

                    RowLayout {
                        spacing: Style.spacingMedium
                        ChLogo {
                            objectName: "logoPalco"
                            Layout.preferredWidth: 52
                            Layout.preferredHeight: 36
                            url: palco.channel.icon || ""
                        }
                        LiteralText {
                            objectName: "canalPalco"
                            text: palco.channel.name || ""
                            color: Style.textStage
                            font.pixelSize: Style.fontLarge
                            font.weight: Font.DemiBold
                        }
                    }

                    LiteralText {
                        objectName: "tituloPalco"
                        Layout.fillWidth: true
                        text: palco.current.title !== undefined ? palco.current.title : (palco.channel.name || "")
                        color: Style.text
                        font.pixelSize: Style.fontStage
                        font.weight: Font.ExtraBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    LiteralText {
                        objectName: "descricaoPalco"
                        Layout.fillWidth: true
                        visible: (palco.current.description || "") !== ""
                        text: palco.current.description || ""
                        color: Style.textDescription
                        font.pixelSize: Style.fontBody
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    RowLayout {
                        objectName: "progressoPalco"
                        visible: (palco.current.start || "") !== ""
                        Layout.fillWidth: true
                        Layout.maximumWidth: 560
                        spacing: Style.spacingMedium
                        LiteralText {
                            text: palco.current.start || ""
                            color: Style.textStage
                            font.pixelSize: Style.fontNote
                            font.weight: Font.DemiBold
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 5
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.12)
                            Rectangle {
                                width: parent.width * Math.max(0, Math.min(1, palco.current.progress || 0))
                                height: parent.height
                                radius: parent.radius
                                color: Fx.accent
                            }
                        }
                        LiteralText {
                            text: palco.current.end || ""
                            color: Style.textStage
                            font.pixelSize: Style.fontNote
                            font.weight: Font.DemiBold
                        }
                    }

                    // Wraps onto a second line when the stage is narrow (a small window).
                    Flow {
                        Layout.topMargin: 8
                        Layout.fillWidth: true
                        spacing: Style.spacingRow
                        Btn {
                            objectName: "botaoVerAgora"
                            primary: true
                            iconName: "play"
                            filledIcon: true
                            label: "Ver agora"
                            onTriggered: palco.screenState.watch()
                        }
                        FavButton {
                            objectName: "botaoFavorito"
                            item: palco.channel
                        }
                        Btn {
                            objectName: "botaoGuiaCanal"
                            iconName: "calendar"
                            label: "Guia do canal"
                            onTriggered: palco.screenState.showChannelGuide()
                        }
                    }
                }
            }
        }

        LiteralText {
            text: "A SEGUIR NESTE CANAL"
            color: Style.textMuted
            font.pixelSize: Style.fontSmall
            font.bold: true
            font.letterSpacing: 1.6
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.spacingComfortable
            // A texture of its own while the preview plays: the next programmes change a few
            // times an hour.
            layer.enabled: palco.pictured
            Repeater {
                model: 3
                NextCard {
                    required property int index
                    objectName: "seguinte" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    entry: palco.screenState ? palco.screenState.following[index] : null
                }
            }
        }
    }
}
