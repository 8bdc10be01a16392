import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Teluma

// The host's main window. The entry sequence chooses what fills it: the root application or,
// while a downloaded update is handed to its installer, the updating screen.
ApplicationWindow {
    id: window
    objectName: "JanelaPrincipal"

    // "app" or "atualizacao".
    required property string shownScreen

    visible: false
    minimumWidth: Style.windowMinWidth
    minimumHeight: Style.windowMinHeight
    color: Style.background

    Material.theme: Material.Dark
    Material.primary: Fx.accent
    Material.accent: Fx.accent
    Material.background: Style.background
    Material.foreground: Style.text

    // Closing the window (AppExit) is where a ready update installer gets started.

    Loader {
        id: content
        objectName: "conteudo"
        anchors.fill: parent
        focus: true
        source: window.shownScreen === "atualizacao" ? "EcraAtualizacao.qml" : "TelumaApp.qml"
    }
}
