import QtQuick
import QtQuick.Layouts
import Teluma

// One channel of the live list: logo, name (with the live tag on the selected row), the current
// programme with its start and progress, and a round play button. The row asks for its
// channel's current programme itself, and asks again when it comes to show another channel.
Item {
    id: line

    // The channel as a map (id, name, icon, url…).
    property var channel: ({})
    property bool selected: false
    // The list's keyboard cursor is on this row.
    property bool keyboardCursor: false
    // The row is drawn once into a texture of its own and again only when it changes (see the
    // list). The selected row's live dot stays out of it: each of its steps would redraw the
    // texture, and a texture's update takes a frame of its own.
    property bool layered: false
    readonly property bool isHovered: area.containsMouse || areaPlay.containsMouse

    signal action
    signal play

    // A screen reader reads the channel and its programme; the section's Enter (or the reader's
    // press) plays it.
    Accessible.role: Accessible.ListItem
    Accessible.name: channel.name || ""
    Accessible.description: now.start !== "" ? now.start + " " + now.info : now.info
    Accessible.focusable: true
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: line.action()

    ChannelRowState {
        id: now
        channelId: line.channel.id || ""
    }

    implicitHeight: 72

    Rectangle {
        id: body
        anchors.fill: parent
        layer.enabled: line.layered
        radius: Style.radiusCard
        border.width: 1
        border.color: line.selected ? Style.tint(0.4) : line.isHovered ? Style.borderSoft : Qt.rgba(1, 1, 1, 0.05)
        Behavior on border.color { ColorAnimation { duration: Style.fade } }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: line.selected ? Style.tint(0.12) : line.isHovered ? Style.cardHover : Style.card
                Behavior on color { ColorAnimation { duration: Style.fade } }
            }
            GradientStop {
                position: 1
                color: line.selected ? Style.cardSelectedEnd : line.isHovered ? Style.cardHover : Style.card
                Behavior on color { ColorAnimation { duration: Style.fade } }
            }
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: line.action()
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: Style.spacingMedium

            ChLogo {
                Layout.preferredWidth: 56
                Layout.preferredHeight: 40
                url: line.channel.icon || ""
            }

            ColumnLayout {
                id: texts
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: Style.spacingTiny

                // The name takes what it needs; the live tag follows it and is never pushed out.
                Item {
                    id: nameLine
                    Layout.fillWidth: true
                    implicitHeight: channelName.implicitHeight
                    LiteralText {
                        id: channelName
                        objectName: "nomeCanal"
                        width: Math.min(implicitWidth, nameLine.width - (tag.visible ? tag.width + 8 : 0))
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.channel.name || ""
                        Accessible.ignored: true // the control's own name says it
                        color: Style.text
                        font.pixelSize: Style.fontLarge
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    // The live tag's place; the tag itself is drawn over the row (below).
                    Item {
                        id: tagPlace
                        anchors.left: channelName.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: tag.width
                        height: tag.height
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Style.spacingSmall
                    LiteralText {
                        objectName: "inicioPrograma"
                        visible: now.start !== ""
                        text: now.start
                        color: Fx.accent
                        font.pixelSize: Style.fontSmall
                        font.bold: true
                    }
                    LiteralText {
                        objectName: "infoPrograma"
                        Layout.fillWidth: true
                        text: now.info
                        color: Style.textDetail
                        font.pixelSize: Style.fontSmall
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                Rectangle {
                    objectName: "progressoPrograma"
                    visible: now.start !== ""
                    Layout.fillWidth: true
                    Layout.preferredHeight: 3
                    Layout.topMargin: 2
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.10)
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, now.progress))
                        height: parent.height
                        radius: parent.radius
                        color: Fx.accent
                    }
                }
            }

            Rectangle {
                objectName: "playLinha"
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                radius: height / 2
                color: "transparent"
                border.width: 1.5
                border.color: line.isHovered || line.selected ? Fx.accent : Style.iconIdle
                Behavior on border.color { ColorAnimation { duration: Style.fade } }
                LineIcon {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 1
                    name: "play"
                    filled: true
                    size: 14
                    color: line.isHovered || line.selected ? Fx.accent : Style.textMuted
                }
                MouseArea {
                    id: areaPlay
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: line.play()
                }
            }
        }
    }

    FocusRing {
        controlRadius: body.radius
        shown: line.keyboardCursor
    }

    Row {
        id: tag
        objectName: "liveTag"
        x: content.x + texts.x + nameLine.x + tagPlace.x
        y: content.y + texts.y + nameLine.y + tagPlace.y
        visible: line.selected
        spacing: Style.spacingSnug
        Pulse { anchors.verticalCenter: parent.verticalCenter }
        LiteralText {
            anchors.verticalCenter: parent.verticalCenter
            text: "AO VIVO"
            color: Style.live
            font.pixelSize: Style.fontMicro
            font.bold: true
            font.letterSpacing: 0.8
        }
    }
}
