import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// The root application: the dark theme built from the accent and the page stack. Every colour
// is a binding on Fx, so a new brand accent shows at once while the pages keep their state.
Item {
    id: app
    objectName: "telumaApp"

    Material.theme: Material.Dark
    Material.primary: Fx.accent
    Material.accent: Fx.accent
    Material.background: Fx.fundo
    Material.foreground: Fx.texto

    Rectangle {
        anchors.fill: parent
        color: Fx.fundo
    }

    StackView {
        id: pilha
        objectName: "pilha"
        anchors.fill: parent
        focus: true

        function url(pagina) {
            return Qt.resolvedUrl(pagina + ".qml")
        }

        // The navigator decides; the stack only follows.
        Connections {
            target: Navigator
            function onPushed(pagina, props) {
                pilha.push(pilha.url(pagina), props)
            }
            function onReplaced(pagina, props) {
                pilha.replace(pilha.currentItem, pilha.url(pagina), props)
            }
            function onPopped() {
                pilha.pop()
            }
            function onReplacedAll(pagina, props) {
                pilha.replace(null, pilha.url(pagina), props)
            }
        }
    }

    Component.onCompleted: Navigator.replaceAll("Boot")
}
