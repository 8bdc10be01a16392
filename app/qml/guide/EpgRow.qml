import QtQuick
import QtQuick.Layouts
import Teluma

// One programme of a guide: its times, its title (after an "AGORA" badge while it is on air)
// and description, and, when it can be replayed, a "Rever" pill; only then does the row take
// clicks, anywhere on it (or Enter, once the list's arrows have brought the focus here).
Pressable {
    id: row

    required property string start
    required property string end
    required property string title
    required property string description
    required property bool nowPlaying
    required property bool replay

    activeFocusOnTab: false
    Accessible.role: Accessible.ListItem
    Accessible.name: start + "–" + end + " " + title
    Accessible.description: (nowPlaying ? "Agora. " : replay ? "Rever. " : "") + description

    implicitHeight: content.implicitHeight + 24
    radius: Style.radiusTile
    color: nowPlaying ? Style.tint(0.10) : Style.programmeRow
    border.width: 1
    border.color: nowPlaying ? Style.tint(0.40) : Style.hairline

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacingMedium

        LiteralText {
            objectName: "horasPrograma"
            Layout.preferredWidth: 60
            Layout.alignment: Qt.AlignTop
            text: row.start + "\n" + row.end
            color: row.nowPlaying ? Fx.accent : Style.textIdle
            font.pixelSize: Style.fontNote
            font.bold: true
            lineHeight: 1.4
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: Style.spacingTight

            RowLayout {
                Layout.fillWidth: true
                spacing: Style.spacingCompact
                Rectangle {
                    objectName: "agora"
                    visible: row.nowPlaying
                    radius: Style.radiusBadge
                    color: Fx.accent
                    implicitWidth: nowLabel.implicitWidth + 12
                    implicitHeight: nowLabel.implicitHeight + 4
                    LiteralText {
                        id: nowLabel
                        anchors.centerIn: parent
                        text: "AGORA"
                        color: Fx.onAccent
                        font.pixelSize: Style.fontMicro
                        font.weight: Font.Black
                    }
                }
                LiteralText {
                    objectName: "tituloPrograma"
                    Layout.fillWidth: true
                    text: row.title
                    color: Style.text
                    font.pixelSize: Style.fontLarge // a whole pixel for the 14.5 of the design
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            LiteralText {
                Layout.fillWidth: true
                visible: row.description !== ""
                text: row.description
                color: Style.textDetail
                font.pixelSize: Style.fontNote // likewise for 12.5
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Rectangle {
            objectName: "rever"
            visible: row.replay
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: pill.implicitWidth + 20
            implicitHeight: 28
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: Style.tint(0.40)
            // A glyph, not a drawn icon: a guide scrolls through dozens of these, and each drawn
            // icon is a multisampled layer of its own.
            LiteralText {
                id: pill
                anchors.centerIn: parent
                text: "↺  Rever"
                // The row's description says it.
                Accessible.ignored: true
                color: Fx.accent
                font.pixelSize: Style.fontSmall
                font.bold: true
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: row.replay
        cursorShape: row.replay ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.triggered()
    }
}
