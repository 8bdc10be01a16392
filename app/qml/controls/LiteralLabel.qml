import QtQuick
import QtQuick.Controls

// A Label (the style's font and colours) that never reads its text as rich text; see LiteralText.
Label {
    textFormat: Text.PlainText
}
