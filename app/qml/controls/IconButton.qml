import QtQuick
import QtQuick.Controls
import Teluma

// The round icon button: back arrows, close crosses, the favourite star, the playback
// controls. Tab reaches it and shows its ring; Space or Enter acts as a click; its hint is both
// the tooltip and the name a screen reader says.
Pressable {
    id: b
    property string iconName
    property bool filled: false
    property string hint
    property real iconSize: 22
    property color iconColor: Style.text
    property color restColor: Style.clear

    Accessible.name: b.hint

    implicitWidth: Style.iconButton
    implicitHeight: Style.iconButton
    width: implicitWidth
    height: implicitHeight
    radius: width / 2
    color: area.pressed ? Style.fillPressed : area.containsMouse ? Style.fillStrong : b.restColor
    Behavior on color { ColorAnimation { duration: Style.fade } }

    LineIcon { anchors.centerIn: parent; name: b.iconName; filled: b.filled; size: b.iconSize; color: b.iconColor }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: b.triggered()
    }
    // Its own tooltip, bound to the hint: the shared one keeps the text it was shown with, and
    // a click during its delay ("Pausa" to "Reproduzir") would open it naming the old action.
    ToolTip {
        objectName: "dicaBotao"
        visible: area.containsMouse && b.hint !== ""
        delay: 600
        text: b.hint
    }
}
