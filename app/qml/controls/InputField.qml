import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// One text field of a form: an icon at the start, a label that moves up once the field has
// focus or text, an optional element at the end, Enter to submit.
TextField {
    id: field
    property string iconName
    property string label
    property bool obscure: false
    property Component suffix: null
    signal submit

    readonly property bool floating: activeFocus || text.length > 0

    implicitHeight: 58
    leftPadding: 46
    rightPadding: suffix ? 48 : 14
    topPadding: 24
    bottomPadding: 8
    verticalAlignment: TextInput.AlignVCenter
    color: Style.text
    font.pixelSize: Style.fontLarge
    echoMode: obscure ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    selectByMouse: true
    placeholderText: ""
    // While it hides its text, Qt 6.4 gives a screen reader no name of the field at all (the role
    // still says it is a password field); with the text shown (the eye) it has this one.
    Accessible.name: field.label
    Material.accent: Fx.accent

    onAccepted: submit()

    background: Rectangle {
        radius: Style.radiusControl
        color: Style.fillFaint
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Fx.accent : Qt.rgba(1, 1, 1, 0.15)
    }

    LineIcon {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: field.iconName
        size: 20
        color: Style.textSecondary
    }

    // The label shrinks by scaling rather than by font size, so it moves in one smooth step.
    LiteralText {
        id: label
        x: field.leftPadding
        y: field.floating ? 7 : (field.height - height) / 2
        transformOrigin: Item.TopLeft
        scale: field.floating ? 0.8 : 1
        text: field.label
        Accessible.ignored: true // the control's own name says it
        color: Style.textSecondary
        font.pixelSize: Style.fontLarge
        Behavior on y { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }

    Loader {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: field.suffix
    }
}
