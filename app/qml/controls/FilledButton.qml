import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// A filled accent button. While `ocupado` it is disabled and shows a small spinner in place
// of its label.
Button {
    id: botao
    property bool ocupado: false

    enabled: !ocupado
    implicitHeight: 48
    topInset: 0
    bottomInset: 0
    leftPadding: 24
    rightPadding: 24
    hoverEnabled: true

    background: Rectangle {
        radius: Style.radiusControl
        color: Fx.accent
        opacity: botao.enabled || botao.ocupado ? 1 : 0.45

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Fx.onAccent
            opacity: botao.pressed ? 0.16 : (botao.hovered || botao.visualFocus) ? 0.08 : 0
        }
    }

    contentItem: Item {
        implicitWidth: rotulo.implicitWidth
        implicitHeight: rotulo.implicitHeight

        Text {
            id: rotulo
            anchors.centerIn: parent
            visible: !botao.ocupado
            text: botao.text
            color: Fx.onAccent
            font.pixelSize: Style.fontLarge
            font.bold: true
        }
        BusyIndicator {
            objectName: "spinner"
            anchors.centerIn: parent
            visible: botao.ocupado
            running: botao.ocupado
            width: 26
            height: 26
            padding: 0
            Material.accent: Fx.onAccent
        }
    }
}
