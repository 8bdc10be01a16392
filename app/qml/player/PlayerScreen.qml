import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Teluma

// Plays one stream. Full page: a top bar with the back arrow and the title over the video.
// Inline (the live stage): only the video and its controls. Either way the video view
// (`vista`) can leave the page and fill the window in full screen, carrying the running player
// with it, and come back.
Item {
    id: root
    objectName: "playerScreen"

    property string title
    property string url
    property bool live: false
    property string itemId
    property bool inline: false
    property LeitorPega pega: null

    readonly property alias estado: st
    readonly property alias vista: vista

    PlayerScreenState {
        id: st
        title: root.title
        url: root.url
        live: root.live
        itemId: root.itemId
        emLinha: root.inline
    }

    Rectangle { anchors.fill: parent; color: Style.videoBackground }

    // Top bar of the full page.
    Rectangle {
        id: barra
        visible: !root.inline
        height: root.inline ? 0 : 56
        anchors { left: parent.left; right: parent.right; top: parent.top }
        color: Style.videoBackground
        z: 1

        Rectangle {
            id: voltar
            objectName: "voltar"
            width: 40; height: 40; radius: 20
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            color: areaVoltar.containsMouse ? Style.fillStrong : "transparent"
            LineIcon { anchors.centerIn: parent; nome: "voltar"; tamanho: 22 }
            MouseArea {
                id: areaVoltar
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.fechar()
            }
        }
        Text {
            anchors { left: voltar.right; leftMargin: 12; right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            text: root.title
            color: Style.text
            font.pixelSize: 18
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    // Where the video view lives while it is not in full screen.
    Item {
        id: lugar
        anchors { left: parent.left; right: parent.right; top: barra.bottom; bottom: parent.bottom }
    }

    function fechar() {
        if (vista.ecraInteiro) vista.sairEcraInteiro()
        Navigator.pop()
    }

    Item {
        id: vista
        objectName: "vistaLeitor"
        parent: lugar
        anchors.fill: parent
        focus: true
        clip: true

        property bool ecraInteiro: false
        property int visibilidadeAntes: Window.Windowed

        function entrarEcraInteiro() {
            if (ecraInteiro || !root.Window.window) return
            const janela = root.Window.window
            visibilidadeAntes = janela.visibility === Window.FullScreen ? Window.Windowed : janela.visibility
            ecraInteiro = true
            parent = janela.contentItem
            z = 1000
            janela.showFullScreen()
            forceActiveFocus()
        }
        function sairEcraInteiro() {
            if (!ecraInteiro) return
            const janela = root.Window.window
            ecraInteiro = false
            parent = lugar
            z = 0
            if (janela) {
                if (visibilidadeAntes === Window.Maximized) janela.showMaximized()
                else janela.showNormal()
            }
            forceActiveFocus()
        }
        function alternarEcraInteiro() {
            if (ecraInteiro) sairEcraInteiro(); else entrarEcraInteiro()
        }

        Rectangle { anchors.fill: parent; color: Style.videoBackground }

        MpvVideo {
            id: video
            objectName: "video"
            anchors.fill: parent
            leitor: st.leitor
        }

        BusyIndicator {
            anchors.centerIn: parent
            running: st.leitor.aCarregar
            visible: running
        }

        // A stream that cannot be played says so instead of leaving a black screen.
        Column {
            objectName: "falhaLeitor"
            anchors.centerIn: parent
            visible: st.leitor.falhou
            spacing: 10
            LineIcon { anchors.horizontalCenter: parent.horizontalCenter; nome: "erro"; tamanho: 40; cor: Style.textIdle }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Não foi possível reproduzir este conteúdo."
                color: Style.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
        }

        PlayerControls {
            id: controlos
            anchors.fill: parent
            leitor: st.leitor
            live: root.live
            ecraInteiro: vista.ecraInteiro
            compacto: root.inline && !vista.ecraInteiro
            onAlternarEcraInteiro: vista.alternarEcraInteiro()
        }

        Keys.onPressed: (e) => {
            const l = st.leitor
            switch (e.key) {
            case Qt.Key_Space: l.alternarPausa(); break
            case Qt.Key_F: vista.alternarEcraInteiro(); break
            case Qt.Key_Escape:
                if (vista.ecraInteiro) vista.sairEcraInteiro()
                else if (!root.inline) root.fechar()
                else return
                break
            case Qt.Key_M: l.alternarMudo(); break
            case Qt.Key_Left: l.saltar(-5); break
            case Qt.Key_Right: l.saltar(5); break
            case Qt.Key_Up: l.alterarVolume(l.volume + 5); break
            case Qt.Key_Down: l.alterarVolume(l.volume - 5); break
            default: return
            }
            controlos.mostrar()
            e.accepted = true
        }
    }

    // Leaving with the view in full screen (stage stopped, page closed) gives the window back.
    Component.onDestruction: vista.sairEcraInteiro()

    Component.onCompleted: {
        if (pega) pega.vista = vista
        st.iniciar()
        if (!inline) vista.forceActiveFocus()
    }
}
