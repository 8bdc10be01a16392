import QtQuick
import Teluma

// Adds the item to the favourites or takes it out. The button redraws once the store has been
// written; lists built from the favourites change only when their own screen redraws.
Btn {
    id: fav

    // The item as a map (kind, id, name, icon, url).
    property var item: ({})

    readonly property bool favorito: {
        Favoritos.revisao // reread after every toggle
        return Favoritos.isFav(fav.item.kind || "", fav.item.id || "")
    }

    primario: false
    icone: "estrela"
    iconeCheio: favorito
    corIcone: favorito ? Style.favourite : Style.text
    rotulo: favorito ? "Nos favoritos" : "Favorito"
    onAcionado: Favoritos.toggle(fav.item)
}
