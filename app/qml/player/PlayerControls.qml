import QtQuick
import Teluma

// Desktop playback controls over the video: play/pause, volume with mute, elapsed and total
// time, a seek bar and the full-screen toggle. They show on mouse movement and hide after
// 3 s without it (the pointer hides with them).
Item {
    id: ctl
    property MpvPlayer player
    property bool live: false
    property bool fullScreen: false
    // The stage's preview: only play/pause and mute, in a pill at the top left.
    property bool compact: false
    property bool controlsShown: true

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
        onTriggered: ctl.controlsShown = false
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: ctl.controlsShown ? Qt.ArrowCursor : Qt.BlankCursor
        onPositionChanged: ctl.show()
        onClicked: {
            ctl.show()
            if (!ctl.compact) ctl.player.togglePause()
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
            objectName: "botaoEcraInteiroLeitor"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: line.verticalCenter }
            iconName: ctl.fullScreen ? "exitFullScreen" : "fullScreen"
            hint: ctl.fullScreen ? "Sair do ecrã inteiro" : "Ecrã inteiro"
            onTriggered: ctl.toggleFullScreen()
        }
    }
}
