import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// The root application: the dark theme built from the accent and the page stack. Every colour
// is a binding on Fx, so a new brand accent shows at once while the pages keep their state.
Item {
    id: app
    objectName: "telumaApp"

    // The application's name as the user knows it; WinTitulo puts it on the main window.
    readonly property string title: Brand.nomeOuTeluma

    Material.theme: Material.Dark
    Material.primary: Fx.accent
    Material.accent: Fx.accent
    Material.background: Style.background
    Material.foreground: Style.text

    Rectangle {
        anchors.fill: parent
        color: Style.background
    }

    StackView {
        id: pilha
        objectName: "pilha"
        anchors.fill: parent
        focus: true

        function url(pagina) {
            return Navigator.pageUrl(pagina)
        }

        // The navigator decides; the stack only follows. A page may navigate while it is
        // still being created (the boot screen goes straight to the login screen after a
        // logout), which a StackView cannot do from inside its own replace, so the orders are
        // queued and carried out in order as soon as the current one has finished.
        property var ordens: []

        function pedir(ordem) {
            ordens.push(ordem)
            Qt.callLater(executar)
        }

        function executar() {
            while (ordens.length > 0) {
                const o = ordens.shift()
                if (o.tipo === "push")
                    pilha.push(url(o.pagina), o.props)
                else if (o.tipo === "replace")
                    pilha.replace(pilha.currentItem, url(o.pagina), o.props)
                else if (o.tipo === "pop")
                    pilha.pop()
                else
                    pilha.replace(null, url(o.pagina), o.props)
            }
        }

        Connections {
            target: Navigator
            function onPushed(pagina, props) {
                pilha.pedir({ tipo: "push", pagina: pagina, props: props })
            }
            function onReplaced(pagina, props) {
                pilha.pedir({ tipo: "replace", pagina: pagina, props: props })
            }
            function onPopped() {
                pilha.pedir({ tipo: "pop" })
            }
            function onReplacedAll(pagina, props) {
                pilha.pedir({ tipo: "replaceAll", pagina: pagina, props: props })
            }
        }
    }

    Component.onCompleted: Navigator.replaceAll("Boot")
}
