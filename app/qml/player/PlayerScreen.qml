import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Teluma

// Plays one stream. Full page: a top bar with the back arrow and the title over the video.
// Inline (the live stage): only the video and its controls. Either way the video view
// (`vista`) can leave the page and fill the window in full screen, carrying the running player
// with it, and come back. A full page hands the keyboard to the video view.
//
// A live channel opened from a list (`channels`) changes channel where the picture is:
// PageUp/PageDown and the mouse's forward/back buttons, Backspace (or 0) for the previous
// channel, digits for a number; I shows what is on, L or Enter the list over the picture.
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
    // For the desktop's media controls: the channel or station, the programme on air and the
    // address of the logo or poster (see PlayerScreenState).
    property string channelName
    property string programme
    property string art
    // Zapping: the list the channel was opened from (rows with "channelId", "channel" and
    // "number"), its heading, and the channel's id.
    property var channels: null
    property string channelsName
    property string channelId
    // The player zapped to another channel (a map of the item).
    signal zapped(var channel)

    readonly property alias screenState: st
    readonly property alias vista: vista
    // The video shows a picture of the stream it plays.
    readonly property bool showsPicture: video.withImage

    PlayerScreenState {
        id: st
        title: root.title
        url: root.url
        live: root.live
        replay: root.replay
        itemId: root.itemId
        inlineMode: root.inline
        channelName: root.channelName
        programme: root.programme
        art: root.art
        channels: root.channels
        channelsName: root.channelsName
        channelId: root.channelId
        onZapped: (channel) => {
            if (!root.small) info.show()
            root.zapped(channel)
        }
    }

    // The stage's preview, not in full screen: too small for what goes over the picture.
    readonly property bool small: root.inline && !vista.fullScreen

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
            text: st.title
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
        const small = root.small
        // The list over the picture has the arrows and Enter while it is open.
        if (zapList.shown) {
            switch (key) {
            case Qt.Key_Up: zapList.move(-1); return true
            case Qt.Key_Down: zapList.move(1); return true
            case Qt.Key_Return:
            case Qt.Key_Enter: zapList.tuneCursor(); return true
            case Qt.Key_Escape:
            case Qt.Key_L: zapList.close(); return true
            }
        }
        // A stream that did not come back: Space or Enter try again, as "Tentar de novo" does,
        // so the keyboard alone gets the picture back in full screen too.
        if (l.playbackState === MpvPlayer.Failed && !small &&
                (key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter)) {
            l.retry()
            return true
        }
        if (st.canZap) {
            if (key >= Qt.Key_0 && key <= Qt.Key_9) {
                st.typeDigit(key - Qt.Key_0)
                return true
            }
            switch (key) {
            case Qt.Key_PageUp: st.zapBy(1); return true
            case Qt.Key_PageDown: st.zapBy(-1); return true
            case Qt.Key_Backspace: return st.eraseDigit() || st.zapPrevious()
            case Qt.Key_Return:
            case Qt.Key_Enter:
                if (st.confirmTyped()) return true
                if (small) return false
                if (info.shown) info.hide()
                else zapList.open()
                return true
            case Qt.Key_L:
                if (small) return false
                zapList.open()
                return true
            case Qt.Key_Escape:
                if (st.cancelTyped()) return true
                if (info.shown) {
                    info.hide()
                    return true
                }
                break
            }
        }
        if (key === Qt.Key_I && root.live && !small) {
            if (info.shown) info.hide()
            else info.show()
            return true
        }
        switch (key) {
        case Qt.Key_Space: l.togglePause(); break
        case Qt.Key_F: vista.toggleFullScreen(); break
        case Qt.Key_Escape:
            if (vista.fullScreen) vista.leaveFullScreen()
            else if (!root.inline) root.dismiss()
            else return false
            break
        case Qt.Key_M: l.toggleMuted(); break
        case Qt.Key_A: l.cycleAudio(); break
        case Qt.Key_S: l.cycleSubtitles(); break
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
            running: st.player.playbackState === MpvPlayer.Loading && !st.player.reconnecting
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

        // A stream that cannot be played says so instead of leaving a black screen (over a
        // dimmed last picture when it played before).
        Rectangle {
            anchors.fill: parent
            z: 1
            visible: st.player.playbackState === MpvPlayer.Failed
            color: Style.overVideo
        }
        Column {
            objectName: "falhaLeitor"
            anchors.centerIn: parent
            z: 1 // over the controls, whose clicks would pause instead of "Tentar de novo"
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
            Btn {
                objectName: "tentarDeNovo"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "refresh"
                label: "Tentar de novo"
                onTriggered: st.player.retry()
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

        // The mouse's back and forward buttons change channel; every other button passes.
        MouseArea {
            anchors.fill: parent
            enabled: st.canZap
            acceptedButtons: Qt.BackButton | Qt.ForwardButton
            onPressed: (m) => st.zapBy(m.button === Qt.ForwardButton ? 1 : -1)
        }

        ZapInfoBar {
            id: info
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24; bottomMargin: 104 }
            channel: root.live ? (st.canZap ? st.channel : { name: st.title }) : ({})
            number: st.channelNumber
            shownMs: st.infoBarMs
        }

        ZapChannelList {
            id: zapList
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 24; bottomMargin: 104 }
            model: st.channels
            heading: st.channelsName
            playingLine: st.channelLine
            onTune: (line) => {
                close()
                st.zapToLine(line)
            }
        }

        ZapDigits {
            anchors { right: parent.right; top: parent.top; margins: 32 }
            digits: st.typed
            matches: st.typedMatches
        }

        Keys.onPressed: (e) => {
            // Shift+I: the stream's information (I alone belongs to the channel's).
            if (e.key === Qt.Key_I && (e.modifiers & Qt.ShiftModifier)) {
                controls.toggleInfo()
                e.accepted = true
                return
            }
            e.accepted = root.handleKey(e.key)
        }
    }

    // Leaving with the view in full screen (stage stopped, page closed) gives the window back.
    Component.onDestruction: vista.leaveFullScreen()

    Component.onCompleted: {
        if (pega) pega.vista = vista
        st.launch()
        if (!inline) vista.forceActiveFocus()
    }
}
