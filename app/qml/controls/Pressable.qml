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
    // Acts when the key comes up, as a button does, and only on a key that went down here: what
    // it opens (a menu, a sheet) takes the focus and must not act on that key's release, nor may
    // it act on the release of a key another control acted on (a rail entry showing a grid).
    property bool keyDown: false
    function isPress(key) {
        return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter
    }
    onActiveFocusChanged: keyDown = false
    Keys.onPressed: (e) => {
        if (!isPress(e.key)) return
        e.accepted = true
        if (!e.isAutoRepeat) keyDown = true
    }
    Keys.onReleased: (e) => {
        if (!isPress(e.key) || e.isAutoRepeat) return
        e.accepted = true
        if (!keyDown) return
        keyDown = false
        control.triggered()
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
