import QtQuick
import QtQuick.Layouts
import Teluma

// A line of a settings card: a grey label on the left, a white value on the right and, when
// `copyable`, a copy icon after it.
RowLayout {
    id: row
    property string label
    property string value
    property bool copyable: false
    signal copyRequested()

    Layout.fillWidth: true
    spacing: 10

    LiteralText {
        text: row.label
        color: Style.textSecondary
        font.pixelSize: Style.fontBody
    }
    Item { Layout.fillWidth: true }
    LiteralText {
        objectName: "value"
        Layout.maximumWidth: 380
        text: row.value
        color: Style.text
        font.pixelSize: Style.fontBody
        font.weight: Font.Medium
        elide: Text.ElideRight
    }
    Rectangle {
        objectName: "copy"
        visible: row.copyable
        Layout.preferredWidth: 30
        Layout.preferredHeight: 30
        radius: 15
        color: copyArea.containsMouse ? Style.fillStrong : "transparent"
        LineIcon { anchors.centerIn: parent; nome: "copiar"; tamanho: 16; cor: Style.textSecondary }
        MouseArea {
            id: copyArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.copyRequested()
        }
    }
}
