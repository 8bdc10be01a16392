import QtQuick
import Teluma

// Desktop playback controls over the video: play/pause, volume with mute, elapsed and total
// time, a seek bar, the tracks menu (sound, subtitles, stream information) and the full-screen
// toggle. They show on mouse movement and hide after 3 s without it (the pointer hides with
// them), unless the menu is open. Over the picture too: the notice of a stream being opened
// again, and the stream information panel.
Item {
    id: ctl
    property MpvPlayer player
    property bool live: false
    property bool fullScreen: false
    // The stage's preview: only play/pause and mute, in a pill at the top left.
    property bool compact: false
    property bool controlsShown: true
    property bool menuOpen: false
    property bool infoShown: false

    function toggleInfo() {
        infoShown = !infoShown
        if (infoShown) player.refreshInfo()
    }

    signal toggleFullScreen

    function show() {
        controlsShown = true
        hide.restart()
    }

    function time(s) {
        if (!isFinite(s) || s < 0) s = 0
        s = Math.floor(s)
        const h = Math.floor(s / 3600), m = Math.floor((s % 3600) / 60), r = s % 60
        const dd = (n) => (n < 10 ? "0" : "") + n
        return h > 0 ? h + ":" + dd(m) + ":" + dd(r) : m + ":" + dd(r)
    }

    Timer {
        id: hide
        interval: 3000
        running: true
        onTriggered: if (!ctl.menuOpen) ctl.controlsShown = false
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: ctl.controlsShown ? Qt.ArrowCursor : Qt.BlankCursor
        onPositionChanged: ctl.show()
        onClicked: {
            ctl.show()
            if (ctl.menuOpen) ctl.menuOpen = false
            else if (!ctl.compact) ctl.player.togglePause()
        }
        onDoubleClicked: ctl.toggleFullScreen()
    }

    // The stage's preview keeps its bottom for the channel's details and its top right for its
    // own buttons: there the controls are a small pill at the top left.
    Rectangle {
        id: pill
        objectName: "controlosCompactos"
        visible: ctl.compact && opacity > 0
        opacity: ctl.controlsShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        anchors { left: parent.left; top: parent.top; margins: 16 }
        width: compactLine.width + 8
        height: 48
        radius: height / 2
        color: Style.overVideo
        HoverHandler { onHoveredChanged: if (hovered) ctl.show() }
        Row {
            id: compactLine
            anchors.centerIn: parent
            IconButton {
                iconName: ctl.player.pause ? "play" : "pause"
                filled: ctl.player.pause
                hint: ctl.player.pause ? "Reproduzir" : "Pausa"
                onTriggered: ctl.player.togglePause()
            }
            IconButton {
                iconName: ctl.player.muted || ctl.player.volume <= 0 ? "volumeOff" : "volume"
                hint: ctl.player.muted ? "Ligar som" : "Sem som"
                onTriggered: ctl.player.toggleMuted()
            }
        }
    }

    Item {
        id: panel
        objectName: "controlos"
        visible: !ctl.compact && opacity > 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 96
        opacity: ctl.controlsShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
            }
        }
        // Keeps the controls up while the pointer rests on them.
        HoverHandler { onHoveredChanged: if (hovered) ctl.show() }

        // Seek bar.
        Item {
            id: bar
            objectName: "barraTempo"
            visible: !ctl.live && ctl.player.seekable && ctl.player.duration > 0
            // The arrows of the video seek; the time beside the buttons says where it is.
            Accessible.role: Accessible.Slider
            Accessible.name: "Posição"
            anchors { left: parent.left; right: parent.right; bottom: line.top; leftMargin: 20; rightMargin: 20; bottomMargin: 4 }
            height: 18
            property real fraction: ctl.player.duration > 0 ? Math.min(1, ctl.player.position / ctl.player.duration) : 0
            Rectangle {
                id: track
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                height: barArea.containsMouse ? 6 : 4
                radius: height / 2
                color: Style.playerTrack
                Rectangle {
                    width: parent.width * (barArea.pressed ? barArea.mouseFraction : bar.fraction)
                    height: parent.height
                    radius: parent.radius
                    color: Fx.accent
                }
            }
            Rectangle {
                width: 14; height: 14; radius: width / 2
                color: Style.text
                visible: barArea.containsMouse || barArea.pressed
                x: track.width * (barArea.pressed ? barArea.mouseFraction : bar.fraction) - width / 2
                anchors.verticalCenter: parent.verticalCenter
            }
            MouseArea {
                id: barArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                property real mouseFraction: Math.max(0, Math.min(1, mouseX / width))
                onReleased: ctl.player.goTo(mouseFraction * ctl.player.duration)
            }
        }

        Row {
            id: line
            anchors { left: parent.left; bottom: parent.bottom; leftMargin: 12; bottomMargin: 14 }
            spacing: Style.spacingTight

            IconButton {
                objectName: "botaoPausa"
                iconName: ctl.player.pause ? "play" : "pause"
                filled: ctl.player.pause
                hint: ctl.player.pause ? "Reproduzir" : "Pausa"
                onTriggered: ctl.player.togglePause()
            }
            IconButton {
                objectName: "botaoSom"
                iconName: ctl.player.muted || ctl.player.volume <= 0 ? "volumeOff" : "volume"
                hint: ctl.player.muted ? "Ligar som" : "Sem som"
                onTriggered: ctl.player.toggleMuted()
            }
            // Volume slider.
            Item {
                objectName: "volume"
                width: 96; height: 40
                // ↑/↓ of the video change it; a screen reader reads its level.
                Accessible.role: Accessible.Slider
                Accessible.name: "Volume"
                Accessible.description: ctl.player.muted ? "Sem som" : ctl.player.volume + " %"
                Rectangle {
                    id: volumeTrack
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                    height: 4; radius: height / 2
                    color: Style.playerTrack
                    Rectangle {
                        height: parent.height; radius: height / 2
                        width: parent.width * (ctl.player.muted ? 0 : ctl.player.volume / 100)
                        color: Style.text
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    function apply(x) { ctl.player.changeVolume(Math.round(Math.max(0, Math.min(1, x / width)) * 100)) }
                    onPressed: (m) => apply(m.x)
                    onPositionChanged: (m) => { if (pressed) apply(m.x) }
                    onWheel: (w) => ctl.player.changeVolume(ctl.player.volume + (w.angleDelta.y > 0 ? 5 : -5))
                }
            }
            LiteralText {
                objectName: "tempo"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                // A live stream has no useful clock: it says so instead.
                color: ctl.live ? Style.live : Style.text
                font.pixelSize: ctl.live ? Style.fontNote : Style.fontBody
                font.weight: ctl.live ? Font.Bold : Font.DemiBold
                font.letterSpacing: ctl.live ? 1 : 0
                text: ctl.live ? "● AO VIVO"
                      : ctl.player.duration <= 0 ? ctl.time(ctl.player.position)
                      : ctl.time(ctl.player.position) + " / " + ctl.time(ctl.player.duration)
            }
        }

        IconButton {
            objectName: "botaoPistas"
            anchors { right: fullScreenButton.left; rightMargin: Style.spacingTight; verticalCenter: line.verticalCenter }
            iconName: "tracks"
            hint: "Áudio e legendas"
            onTriggered: {
                ctl.menuOpen = !ctl.menuOpen
                ctl.show()
            }
        }
        IconButton {
            id: fullScreenButton
            objectName: "botaoEcraInteiroLeitor"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: line.verticalCenter }
            iconName: ctl.fullScreen ? "exitFullScreen" : "fullScreen"
            hint: ctl.fullScreen ? "Sair do ecrã inteiro" : "Ecrã inteiro"
            onTriggered: ctl.toggleFullScreen()
        }
    }

    // The tracks menu, over the right end of the bar.
    Rectangle {
        id: menu
        objectName: "menuPistas"
        visible: ctl.menuOpen && !ctl.compact
        anchors { right: parent.right; bottom: panel.top; rightMargin: 12; bottomMargin: Style.spacingTight }
        width: 320
        height: menuColumn.implicitHeight + 2 * Style.spacingMedium
        radius: Style.radiusCard
        color: Style.overVideo
        border.width: 1
        border.color: Style.hairline
        HoverHandler { onHoveredChanged: if (hovered) ctl.show() }
        MouseArea { anchors.fill: parent } // clicks on the menu never reach the video

        component MenuRow: Rectangle {
            id: row
            property string label
            property bool selected: false
            signal chosen
            width: menuColumn.width
            height: 34
            radius: Style.radiusSmall
            color: rowArea.containsMouse ? Style.fillStrong : Style.clear
            activeFocusOnTab: true
            Accessible.role: Accessible.RadioButton
            Accessible.name: row.label
            Accessible.checked: row.selected
            Keys.onPressed: (e) => {
                if (e.key === Qt.Key_Space || e.key === Qt.Key_Return || e.key === Qt.Key_Enter) {
                    row.chosen()
                    e.accepted = true
                }
            }
            LiteralText {
                anchors { left: parent.left; leftMargin: Style.spacingRow; right: parent.right; rightMargin: Style.spacingRow; verticalCenter: parent.verticalCenter }
                text: (row.selected ? "✓  " : "    ") + row.label
                color: row.selected ? Fx.accent : Style.text
                font.pixelSize: Style.fontBody
                font.weight: row.selected ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
            }
            FocusRing { controlRadius: row.radius }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.chosen()
            }
        }

        Column {
            id: menuColumn
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Style.spacingMedium }
            spacing: Style.spacingHair

            LiteralText { text: "Áudio"; color: Style.textSecondary; font.pixelSize: Style.fontNote; font.weight: Font.Bold; bottomPadding: Style.spacingTight }
            LiteralText {
                visible: ctl.player.audioTracks.length === 0
                text: "Sem pistas de áudio"
                color: Style.textMuted
                font.pixelSize: Style.fontBody
                leftPadding: Style.spacingRow
            }
            Repeater {
                objectName: "pistasAudio"
                model: ctl.player.audioTracks
                MenuRow {
                    required property var modelData
                    objectName: "pistaAudio" + modelData.id
                    label: modelData.label
                    selected: modelData.selected
                    onChosen: ctl.player.selectAudio(modelData.id)
                }
            }
            LiteralText { text: "Legendas"; color: Style.textSecondary; font.pixelSize: Style.fontNote; font.weight: Font.Bold; topPadding: Style.spacingCompact; bottomPadding: Style.spacingTight }
            Repeater {
                objectName: "pistasLegendas"
                model: ctl.player.subtitleTracks
                MenuRow {
                    required property var modelData
                    objectName: "pistaLegenda" + modelData.id
                    label: modelData.label
                    selected: modelData.selected
                    onChosen: ctl.player.selectSubtitle(modelData.id)
                }
            }
            Rectangle { width: menuColumn.width; height: 1; color: Style.hairline }
            MenuRow {
                objectName: "entradaInfoSinal"
                label: "Informação do sinal"
                selected: ctl.infoShown
                onChosen: ctl.toggleInfo()
            }
        }
    }

    // The stream's information, at the top left, read again every second while shown.
    Rectangle {
        id: info
        objectName: "infoSinal"
        visible: ctl.infoShown
        anchors { left: parent.left; top: parent.top; margins: 16 }
        width: infoColumn.implicitWidth + 2 * Style.spacingMedium
        height: infoColumn.implicitHeight + 2 * Style.spacingMedium
        radius: Style.radiusControl
        color: Style.overVideo
        Timer {
            interval: 1000
            repeat: true
            running: info.visible
            onTriggered: ctl.player.refreshInfo()
        }
        Column {
            id: infoColumn
            anchors { left: parent.left; top: parent.top; margins: Style.spacingMedium }
            spacing: Style.spacingTight
            Repeater {
                model: ctl.player.infoLines
                LiteralText {
                    required property string modelData
                    text: modelData
                    color: Style.text
                    font.pixelSize: Style.fontNote
                }
            }
        }
    }

    // A stream that broke off is being opened again: said over its last picture.
    Rectangle {
        objectName: "aRestabelecer"
        visible: ctl.player.reconnecting
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 24 }
        width: reconnectLine.implicitWidth + 2 * Style.spacingRoomy
        height: 40
        radius: height / 2
        color: Style.overVideo
        Row {
            id: reconnectLine
            anchors.centerIn: parent
            spacing: Style.iconGap
            LineIcon { anchors.verticalCenter: parent.verticalCenter; name: "refresh"; size: 18; color: Style.text }
            LiteralText {
                anchors.verticalCenter: parent.verticalCenter
                text: "A restabelecer a ligação…"
                color: Style.text
                font.pixelSize: Style.fontBody
                font.weight: Font.DemiBold
            }
        }
    }
}
