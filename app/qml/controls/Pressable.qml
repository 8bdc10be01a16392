import QtQuick
import Teluma

// Something a click acts on, made for the keyboard and screen readers too: Tab brings the focus
// here (or, for the rows and cells of a list or grid, the view's arrows: set
// `activeFocusOnTab: false` there and give the current one the focus), the ring shows it, Space
// or Enter acts as the click, and a screen reader finds it by `Accessible.name` and can press
// it. A button by default; rows and cells say they are list items.
Rectangle {
    id: control

    signal triggered

    color: Style.clear
    activeFocusOnTab: true
    Keys.onPressed: (e) => {
        if (e.key === Qt.Key_Space || e.key === Qt.Key_Return || e.key === Qt.Key_Enter) {
            control.triggered()
            e.accepted = true
        }
    }

    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.onPressAction: control.triggered()

    // Above the content, which may reach the edges.
    FocusRing {
        z: 1
        controlRadius: control.radius
    }
}
