import QtQuick
import Qt5Compat.GraphicalEffects
import Teluma

// The square brand badge: the brand's first letter on an accent gradient with a soft accent
// shadow. The operator's saved logo takes its place once logos are handled.
Item {
    id: emblema
    property real tamanho: 40
    property real raio: 12

    implicitWidth: tamanho
    implicitHeight: tamanho

    // The shadow's shape: the badge's outline, drawn only through the shadow.
    Rectangle {
        id: contorno
        width: emblema.tamanho
        height: emblema.tamanho
        radius: emblema.raio
        color: Fx.accent
        visible: false
    }

    DropShadow {
        anchors.fill: contorno
        source: contorno
        verticalOffset: 6
        radius: 18
        samples: 37
        color: Fx.brilho(0.28)
    }

    // Rectangle gradients run only along one axis, so the diagonal comes from a larger square
    // turned by 45° and cut to the rounded badge.
    Item {
        width: emblema.tamanho
        height: emblema.tamanho
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: contorno
        }

        Rectangle {
            anchors.centerIn: parent
            width: emblema.tamanho * 1.5
            height: emblema.tamanho * 1.5
            rotation: -45
            gradient: Gradient {
                GradientStop { position: 0.15; color: Fx.accent }
                GradientStop { position: 0.85; color: Fx.accentDeep }
            }
        }
    }

    Text {
        anchors.centerIn: parent
        text: Brand.nomeOuTeluma.trim().charAt(0).toUpperCase()
        color: Fx.onAccent
        font.pixelSize: emblema.tamanho * 0.45
        font.bold: true
    }
}
