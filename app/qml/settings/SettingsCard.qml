import QtQuick
import QtQuick.Layouts
import Teluma

// One card of the settings page: a small upper-case grey title and its lines.
Rectangle {
    id: card
    property string title
    default property alias lines: body.data

    implicitHeight: column.implicitHeight + 36
    radius: Style.radiusCard
    color: Style.surface
    border.width: 1
    border.color: Style.hairline

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
        spacing: Style.spacingRow
        LiteralText {
            text: card.title
            color: Style.textSecondary
            font.pixelSize: Style.fontCaption
            font.weight: Font.DemiBold
            font.letterSpacing: 1.2
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: Style.spacingRow
        }
    }
}
