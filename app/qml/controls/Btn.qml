import QtQuick
import Teluma

// A 42 px button with an icon and a bold label. Primary: filled with the accent, icon and label
// in onAccent. Secondary: a faint white fill and outline, white label, the icon in `iconColor`.
Rectangle {
    id: btn

    property bool primary: false
    property string iconName
    property bool filledIcon: false
    property string label
    property color iconColor: Style.text

    signal triggered

    // Tab reaches it; Space or Enter acts as a click.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: btn.label
    Accessible.focusable: true
    Accessible.onPressAction: btn.triggered()
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Space || e.key === Qt.Key_Return || e.key === Qt.Key_Enter) {
            btn.triggered()
            e.accepted = true
        }
    }

    implicitWidth: content.implicitWidth + 36
    implicitHeight: 42
    radius: Style.radiusButton
    color: primary ? Fx.accent : area.containsMouse ? Qt.rgba(1, 1, 1, 0.10) : Style.fillSoft
    border.width: primary ? 0 : 1
    border.color: Style.border
    Behavior on color { ColorAnimation { duration: Style.fade } }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Style.iconGap
        LineIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: btn.iconName
            size: 18
            filled: btn.filledIcon
            color: btn.primary ? Fx.onAccent : btn.iconColor
        }
        LiteralText {
            objectName: "rotuloBtn"
            anchors.verticalCenter: parent.verticalCenter
            text: btn.label
            Accessible.ignored: true // the control's own name says it
            color: btn.primary ? Fx.onAccent : Style.text
            font.pixelSize: Style.fontBody
            font.bold: true
        }
    }

    FocusRing { controlRadius: btn.radius }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: btn.triggered()
    }
}
