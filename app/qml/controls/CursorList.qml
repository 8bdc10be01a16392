import QtQuick
import Teluma

// A list with a keyboard cursor of its own (the caller moves `currentIndex` and calls inSight):
// the view reaches ringRoom past its rows at the sides and the top, its margins putting them
// back in place, so its clip leaves the cursor's ring (3 px outside its row) whole. Rows are
// `width - 2 * ringRoom` wide.
ListView {
    id: view

    readonly property int ringRoom: Style.ringRoom

    leftMargin: ringRoom
    rightMargin: ringRoom
    topMargin: ringRoom
    bottomMargin: ringRoom
    clip: true
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: false

    // Row `i` brought into sight with ringRoom to the view's edge (scrolled just into sight, a
    // row lies flush with the edge, its ring cut).
    function inSight(i) {
        positionViewAtIndex(i, ListView.Contain)
        const row = itemAtIndex(i)
        if (!row) return
        const top = row.y - ringRoom
        const bottom = row.y + row.height + ringRoom
        if (top < contentY) contentY = Math.max(originY - topMargin, top)
        else if (bottom > contentY + height)
            contentY = Math.min(originY + contentHeight + bottomMargin - height, bottom - height)
    }
}
