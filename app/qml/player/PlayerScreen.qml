import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Teluma

// Plays one stream. Full page: a top bar with the back arrow and the title over the video.
// Inline (the live stage): only the video and its controls. Either way the video view
// (`vista`) can leave the page and fill the window in full screen, carrying the running player
// with it, and come back. A full page hands the keyboard to the video view.
FocusScope {
    id: root
    objectName: "playerScreen"

    property string title
    property string url
    property bool live: false
    // A catch-up programme (live, with an end of its own).
    property bool replay: false
    property string itemId
    property bool inline: false
    property LeitorPega pega: null

    readonly property alias screenState: st
    readonly property alias vista: vista

    PlayerScreenState {
        id: st
        title: root.title
        url: root.url
        live: root.live
        replay: root.replay
        itemId: root.itemId
        inlineMode: root.inline
    }

    Rectangle { anchors.fill: parent; color: Style.videoBackground }

    // Top bar of the full page.
    Rectangle {
        id: bar
        visible: !root.inline
        height: root.inline ? 0 : 56
        anchors { left: parent.left; right: parent.right; top: parent.top }
        color: Style.videoBackground
        z: 1

        IconButton {
            id: back
            objectName: "voltar"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            iconName: "back"
            hint: "Voltar"
            onTriggered: root.dismiss()
        }
        LiteralText {
            anchors { left: back.right; leftMargin: 12; right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            text: root.title
            Accessible.role: Accessible.Heading
            Accessible.name: text
            color: Style.text
            font.pixelSize: Style.fontBar
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    // Where the video view lives while it is not in full screen.
    Item {
        id: slot
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
    }

    // The player's keys; true when the key was used. Inline (the stage) the arrows up and down
    // belong to the channel list around it, so they pass; in full screen they set the volume.
    function handleKey(key) {
        const l = st.player
        const small = root.inline && !vista.fullScreen
        switch (key) {
        case Qt.Key_Space: l.togglePause(); break
        case Qt.Key_F: vista.toggleFullScreen(); break
        case Qt.Key_Escape:
            if (vista.fullScreen) vista.leaveFullScreen()
            else if (!root.inline) root.dismiss()
            else return false
            break
        case Qt.Key_M: l.toggleMuted(); break
        case Qt.Key_Left: l.skip(-5); break
        case Qt.Key_Right: l.skip(5); break
        case Qt.Key_Up:
            if (small) return false
            l.changeVolume(l.volume + 5)
            break
        case Qt.Key_Down:
            if (small) return false
            l.changeVolume(l.volume - 5)
            break
        default: return false
        }
        controls.show()
        return true
    }

    function dismiss() {
        if (vista.fullScreen) vista.leaveFullScreen()
        Navigator.pop()
    }

    Item {
        id: vista
        objectName: "vistaLeitor"
        parent: slot
        anchors.fill: parent
        // A full page takes the keys at once; the stage's player gets them from its section.
        focus: !root.inline
        clip: true
        // What a screen reader says when the video has the keyboard: what plays, and its keys.
        Accessible.role: Accessible.Pane
        Accessible.name: root.title !== "" ? root.title : "Vídeo"
        Accessible.description: "Espaço: pausa. F: ecrã inteiro. M: som. Setas: recuar, avançar e volume. Esc: sair."
        Accessible.focusable: true

        property bool fullScreen: false
        property int visibilityBefore: Window.Windowed

        function enterFullScreen() {
            if (fullScreen || !root.Window.window) return
            const window = root.Window.window
            visibilityBefore = window.visibility === Window.FullScreen ? Window.Windowed : window.visibility
            fullScreen = true
            parent = window.contentItem
            z = 1000
            window.showFullScreen()
            forceActiveFocus()
        }
        function leaveFullScreen() {
            if (!fullScreen) return
            const window = root.Window.window
            fullScreen = false
            parent = slot
            z = 0
            if (window) {
                if (visibilityBefore === Window.Maximized) window.showMaximized()
                else window.showNormal()
            }
            forceActiveFocus()
        }
        function toggleFullScreen() {
            if (fullScreen) leaveFullScreen(); else enterFullScreen()
        }

        Rectangle { anchors.fill: parent; color: Style.videoBackground }

        MpvVideo {
            id: video
            objectName: "video"
            anchors.fill: parent
            player: st.player
        }

        BusyIndicator {
            anchors.centerIn: parent
            running: st.player.playbackState === MpvPlayer.Loading
            visible: running
        }

        // A stream that plays without a picture (a radio station) shows what is playing instead
        // of a black screen. Decided a moment after playback starts, so a video's first frame
        // has had time to come; a single shot, so nothing redraws while it waits.
        property bool audioOnly: false
        Timer {
            id: audioCheck
            interval: 2000
            running: st.player.playing && !video.withImage && !vista.audioOnly
            onTriggered: vista.audioOnly = !video.withImage
        }
        Column {
            objectName: "soAudio"
            anchors.centerIn: parent
            visible: vista.audioOnly && !video.withImage && st.player.playbackState !== MpvPlayer.Failed
            spacing: Style.spacingComfortable
            LineIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "radio"; size: 72; color: Fx.accent }
            LiteralText {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, vista.width - 48)
                text: root.title
                color: Style.text
                font.pixelSize: Style.fontFigure
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }

        // A stream that cannot be played says so instead of leaving a black screen.
        Column {
            objectName: "falhaLeitor"
            anchors.centerIn: parent
            visible: st.player.playbackState === MpvPlayer.Failed
            spacing: Style.spacingRow
            LineIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error"; size: 40; color: Style.textIdle }
            LiteralText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Não foi possível reproduzir este conteúdo."
                color: Style.text
                font.pixelSize: Style.fontEmphasis
                font.weight: Font.DemiBold
            }
        }

        PlayerControls {
            id: controls
            anchors.fill: parent
            player: st.player
            live: root.live
            fullScreen: vista.fullScreen
            compact: root.inline && !vista.fullScreen
            onToggleFullScreen: vista.toggleFullScreen()
        }

        Keys.onPressed: (e) => { e.accepted = root.handleKey(e.key) }
    }

    // Leaving with the view in full screen (stage stopped, page closed) gives the window back.
    Component.onDestruction: vista.leaveFullScreen()

    Component.onCompleted: {
        if (pega) pega.vista = vista
        st.launch()
        if (!inline) vista.forceActiveFocus()
    }
}
