import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// One text field of a form: an icon at the start, a label that moves up once the field has
// focus or text, an optional element at the end, Enter to submit.
TextField {
    id: campo
    property string icone
    property string rotulo
    property bool obscuro: false
    property Component sufixo: null
    signal submeter

    readonly property bool flutuante: activeFocus || text.length > 0

    implicitHeight: 58
    leftPadding: 46
    rightPadding: sufixo ? 48 : 14
    topPadding: 24
    bottomPadding: 8
    verticalAlignment: TextInput.AlignVCenter
    color: Style.text
    font.pixelSize: Style.fontLarge
    echoMode: obscuro ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    selectByMouse: true
    placeholderText: ""
    Material.accent: Fx.accent

    onAccepted: submeter()

    background: Rectangle {
        radius: Style.radiusControl
        color: Style.fillFaint
        border.width: campo.activeFocus ? 2 : 1
        border.color: campo.activeFocus ? Fx.accent : Qt.rgba(1, 1, 1, 0.15)
    }

    LineIcon {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        nome: campo.icone
        tamanho: 20
        cor: Style.textSecondary
    }

    // The label shrinks by scaling rather than by font size, so it moves in one smooth step.
    Text {
        id: rotulo
        x: campo.leftPadding
        y: campo.flutuante ? 7 : (campo.height - height) / 2
        transformOrigin: Item.TopLeft
        scale: campo.flutuante ? 0.8 : 1
        text: campo.rotulo
        color: Style.textSecondary
        font.pixelSize: Style.fontLarge
        Behavior on y { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }

    Loader {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: campo.sufixo
    }
}
