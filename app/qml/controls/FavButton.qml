import QtQuick
import Teluma

// Adds the item to the favourites or takes it out. The button redraws once the store has been
// written; lists built from the favourites change only when their own screen redraws.
Btn {
    id: fav

    // The item as a map (kind, id, name, icon, url).
    property var item: ({})

    readonly property bool favorite: {
        Favorites.revision // reread after every toggle
        return Favorites.isFav(fav.item.kind || "", fav.item.id || "")
    }

    primary: false
    iconName: "star"
    filledIcon: favorite
    iconColor: favorite ? Style.favorite : Style.text
    label: favorite ? "Nos favoritos" : "Favorito"
    onTriggered: Favorites.toggle(fav.item)
}
