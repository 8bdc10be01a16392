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
    spacing: Style.spacingRow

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
    IconButton {
        objectName: "copy"
        visible: row.copyable
        implicitWidth: Style.iconButtonSmall
        implicitHeight: Style.iconButtonSmall
        iconName: "copy"
        iconSize: 16
        iconColor: Style.textSecondary
        hint: "Copiar"
        Accessible.name: "Copiar " + row.label.toLowerCase()
        onTriggered: row.copyRequested()
    }
}
