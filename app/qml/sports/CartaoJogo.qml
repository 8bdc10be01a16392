import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// One match in one row: when and where, home side, score, away side, channels. A live match
// is set apart by its accent time line and border.
Rectangle {
    id: cartao

    // The accent at opacity a. Built from Fx.accent in QML, unlike Fx.brilho(), so that
    // bindings follow a new brand accent.
    function tinta(a) {
        return Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, a)
    }
    property string estado
    property string quando
    property string comp
    property string casaNome
    property string casaEmblema
    property string foraNome
    property string foraEmblema
    property string placar
    property string canais

    readonly property bool aoVivo: estado === "live"

    implicitHeight: 78
    radius: 14
    color: Fx.superficie
    border.width: 1
    border.color: aoVivo ? cartao.tinta(0.5) : Qt.rgba(1, 1, 1, 0.07)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 18

        ColumnLayout {
            Layout.preferredWidth: 116
            Layout.maximumWidth: 116
            spacing: 4
            Label {
                objectName: "quando"
                Layout.fillWidth: true
                text: cartao.quando
                color: cartao.aoVivo ? Fx.accent : "#A8A8A8"
                font.pixelSize: 13
                font.weight: cartao.aoVivo ? Font.ExtraBold : Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                objectName: "competicao"
                Layout.fillWidth: true
                text: cartao.comp
                color: "#858585"
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Equipa {
            objectName: "casa"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            nome: cartao.casaNome
            emblema: cartao.casaEmblema
        }

        Label {
            objectName: "placar"
            Layout.minimumWidth: 76
            text: cartao.placar !== "" ? cartao.placar : "vs"
            color: cartao.placar !== "" ? "white" : "#8A8A8A"
            font.pixelSize: cartao.placar !== "" ? 24 : 15
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }

        Equipa {
            objectName: "fora"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            fora: true
            nome: cartao.foraNome
            emblema: cartao.foraEmblema
        }

        Label {
            objectName: "canais"
            Layout.preferredWidth: 150
            Layout.maximumWidth: 150
            // Lines break between channels, never inside a channel's name.
            text: cartao.canais.split(" · ").map(n => n.replace(/ /g, "\u00a0")).join(" · ")
            color: "#8A8A8A"
            font.pixelSize: 12
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
