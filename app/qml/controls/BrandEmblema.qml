import QtQuick
import Qt5Compat.GraphicalEffects
import Teluma

// The square brand badge: the brand's first letter on an accent gradient with a soft accent
// shadow, or the operator's saved logo in the same rounded square when it decodes.
Item {
    id: emblema
    property real tamanho: 40
    property real raio: 12

    implicitWidth: tamanho
    implicitHeight: tamanho

    // The shadow's shape: the badge's outline, drawn only through the shadow.
    Rectangle {
        id: outline
        width: emblema.tamanho
        height: emblema.tamanho
        radius: emblema.raio
        color: Fx.accent
        visible: false
    }

    readonly property bool comLogo: logo.status === Image.Ready

    DropShadow {
        visible: !emblema.comLogo
        anchors.fill: outline
        source: outline
        verticalOffset: 6
        radius: 18
        samples: 37
        color: Style.tint(0.28)
        // Blurred once, not on every frame the window draws for something else.
        cached: true
    }

    // Rectangle gradients run only along one axis, so the diagonal comes from a larger square
    // turned by 45° and cut to the rounded badge.
    Item {
        visible: !emblema.comLogo
        width: emblema.tamanho
        height: emblema.tamanho
        layer.enabled: true
        layer.effect: OpacityMask {
            cached: true
            maskSource: outline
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

    // The logo is fitted whole inside the square, so a wide logo is not cut.
    Image {
        id: logo
        width: emblema.tamanho
        height: emblema.tamanho
        source: Brand.logoUrl
        fillMode: Image.PreserveAspectFit
        sourceSize.width: emblema.tamanho * 2
        sourceSize.height: emblema.tamanho * 2
        smooth: true
        visible: emblema.comLogo
        layer.enabled: emblema.comLogo
        layer.effect: OpacityMask {
            cached: true
            maskSource: outline
        }
    }

    LiteralText {
        visible: !emblema.comLogo
        anchors.centerIn: parent
        text: Brand.nameOrTeluma.trim().charAt(0).toUpperCase()
        color: Fx.onAccent
        font.pixelSize: emblema.tamanho * 0.45
        font.bold: true
    }
}
