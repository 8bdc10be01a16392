import QtQuick
import QtQuick.Shapes
import Teluma

// Rounds a picture's corners by painting the page colour over them: cheaper than a masking
// layer per poster in a grid that scrolls through thousands of them. Lay it over the picture
// on a plain background of `color`.
Shape {
    id: mask
    property real radius: 12
    property color color: Style.background

    ShapePath {
        strokeColor: "transparent"
        fillColor: mask.color
        fillRule: ShapePath.OddEvenFill
        PathSvg {
            readonly property real w: mask.width
            readonly property real h: mask.height
            readonly property real r: Math.min(mask.radius, w / 2, h / 2)
            path: "M 0 0 L " + w + " 0 L " + w + " " + h + " L 0 " + h + " Z "
                  + "M " + r + " 0 L " + (w - r) + " 0 A " + r + " " + r + " 0 0 1 " + w + " " + r
                  + " L " + w + " " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h
                  + " L " + r + " " + h + " A " + r + " " + r + " 0 0 1 0 " + (h - r)
                  + " L 0 " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
        }
    }
}
