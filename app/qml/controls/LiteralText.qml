import QtQuick

// Our text: plain by default. Left to itself Qt guesses rich text from any '<' in the string,
// so a channel or team name from a panel could style itself or make the client fetch an image
// from any address. Every text in the module is a LiteralText or a LiteralLabel. (Not named
// "PlainText": a type of that name would shadow the enum value `Text.PlainText` below.)
// A screen reader reads it as a Label's (a bare Text is not in the accessibility tree at all);
// glyphs that only decorate set `Accessible.ignored`.
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
