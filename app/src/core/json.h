// Reading panel replies. The panel's values are read through their *text form*: a string is its
// content, a number is its exact JSON text (1234 stays "1234", 57.0 stays "57.0"), true/false
// are those words, null is "null", and an object or array is its JSON text. Small replies are
// read into a JNode tree; the big catalogue replies are streamed straight into typed values
// (see xt_decode.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

struct JMember;

struct JNode {
    enum Type { Null, Bool, Number, String, Array, Object };
    Type type = Null;
    QString text = QStringLiteral("null"); // the value's text form
    bool boolean = false;
    std::vector<JMember> members; // objects, in document order
    std::vector<JNode> items;     // arrays

    bool isObject() const { return type == Object; }
    bool isArray() const { return type == Array; }
    bool isNull() const { return type == Null; }
    bool isTrue() const { return type == Bool && boolean; }
    // The member with this key (the last one when a key repeats), or nullptr.
    const JNode* get(QStringView key) const;
    // Text form of a member, or nullopt when the member is missing.
    std::optional<QString> textOf(QStringView key) const;
};

// One member of an object. Not a std::pair: a pair holding the still incomplete JNode does not
// compile with clang against libstdc++.
struct JMember {
    QString key;
    JNode value;
};

// Parses a whole JSON text. On failure returns nullopt and, when given, sets *error to the
// decoder's message.
std::optional<JNode> parseJson(const QByteArray& utf8, QString* error = nullptr);

// Turns a reply body into UTF-8 as an HTTP client would read it as text: the charset the
// Content-Type declares; UTF-8 for a JSON type without a charset; ISO-8859-1 otherwise.
QByteArray bodyAsUtf8(const QByteArray& body, const QByteArray& contentType);
