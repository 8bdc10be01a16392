import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Teluma

// The boot screen: "connecting" while the panel is asked, or the failure with a retry button.
Item {
    id: screenRoot
    objectName: "boot"

    BootState {
        id: st
        navigator: Navigator
    }

    Component.onCompleted: st.begin()

    ColumnLayout {
        objectName: "vistaLigar"
        anchors.centerIn: parent
        visible: st.erro === ""
        spacing: Style.spacingSection

        BrandTitulo {
            Layout.alignment: Qt.AlignHCenter
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: parent.visible
            Material.accent: Fx.accent
        }
        LiteralLabel {
            objectName: "textoLigar"
            Layout.alignment: Qt.AlignHCenter
            text: "A ligar ao painel…"
            color: Qt.rgba(1, 1, 1, 0.54)
            font.pixelSize: Style.fontLarge
        }
    }

    ColumnLayout {
        objectName: "vistaErro"
        anchors.centerIn: parent
        width: Math.min(520, screenRoot.width - 48)
        visible: st.erro !== ""
        spacing: Style.spacingLarge

        LineIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "cloudOff"
            size: 48
            color: Qt.rgba(1, 1, 1, 0.38)
        }
        LiteralLabel {
            objectName: "textoErro"
            Layout.fillWidth: true
            text: st.erro
            color: Style.bootError
            font.pixelSize: Style.fontLarge
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            objectName: "botaoTentar"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: "Tentar de novo"
            onClicked: st.begin()
        }
    }
}
