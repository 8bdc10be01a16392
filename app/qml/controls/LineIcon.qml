import QtQuick
import QtQuick.Shapes
import Teluma

// Line icons drawn on a 24 × 24 grid with a 2-unit round stroke, scaled to `tamanho`.
Item {
    id: iconName
    property string nome
    property real tamanho: 24
    property color cor: Style.text
    // Filled as well as stroked (solid play triangle, filled star).
    property bool filled: false

    implicitWidth: tamanho
    implicitHeight: tamanho

    // Drawn opaque at the final size in a multisampled layer, so edges stay smooth when scaled
    // up and crossing strokes do not add up where the colour is translucent; the colour's own
    // opacity applies to the finished layer.
    Item {
        anchors.fill: parent
        opacity: iconName.cor.a
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        Shape {
            width: 24
            height: 24
            scale: iconName.tamanho / 24
            transformOrigin: Item.TopLeft

            ShapePath {
                strokeColor: Qt.rgba(iconName.cor.r, iconName.cor.g, iconName.cor.b, 1)
                strokeWidth: 2
                fillColor: iconName.filled ? Qt.rgba(iconName.cor.r, iconName.cor.g, iconName.cor.b, 1) : "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: IconPaths.drawings[iconName.nome] || "" }
            }
        }
    }
}
