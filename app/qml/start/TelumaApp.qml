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
    readonly property string title: Brand.nameOrTeluma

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
        id: stack
        objectName: "pilha"
        anchors.fill: parent
        focus: true
        // Every page change hands the keyboard to the page now shown, so it never rests on a
        // page that has gone (or on nothing).
        onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()

        function url(page) {
            return Navigator.pageUrl(page)
        }

        // The navigator decides; the stack only follows. A page may navigate while it is
        // still being created (the boot screen goes straight to the login screen after a
        // logout), which a StackView cannot do from inside its own replace, so the orders are
        // queued and carried out in order as soon as the current one has finished.
        property var orders: []

        function request(order) {
            orders.push(order)
            // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
            Qt.callLater(run) // qmllint disable
        }

        function run() {
            while (orders.length > 0) {
                const o = orders.shift()
                if (o.kind === "push")
                    stack.push(url(o.page), o.props)
                else if (o.kind === "replace")
                    stack.replace(stack.currentItem, url(o.page), o.props)
                else if (o.kind === "pop")
                    stack.pop()
                else
                    stack.replace(null, url(o.page), o.props)
            }
        }

        Connections {
            target: Navigator
            function onPushed(page, props) {
                stack.request({ kind: "push", page: page, props: props })
            }
            function onReplaced(page, props) {
                stack.request({ kind: "replace", page: page, props: props })
            }
            function onPopped() {
                stack.request({ kind: "pop" })
            }
            function onReplacedAll(page, props) {
                stack.request({ kind: "replaceAll", page: page, props: props })
            }
        }
    }

    Component.onCompleted: Navigator.replaceAll("Boot")
}
