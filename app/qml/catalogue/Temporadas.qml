import QtQuick
import QtQuick.Controls
import Teluma

// A series' seasons on its detail page: the season tabs (only with two or more), the heading
// with the episode count, and one card per episode of the season shown. Fetches nothing; a
// card's click asks the page to play that episode.
Column {
    id: root

    // The seasons as the detail state gives them: {nome, ficha, heading, episodes: [...]}.
    property var seasons: []
    property int selected: 0
    readonly property int shown: Math.max(0, Math.min(selected, seasons.length - 1))
    readonly property var season: seasons.length > 0 ? seasons[shown] : null

    signal play(int season, int episode)

    // A new list shorter than the selection starts over at the first season.
    onSeasonsChanged: if (seasons.length <= selected) selected = 0

    spacing: 0

    LiteralText {
        objectName: "seasonsCaption"
        visible: root.seasons.length >= 2
        text: "TEMPORADAS"
        color: Style.textSecondary
        font.pixelSize: Style.fontSmall
        font.weight: Font.Bold
        font.letterSpacing: 2
    }
    Item { width: 1; height: 10 - tabs.ringRoom; visible: root.seasons.length >= 2 }
    ListView {
        id: tabs
        objectName: "seasonTabs"
        // The view reaches ringRoom past the tabs on every side (its margins and the tabs' own
        // place put them back), so its clip leaves the keyboard ring whole.
        readonly property int ringRoom: Style.ringRoom
        visible: root.seasons.length >= 2
        x: -ringRoom
        width: root.width + 2 * ringRoom
        height: 38 + 2 * ringRoom
        leftMargin: ringRoom
        rightMargin: ringRoom
        // The tab Tab reaches becomes the current one and is scrolled into sight with ringRoom
        // to the edge, its ring whole.
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: ringRoom
        preferredHighlightEnd: width - ringRoom
        orientation: ListView.Horizontal
        spacing: Style.spacingCompact
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.PageTabList
        Accessible.name: "Temporadas"
        model: root.seasons.length >= 2 ? root.seasons : []
        delegate: Ficha {
            required property var modelData
            required property int index
            objectName: "seasonTab" + index
            y: tabs.ringRoom
            height: 38
            onActiveFocusChanged: if (activeFocus) tabs.currentIndex = index
            label: modelData.ficha
            selected: index === root.shown
            onTriggered: root.selected = index
        }
    }
    Item { width: 1; height: 20 - tabs.ringRoom; visible: root.seasons.length >= 2 }

    LiteralText {
        objectName: "seasonHeading"
        text: root.season ? root.season.heading : ""
        color: Style.text
        font.pixelSize: Style.fontNotice
        font.weight: Font.Black
    }
    Item { width: 1; height: 12 }

    Column {
        objectName: "episodeList"
        width: root.width
        spacing: Style.spacingRow
        Accessible.role: Accessible.List
        Accessible.name: root.season ? root.season.heading : ""
        Repeater {
            model: root.season ? root.season.episodes : []
            CartaoEp {
                required property var modelData
                required property int index
                objectName: "episodeCard" + index
                width: root.width
                episode: modelData
                onTriggered: root.play(root.shown, index)
            }
        }
    }
}
