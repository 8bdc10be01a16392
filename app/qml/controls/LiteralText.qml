import QtQuick

// Our text: plain by default. Left to itself Qt guesses rich text from any '<' in the string,
// so a channel or team name from a panel could style itself or make the client fetch an image
// from any address. Every text in the module is a LiteralText or a LiteralLabel. (Not named
// "PlainText": a type of that name would shadow the enum value `Text.PlainText` below.)
Text {
    textFormat: Text.PlainText
}
