import QtQuick
import QtQuick.Shapes
import Teluma

// Line icons drawn on a 24 × 24 grid with a 2-unit round stroke, scaled to `size`.
Item {
    id: icon
    property string name
    property real size: 24
    property color color: Style.text
    // Filled as well as stroked (solid play triangle, filled star).
    property bool filled: false
    // A drawing only: the control it sits in carries the name a screen reader says.
    Accessible.ignored: true

    implicitWidth: size
    implicitHeight: size

    // Drawn opaque at the final size in a multisampled layer, so edges stay smooth when scaled
    // up and crossing strokes do not add up where the colour is translucent; the colour's own
    // opacity applies to the finished layer.
    Item {
        anchors.fill: parent
        opacity: icon.color.a
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        Shape {
            width: 24
            height: 24
            scale: icon.size / 24
            transformOrigin: Item.TopLeft

            ShapePath {
                strokeColor: Qt.rgba(icon.color.r, icon.color.g, icon.color.b, 1)
                strokeWidth: 2
                fillColor: icon.filled ? Qt.rgba(icon.color.r, icon.color.g, icon.color.b, 1) : "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: IconPaths.drawings[icon.name] || "" }
            }
        }
    }
}
