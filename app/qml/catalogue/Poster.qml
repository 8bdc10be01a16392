import QtQuick
import Teluma

// One poster cell: the picture (decoded at 330 px width, cropped to cover) on a dark grey
// rounded box, the name below in at most two lines. Under the pointer the picture grows a
// little and takes an accent border. A click anywhere opens the item; from the keyboard, the
// grid's arrows bring the focus here and Enter opens it.
Pressable {
    id: cell

    // The model's roles: required here, so a grid's rows fill them straight.
    required property string name
    required property string icon

    activeFocusOnTab: false
    Accessible.role: Accessible.ListItem
    Accessible.name: cell.name

    // A cell a view keeps for reuse lets its picture go; taken up again for another item, it
    // waits its moment in view before asking for that item's picture.
    function release() {
        settled.stop()
        settled.done = false
    }
    function restart() {
        settled.done = false
        settled.restart()
    }

    readonly property bool hovered: area.containsMouse

    Item {
        id: picture
        objectName: "posterPicture"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: caption.top
        anchors.bottomMargin: 8
        scale: cell.hovered ? 1.04 : 1.0
        Behavior on scale { NumberAnimation { duration: 130 } }

        Rectangle {
            anchors.fill: parent
            radius: Style.radiusTile
            color: Style.posterBox
        }
        Image {
            id: image
            objectName: "posterImage"
            anchors.fill: parent
            visible: cell.icon !== "" && status !== Image.Error
            // Asked for only once the cell has stayed in view a moment: a fast scroll through a
            // whole catalogue passes thousands of cells that would each start a download and a
            // decode only to drop it a frame later.
            source: settled.done ? cell.icon : ""
            sourceSize.width: 330
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            // A poster that scrolled away is not kept decoded for a later pass.
            cache: false
        }
        // Built only for a cell without a picture: the icon draws a path in a layer of its own,
        // too much to make for every cell a fast scroll passes.
        Loader {
            objectName: "posterPlaceholder"
            anchors.centerIn: parent
            active: !image.visible
            sourceComponent: LineIcon {
                name: "film"
                size: 40
                color: Style.iconIdle
            }
        }
        CornerMask {
            anchors.fill: parent
            radius: Style.radiusTile
        }
        Rectangle {
            anchors.fill: parent
            radius: Style.radiusTile
            color: "transparent"
            border.width: cell.hovered ? 2 : 1
            border.color: cell.hovered ? Fx.accent : Style.hairline
        }
    }

    Timer {
        id: settled
        property bool done: false
        interval: 150
        running: true
        onTriggered: done = true
    }

    LiteralText {
        id: caption
        objectName: "posterName"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.ceil(fontMetrics.height * 2) + 2
        text: cell.name
        Accessible.ignored: true // the control's own name says it
        color: Style.text
        font.pixelSize: Style.fontNote
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
    }
    FontMetrics {
        id: fontMetrics
        font: caption.font
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: cell.triggered()
    }
}
