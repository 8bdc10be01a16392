import QtQuick
import QtQuick.Controls
import Teluma

// A round icon button of the playback controls, with its name as a tooltip.
Rectangle {
    id: b
    property string iconName
    property bool filled: false
    property string hint
    signal triggered

    // Tab reaches it; Space or Enter acts as a click.
    activeFocusOnTab: true
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Space || e.key === Qt.Key_Return || e.key === Qt.Key_Enter) {
            b.triggered()
            e.accepted = true
        }
    }

    width: 40; height: 40; radius: 20
    color: area.pressed ? Qt.rgba(1, 1, 1, 0.22) : area.containsMouse ? Style.fillStrong : "transparent"
    Behavior on color { ColorAnimation { duration: 120 } }

    LineIcon { anchors.centerIn: parent; nome: b.iconName; filled: b.filled; tamanho: 22 }

    FocusRing { controlRadius: b.radius }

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
