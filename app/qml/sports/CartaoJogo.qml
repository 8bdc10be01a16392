import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// One match in one row: when and where, home side, score, away side, channels. A live match
// is set apart by its accent time line and border.
Rectangle {
    id: card

    property string status
    property string timeLine
    property string competition
    property string homeName
    property string homeEmblem
    property string awayName
    property string awayEmblem
    property string score
    property string channels

    readonly property bool live: status === "live"

    // Read as one line: who plays whom and how it stands; when, where and on which channels after.
    Accessible.role: Accessible.ListItem
    Accessible.name: homeName + " " + (score !== "" ? score : "contra") + " " + awayName
    Accessible.description: timeLine + ". " + competition + (channels !== "" ? ". " + channels : "")
    Accessible.focusable: true

    implicitHeight: 78
    radius: Style.radiusCard
    color: Style.surface
    border.width: 1
    border.color: live ? Style.tint(0.5) : Qt.rgba(1, 1, 1, 0.07)

    FocusRing { controlRadius: card.radius }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: Style.spacingLarge

        ColumnLayout {
            Layout.preferredWidth: 116
            Layout.maximumWidth: 116
            spacing: Style.spacingTight
            LiteralLabel {
                objectName: "quando"
                Layout.fillWidth: true
                text: card.timeLine
                color: card.live ? Fx.accent : Style.textDetail
                font.pixelSize: Style.fontNote
                font.weight: card.live ? Font.ExtraBold : Font.DemiBold
                elide: Text.ElideRight
            }
            LiteralLabel {
                objectName: "competicao"
                Layout.fillWidth: true
                text: card.competition
                color: Style.textCompetition
                font.pixelSize: Style.fontSmall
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

        LiteralLabel {
            objectName: "score"
            Layout.minimumWidth: 76
            text: card.score !== "" ? card.score : "vs"
            color: card.score !== "" ? Style.text : Style.textMuted
            font.pixelSize: card.score !== "" ? 24 : Style.fontLarge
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

        LiteralLabel {
            objectName: "channels"
            Layout.preferredWidth: 150
            Layout.maximumWidth: 150
            // Lines break between channels, never inside a channel's name.
            text: card.channels.split(" · ").map(n => n.replace(/ /g, "\u00a0")).join(" · ")
            color: Style.textMuted
            font.pixelSize: Style.fontSmall
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
