import QtQuick
import Teluma

// A row of chips that scrolls sideways: by dragging (any pointer), by the mouse wheel or a
// trackpad (the larger of the two deltas moves it at once), or through the fade strips that
// appear at an end with more chips behind it, each click moving it 280 px. No scroll bar.
Item {
    id: line

    // The chips, laid out left to right.
    default property alias chips: queue.data
    // Space before the first chip and after the last.
    property real side: 22
    // Drawn into a texture of its own (while a video plays behind the page): the row then costs
    // nothing in the frames the video draws.
    property bool layered: false
    // How far the row's drawing reaches above and below its chips: the keyboard ring lies just
    // outside a chip, and the row cuts what leaves it.
    readonly property int ringRoom: Style.ringRoom

    // Kept as plain properties and written only when they change, so the strips redraw only
    // then; nothing is decided before the row has a width to scroll in.
    property bool leftEdge: false
    property bool rightEdge: false
    // Read afresh, not through a binding: the change handlers below may run before a binding
    // on the same values has caught up.
    function maxValue() {
        return Math.max(0, fl.contentWidth - fl.width)
    }

    function recompute() {
        if (fl.width <= 0) return
        const leftSide = fl.contentX > 4
        const rightSide = fl.contentX < line.maxValue() - 4
        if (leftSide !== leftEdge) leftEdge = leftSide
        if (rightSide !== rightEdge) rightEdge = rightSide
    }

    function takeTo(x) {
        return Math.max(0, Math.min(line.maxValue(), x))
    }

    function step(dx) {
        animation.stop()
        animation.to = takeTo(fl.contentX + dx)
        animation.start()
    }

    // A chip reached with Tab is scrolled into sight, so its focus ring is never hidden.
    function reveal(chip) {
        const left = chip.x + line.side
        const right = left + chip.width
        if (left < fl.contentX) fl.contentX = takeTo(left - line.side)
        else if (right > fl.contentX + fl.width) fl.contentX = takeTo(right - fl.width + line.side)
    }
    Connections {
        target: line.Window.window
        function onActiveFocusItemChanged() {
            const f = line.Window.activeFocusItem
            if (f && f.parent === queue) line.reveal(f)
        }
    }

    implicitHeight: 34

    // What the row shows, cut at its sides and reaching ringRoom past its top and bottom.
    Item {
        id: frame
        anchors.fill: parent
        anchors.topMargin: -line.ringRoom
        anchors.bottomMargin: -line.ringRoom
        clip: true
        layer.enabled: line.layered

        Flickable {
            id: fl
            objectName: "chipsFlick"
            y: line.ringRoom
            width: frame.width
            height: line.height
            contentWidth: queue.width + 2 * line.side
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            onContentXChanged: line.recompute()
            onWidthChanged: line.recompute()
            onContentWidthChanged: line.recompute()

            Row {
                id: queue
                x: line.side
                height: fl.height
            }
        }

        Edge {
            objectName: "leftEdge"
            anchors.left: parent.left
            visible: line.leftEdge
            leftSide: true
        }
        Edge {
            objectName: "rightEdge"
            anchors.right: parent.right
            visible: line.rightEdge
            leftSide: false
        }
    }

    NumberAnimation {
        id: animation
        target: fl
        property: "contentX"
        duration: 220
        easing.type: Easing.OutCubic
    }

    // The wheel moves the row straight away, whichever way the wheel or the fingers go.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: function (ev) {
            const px = ev.pixelDelta.x !== 0 || ev.pixelDelta.y !== 0
            const dx = px ? ev.pixelDelta.x : ev.angleDelta.x
            const dy = px ? ev.pixelDelta.y : ev.angleDelta.y
            const d = Math.abs(dy) > Math.abs(dx) ? dy : dx
            animation.stop()
            fl.contentX = line.takeTo(fl.contentX - d)
        }
    }

    component Edge: Item {
        id: edge
        property bool leftSide: true
        width: 30
        y: line.ringRoom
        height: line.height

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: edge.leftSide ? Qt.rgba(0, 0, 0, 0.95) : Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 1; color: edge.leftSide ? Qt.rgba(0, 0, 0, 0) : Qt.rgba(0, 0, 0, 0.95) }
            }
        }
        LineIcon {
            anchors.centerIn: parent
            name: edge.leftSide ? "chevronLeft" : "chevronRight"
            size: 18
            color: Style.text
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: line.step(edge.leftSide ? -280 : 280)
        }
    }

    // The chips may change after the first frame (categories arrive): look again then.
    // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
    Component.onCompleted: Qt.callLater(line.recompute) // qmllint disable
}
