import QtQuick
import QtQuick.Layouts
import Teluma

// The new-content prompt: up to four names of the additions just announced, "Mais tarde" or
// "Ver" (which opens the movies section).
ChoiceDialog {
    id: dialog
    objectName: "dialogoNovidades"

    required property HomeScreenState screenState

    icon: "sparkle"
    titleText: screenState.noveltyTitle
    dismissText: "Mais tarde"
    confirmText: "Ver"
    onConfirmed: screenState.seeNovelties()

    Repeater {
        model: dialog.screenState.noveltyNames
        delegate: RowLayout {
            required property string modelData
            Layout.fillWidth: true
            spacing: Style.spacingRow
            LineIcon { name: "play"; size: 14; filled: true; color: Style.textSecondary }
            LiteralText {
                objectName: "nomeNovidade"
                Layout.fillWidth: true
                text: modelData
                color: Style.text
                font.pixelSize: Style.fontLarge
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    LiteralText {
        objectName: "maisNovidades"
        visible: dialog.screenState.noveltyMore !== ""
        text: dialog.screenState.noveltyMore
        color: Style.textSecondary
        font.pixelSize: Style.fontBody
    }

    Connections {
        target: dialog.screenState
        function onNoveltiesArrived() { dialog.open() }
    }
}
