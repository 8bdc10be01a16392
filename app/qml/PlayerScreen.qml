import QtQuick

// Plays one stream. Full page (a top bar with the back arrow and the title) or inline in the
// live stage (only the video and its controls).
Item {
    id: root
    property string title
    property string url
    property bool live: false
    property string itemId
    property bool inline: false
    property LeitorPega pega: null

    Rectangle { anchors.fill: parent; color: "black" }

    Item {
        id: vista
        objectName: "vistaLeitor"
        anchors.fill: parent
        function entrarEcraInteiro() {}
    }

    Component.onCompleted: if (pega) pega.vista = vista
}
