import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Teluma

// One side of a match: crest and name, mirrored for the away side so both names meet the
// score in the middle.
Item {
    id: team
    property string nome
    property string emblema
    property bool away: false

    implicitHeight: 32
    implicitWidth: 120

    RowLayout {
        anchors.fill: parent
        layoutDirection: team.away ? Qt.RightToLeft : Qt.LeftToRight
        spacing: Style.spacingRow

        Item {
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            Image {
                id: image
                objectName: "emblemaEquipa"
                anchors.fill: parent
                source: team.emblema
                sourceSize.width: 52
                sourceSize.height: 52
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
                visible: status === Image.Ready
            }
            // Without a crest, or when it cannot be loaded.
            LineIcon {
                objectName: "escudo"
                anchors.centerIn: parent
                visible: team.emblema === "" || image.status === Image.Error
                name: "shield"
                size: 24
                color: Style.textMuted
            }
        }
        LiteralLabel {
            objectName: "nomeEquipa"
            Layout.fillWidth: true
            text: team.nome
            color: Style.text
            font.pixelSize: Style.fontLarge
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: team.away ? Text.AlignRight : Text.AlignLeft
        }
    }
}
