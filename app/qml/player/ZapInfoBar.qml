import QtQuick
import QtQuick.Layouts
import Teluma

// What is on, over the picture: the channel's number, logo and name, the programme now with its
// times and progress, and the next one. From the now/next the channel lists already ask for
// (cached for the run), so a zap asks the panel for nothing new. Shown on every zap and on I;
// it hides after a few seconds, or on Esc.
Rectangle {
    id: bar

    property var channel: ({})
    property string number
    property int shownMs: 5000
    readonly property bool shown: visible

    objectName: "barraInfo"
    visible: false
    height: 132
    radius: Style.radiusPanel
    color: Style.overVideoPanel
    border.width: 1
    border.color: Style.hairline

    function show() {
        visible = true
        hideTimer.restart()
    }
    function hide() {
        hideTimer.stop()
        visible = false
    }

    // One shot while shown: nothing runs while the bar is away.
    Timer {
        id: hideTimer
        interval: bar.shownMs
        onTriggered: bar.visible = false
    }

    ChannelRowState {
        id: now
        channelId: bar.channel.id || ""
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: Style.spacingLarge

        LiteralText {
            objectName: "infoNumero"
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: 56
            horizontalAlignment: Text.AlignHCenter
            text: bar.number
            color: Fx.accent
            font.pixelSize: Style.fontStage
            font.weight: Font.ExtraBold
        }
        ChLogo {
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 112
            Layout.preferredHeight: 80
            url: bar.channel.icon || ""
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: Style.spacingSnug

            LiteralText {
                objectName: "infoNome"
                Layout.fillWidth: true
                text: bar.channel.name || ""
                color: Style.text
                font.pixelSize: Style.fontZapName
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Style.spacingMedium
                LiteralText {
                    objectName: "infoHoras"
                    visible: now.start !== ""
                    text: now.start + (now.end !== "" ? " – " + now.end : "")
                    color: Fx.accent
                    font.pixelSize: Style.fontLarge
                    font.weight: Font.Bold
                }
                LiteralText {
                    objectName: "infoAgora"
                    Layout.fillWidth: true
                    text: now.info
                    color: Style.text
                    font.pixelSize: Style.fontLarge
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Rectangle {
                objectName: "infoProgresso"
                visible: now.start !== ""
                Layout.fillWidth: true
                Layout.maximumWidth: 560
                Layout.preferredHeight: 4
                radius: Style.radiusTrack
                color: Style.playerTrack
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, now.progress))
                    height: parent.height
                    radius: parent.radius
                    color: Fx.accent
                }
            }
            LiteralText {
                objectName: "infoSeguinte"
                Layout.fillWidth: true
                visible: now.nextTitle !== ""
                text: "A seguir" + (now.nextStart !== "" ? " " + now.nextStart : "") + ": " + now.nextTitle
                color: Style.textDetail
                font.pixelSize: Style.fontBody
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
