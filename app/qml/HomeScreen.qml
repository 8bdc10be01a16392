import QtQuick
import Teluma

// The home shell. Its sections arrive with their own work; for now it is the page that a
// successful sign-in or hello leads to.
Item {
    objectName: "homeScreen"

    Rectangle {
        anchors.fill: parent
        color: Fx.fundo
    }
}
