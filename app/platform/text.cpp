// The texts the Windows calls hand to other programs. Plain string work, kept apart from the
// system calls so both builds compile it and the Windows tests check it byte for byte.
#include "platform.h"

namespace platform {

std::string toastSafe(const std::string& text) {
    // The script puts the text inside "…": PowerShell ends such a string at any of the four
    // double quotes and expands "$" and backtick escapes in it. Backslashes go too, as the
    // command line that carries the script gives them meaning before a quote.
    static const std::string doubleQuotes[] = {"\"", "\u201C", "\u201D", "\u201E"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool quote = false;
        for (const std::string& q : doubleQuotes) {
            if (text.compare(i, q.size(), q) == 0) {
                out += '\'';
                i += q.size();
                quote = true;
                break;
            }
        }
        if (quote) continue;
        const char c = text[i++];
        out += (c == '\\' || c == '$' || c == '`' || c == '\n') ? ' ' : c;
    }
    return out;
}

std::string toastScript(const std::string& title, const std::string& body) {
    return "[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, "
           "ContentType=WindowsRuntime] > $null\n"
           "[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom.XmlDocument, "
           "ContentType=WindowsRuntime] > $null\n"
           "$t = [Windows.UI.Notifications.ToastNotificationManager]::GetTemplateContent("
           "[Windows.UI.Notifications.ToastTemplateType]::ToastText02)\n"
           "$n = $t.GetElementsByTagName(\"text\")\n"
           "$n.Item(0).AppendChild($t.CreateTextNode(\"" +
           toastSafe(title) +
           "\")) > $null\n"
           "$n.Item(1).AppendChild($t.CreateTextNode(\"" +
           toastSafe(body) +
           "\")) > $null\n"
           "$x = [Windows.UI.Notifications.ToastNotification]::new($t)\n"
           "[Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier(\"Teluma\").Show($x)\n";
}

bool addressAllowed(const std::string& address, const std::vector<std::string>& allowedPrefixes) {
    static const std::string https = "https://";
    for (const std::string& prefix : allowedPrefixes) {
        if (prefix.compare(0, https.size(), https) != 0) continue; // only web pages over TLS
        if (address.size() <= prefix.size() || address.compare(0, prefix.size(), prefix) != 0) continue;
        bool plain = true;
        for (std::size_t i = prefix.size(); i < address.size() && plain; ++i) {
            const char c = address[i];
            plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-';
        }
        if (plain) return true;
    }
    return false;
}

std::string quoteArgument(const std::string& arg) {
    // Windows splits a command line itself: backslashes are literal unless they precede a
    // quote, where each pair gives one backslash and an odd one escapes the quote.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\'); // they precede the closing quote
    out += '"';
    return out;
}

} // namespace platform
