import QtQuick
import Teluma

// One search result: a channel's logo, or a movie's or series' poster; the name; a play icon
// for a channel, a chevron for a movie or series. A click opens it; so does Enter once the
// list's arrows have brought the focus here.
Pressable {
    id: row

    required property string kind
    required property string name
    required property string icon

    activeFocusOnTab: false
    Accessible.role: Accessible.ListItem
    Accessible.name: name

    readonly property bool isChannel: kind === "live"

    implicitHeight: (isChannel ? 38 : 54) + 16
    radius: Style.radiusTile
    color: area.pressed ? Style.resultCardHover : (area.containsMouse ? Style.cardHover : Style.resultCard)
    border.width: 1
    border.color: Style.hairline

    ChLogo {
        id: logo
        visible: row.isChannel
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 38
        url: row.isChannel ? row.icon : ""
    }

    Rectangle {
        id: poster
        visible: !row.isChannel
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 38
        height: 54
        radius: Style.radiusThumb
        color: Style.posterBox
        Image {
            id: image
            anchors.fill: parent
            visible: row.icon !== "" && status !== Image.Error
            source: row.isChannel ? "" : row.icon
            sourceSize.width: 110
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        // Made only for a result without a picture (an icon is a layer of its own).
        Loader {
            anchors.centerIn: parent
            active: poster.visible && !image.visible
            sourceComponent: LineIcon {
                name: "film"
                size: 20
                color: Style.iconIdle
            }
        }
        CornerMask {
            anchors.fill: parent
            radius: Style.radiusThumb
            color: row.color
        }
    }

    LiteralText {
        objectName: "nomeResultado"
        anchors.left: row.isChannel ? logo.right : poster.right
        anchors.leftMargin: 14
        anchors.right: mark.left
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: row.name
        Accessible.ignored: true // the control's own name says it
        color: Style.text
        font.pixelSize: Style.fontLarge
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    // Glyphs rather than drawn icons: rows are rebound at every keystroke.
    LiteralText {
        id: mark
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        text: row.isChannel ? "▶" : "›"
        Accessible.ignored: true
        color: Style.textSecondary
        font.pixelSize: row.isChannel ? 15 : 26
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.triggered()
    }
}
