import QtQuick
import Teluma

// Rounds a picture's corners by painting the background colour over them: a frame just outside
// the picture whose inner edge is the picture's box rounded by `radius` (a rectangle's border
// keeps its radius less the border's width). A plain rectangle is far cheaper than a masking
// layer or a path shape, in grids and lists that build dozens of cells while they scroll. Lay
// it over the picture, on a plain background of `color` that reaches `overhang` pixels around.
Item {
    id: mask
    property real radius: Style.radiusTile
    property color color: Style.background
    // Enough to cover a corner, radius × (√2 − 1), and a pixel for the smoothed edge.
    readonly property real overhang: Math.ceil(radius * 0.4143) + 1

    Rectangle {
        anchors.fill: parent
        anchors.margins: -mask.overhang
        radius: mask.radius + mask.overhang
        color: "transparent"
        border.width: mask.overhang
        border.color: mask.color
    }
}
