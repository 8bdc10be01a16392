import QtQuick
import QtQuick.Controls
import Teluma

// A channel's day, one EpgRow a programme: one Tab stop, ↑/↓ move its cursor, Enter acts on the
// row under it (`triggered`). The view reaches ringRoom past its rows at the left, the top and
// the bottom (its margins put them back in place; the room kept at the right for the scroll bar
// holds the ring's other side), so its clip leaves the cursor's keyboard ring whole, and keeps
// that room when the cursor scrolls it.
ListView {
    id: list

    readonly property int ringRoom: Style.ringRoom

    signal triggered(int index)

    leftMargin: ringRoom
    topMargin: ringRoom
    bottomMargin: ringRoom
    highlightRangeMode: ListView.ApplyRange
    preferredHighlightBegin: ringRoom
    preferredHighlightEnd: height - ringRoom
    clip: true
    spacing: Style.spacingCompact
    boundsBehavior: Flickable.StopAtBounds
    // Rows leaving the view serve again for those coming in, so a scroll through a day of
    // programmes builds only a screenful of them.
    reuseItems: true
    ScrollBar.vertical: ScrollBar {}
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Accessible.name: "Programas"
    // Reached with nothing under the cursor yet: the cursor starts on the first.
    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
    delegate: EpgRow {
        required property int index
        objectName: "linhaPrograma"
        focus: ListView.isCurrentItem
        width: list.width - list.ringRoom - 12
        onTriggered: list.triggered(index)
    }
}
