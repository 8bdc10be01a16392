import QtQuick
import Teluma

// Desktop playback controls over the video: play/pause, volume with mute, elapsed and total
// time, a seek bar and the full-screen toggle. They show on mouse movement and hide after
// 3 s without it (the pointer hides with them).
Item {
    id: ctl
    property Leitor leitor
    property bool live: false
    property bool ecraInteiro: false
    // The stage's preview: only play/pause and mute, in a pill at the top left.
    property bool compacto: false
    property bool visiveis: true

    signal alternarEcraInteiro

    function mostrar() {
        visiveis = true
        esconder.restart()
    }

    function tempo(s) {
        if (!isFinite(s) || s < 0) s = 0
        s = Math.floor(s)
        const h = Math.floor(s / 3600), m = Math.floor((s % 3600) / 60), r = s % 60
        const dd = (n) => (n < 10 ? "0" : "") + n
        return h > 0 ? h + ":" + dd(m) + ":" + dd(r) : m + ":" + dd(r)
    }

    Timer {
        id: esconder
        interval: 3000
        running: true
        onTriggered: ctl.visiveis = false
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: ctl.visiveis ? Qt.ArrowCursor : Qt.BlankCursor
        onPositionChanged: ctl.mostrar()
        onClicked: {
            ctl.mostrar()
            if (!ctl.compacto) ctl.leitor.alternarPausa()
        }
        onDoubleClicked: ctl.alternarEcraInteiro()
    }

    // The stage's preview keeps its bottom for the channel's details and its top right for its
    // own buttons: there the controls are a small pill at the top left.
    Rectangle {
        id: pilula
        objectName: "controlosCompactos"
        visible: ctl.compacto && opacity > 0
        opacity: ctl.visiveis ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        anchors { left: parent.left; top: parent.top; margins: 16 }
        width: linhaCompacta.width + 8
        height: 48
        radius: 24
        color: Style.overVideo
        HoverHandler { onHoveredChanged: if (hovered) ctl.mostrar() }
        Row {
            id: linhaCompacta
            anchors.centerIn: parent
            PlayerButton {
                icone: ctl.leitor.pausa ? "reproduzir" : "pausa"
                cheio: ctl.leitor.pausa
                dica: ctl.leitor.pausa ? "Reproduzir" : "Pausa"
                onAcionado: ctl.leitor.alternarPausa()
            }
            PlayerButton {
                icone: ctl.leitor.mudo || ctl.leitor.volume <= 0 ? "somRiscado" : "som"
                dica: ctl.leitor.mudo ? "Ligar som" : "Sem som"
                onAcionado: ctl.leitor.alternarMudo()
            }
        }
    }

    Item {
        id: painel
        objectName: "controlos"
        visible: !ctl.compacto && opacity > 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 96
        opacity: ctl.visiveis ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
            }
        }
        // Keeps the controls up while the pointer rests on them.
        HoverHandler { onHoveredChanged: if (hovered) ctl.mostrar() }

        // Seek bar.
        Item {
            id: barra
            objectName: "barraTempo"
            visible: !ctl.live && ctl.leitor.pesquisavel && ctl.leitor.duracao > 0
            anchors { left: parent.left; right: parent.right; bottom: linha.top; leftMargin: 20; rightMargin: 20; bottomMargin: 4 }
            height: 18
            property real fracao: ctl.leitor.duracao > 0 ? Math.min(1, ctl.leitor.posicao / ctl.leitor.duracao) : 0
            Rectangle {
                id: pista
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                height: areaBarra.containsMouse ? 6 : 4
                radius: height / 2
                color: Style.playerTrack
                Rectangle {
                    width: parent.width * (areaBarra.pressed ? areaBarra.fracaoRato : barra.fracao)
                    height: parent.height
                    radius: parent.radius
                    color: Fx.accent
                }
            }
            Rectangle {
                width: 14; height: 14; radius: 7
                color: Style.text
                visible: areaBarra.containsMouse || areaBarra.pressed
                x: pista.width * (areaBarra.pressed ? areaBarra.fracaoRato : barra.fracao) - width / 2
                anchors.verticalCenter: parent.verticalCenter
            }
            MouseArea {
                id: areaBarra
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                property real fracaoRato: Math.max(0, Math.min(1, mouseX / width))
                onReleased: ctl.leitor.irPara(fracaoRato * ctl.leitor.duracao)
            }
        }

        Row {
            id: linha
            anchors { left: parent.left; bottom: parent.bottom; leftMargin: 12; bottomMargin: 14 }
            spacing: 4

            PlayerButton {
                objectName: "botaoPausa"
                icone: ctl.leitor.pausa ? "reproduzir" : "pausa"
                cheio: ctl.leitor.pausa
                dica: ctl.leitor.pausa ? "Reproduzir" : "Pausa"
                onAcionado: ctl.leitor.alternarPausa()
            }
            PlayerButton {
                objectName: "botaoSom"
                icone: ctl.leitor.mudo || ctl.leitor.volume <= 0 ? "somRiscado" : "som"
                dica: ctl.leitor.mudo ? "Ligar som" : "Sem som"
                onAcionado: ctl.leitor.alternarMudo()
            }
            // Volume slider.
            Item {
                objectName: "volume"
                width: 96; height: 40
                Rectangle {
                    id: pistaVol
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                    height: 4; radius: 2
                    color: Style.playerTrack
                    Rectangle {
                        height: parent.height; radius: 2
                        width: parent.width * (ctl.leitor.mudo ? 0 : ctl.leitor.volume / 100)
                        color: Style.text
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    function aplicar(x) { ctl.leitor.alterarVolume(Math.round(Math.max(0, Math.min(1, x / width)) * 100)) }
                    onPressed: (m) => aplicar(m.x)
                    onPositionChanged: (m) => { if (pressed) aplicar(m.x) }
                    onWheel: (w) => ctl.leitor.alterarVolume(ctl.leitor.volume + (w.angleDelta.y > 0 ? 5 : -5))
                }
            }
            Text {
                objectName: "tempo"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                // A live stream has no useful clock: it says so instead.
                color: ctl.live ? Style.live : Style.text
                font.pixelSize: ctl.live ? Style.fontNote : Style.fontBody
                font.weight: ctl.live ? Font.Bold : Font.DemiBold
                font.letterSpacing: ctl.live ? 1 : 0
                text: ctl.live ? "● AO VIVO"
                      : ctl.leitor.duracao <= 0 ? ctl.tempo(ctl.leitor.posicao)
                      : ctl.tempo(ctl.leitor.posicao) + " / " + ctl.tempo(ctl.leitor.duracao)
            }
        }

        PlayerButton {
            objectName: "botaoEcraInteiroLeitor"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: linha.verticalCenter }
            icone: ctl.ecraInteiro ? "sairEcraInteiro" : "ecraInteiro"
            dica: ctl.ecraInteiro ? "Sair do ecrã inteiro" : "Ecrã inteiro"
            onAcionado: ctl.alternarEcraInteiro()
        }
    }
}
