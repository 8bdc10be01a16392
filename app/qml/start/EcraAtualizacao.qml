import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// Shown as the whole application while a downloaded update is handed to its installer. It has
// no controls: the new version opens by itself.
Rectangle {
    objectName: "ecraAtualizacao"
    color: Style.background

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Style.spacingLarge

        BrandEmblema {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            tamanho: 64
            raio: 18
        }
        LiteralLabel {
            objectName: "textoAtualizar"
            Layout.alignment: Qt.AlignHCenter
            text: "A atualizar o " + Brand.nameOrTeluma + "…"
            color: Style.text
            font.pixelSize: Style.fontHeading
            font.bold: true
        }
        LiteralLabel {
            Layout.alignment: Qt.AlignHCenter
            text: "Demora alguns segundos. A app abre-se sozinha."
            color: Style.textSubtitle
            font.pixelSize: Style.fontBody
        }

        // Indeterminate: a short accent segment sweeps across the track.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            implicitWidth: 190
            implicitHeight: 4
            radius: Style.radiusTrack
            color: Qt.rgba(1, 1, 1, 0.15)
            clip: true

            Rectangle {
                id: segment
                width: 70
                height: parent.height
                radius: Style.radiusTrack
                color: Fx.accent
                NumberAnimation on x {
                    from: -70
                    to: 190
                    duration: 1100
                    loops: Animation.Infinite
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }
}
