import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// One match in one row: when and where, home side, score, away side, channels. A live match
// is set apart by its accent time line and border.
Rectangle {
    id: cartao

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
    radius: Style.radiusCard
    color: Style.surface
    border.width: 1
    border.color: aoVivo ? Style.tint(0.5) : Qt.rgba(1, 1, 1, 0.07)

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
                color: cartao.aoVivo ? Fx.accent : Style.textDetail
                font.pixelSize: Style.fontNote
                font.weight: cartao.aoVivo ? Font.ExtraBold : Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                objectName: "competicao"
                Layout.fillWidth: true
                text: cartao.comp
                color: Style.textCompetition
                font.pixelSize: Style.fontSmall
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
            color: cartao.placar !== "" ? Style.text : Style.textMuted
            font.pixelSize: cartao.placar !== "" ? 24 : Style.fontLarge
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
            color: Style.textMuted
            font.pixelSize: Style.fontSmall
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
