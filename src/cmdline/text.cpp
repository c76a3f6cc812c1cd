#include "vur/cmdline/text.hpp"


namespace vur::cmdline {

namespace {

// \u{1b}: a control character (below U+0100), lower-case hex, no leading zeros.
void append_code_point_escape(std::string& out, unsigned c) {
    constexpr char hex[] = "0123456789abcdef";
    out += "\\u{";
    if (c >= 0x10) out += hex[c >> 4];
    out += hex[c & 0xF];
    out += '}';
}

} // namespace

void append_printable(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            append_code_point_escape(out, c);
            ++i;
            continue;
        }
        const std::size_t n = utf8_sequence(text.substr(i));
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // C1 controls (U+0080..U+009F) are two bytes: C2 80..C2 9F.
        if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            append_code_point_escape(out, static_cast<unsigned char>(text[i + 1]));
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
}

std::size_t columns(std::string_view s) noexcept {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace vur::cmdline
