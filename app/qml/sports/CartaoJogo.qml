import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// One match in one row: when and where, home side, score, away side, channels. A live match
// is set apart by its accent time line and border.
Rectangle {
    id: card

    // The accent at opacity a. Built from Fx.accent in QML, unlike Fx.brilho(), so that
    // bindings follow a new brand accent.
    function tint(a) {
        return Qt.rgba(Fx.accent.r, Fx.accent.g, Fx.accent.b, a)
    }
    property string status
    property string quando
    property string comp
    property string homeName
    property string homeEmblem
    property string awayName
    property string awayEmblem
    property string score
    property string channels

    readonly property bool live: status === "live"

    implicitHeight: 78
    radius: 14
    color: Fx.surface
    border.width: 1
    border.color: live ? card.tint(0.5) : Qt.rgba(1, 1, 1, 0.07)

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
                text: card.quando
                color: card.live ? Fx.accent : "#A8A8A8"
                font.pixelSize: 13
                font.weight: card.live ? Font.ExtraBold : Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                objectName: "competicao"
                Layout.fillWidth: true
                text: card.comp
                color: "#858585"
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Equipa {
            objectName: "home"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            nome: card.homeName
            emblema: card.homeEmblem
        }

        Label {
            objectName: "score"
            Layout.minimumWidth: 76
            text: card.score !== "" ? card.score : "vs"
            color: card.score !== "" ? "white" : "#8A8A8A"
            font.pixelSize: card.score !== "" ? 24 : 15
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }

        Equipa {
            objectName: "away"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            away: true
            nome: card.awayName
            emblema: card.awayEmblem
        }

        Label {
            objectName: "channels"
            Layout.preferredWidth: 150
            Layout.maximumWidth: 150
            // Lines break between channels, never inside a channel's name.
            text: card.channels.split(" · ").map(n => n.replace(/ /g, "\u00a0")).join(" · ")
            color: "#8A8A8A"
            font.pixelSize: 12
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
