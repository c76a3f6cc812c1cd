/*
 * Turns arbitrary bytes into text that can stand between double quotes. append_escaped walks the
 * input once: runs of plain ASCII are copied whole, and whatever stops a run becomes a short
 * escape, a code point escape, a byte escape or, for a valid sequence that needs none, an
 * unchanged copy. quoted adds the surrounding quotes.
 */
#include "vur/cli/escape.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "vur/cmdline/text.hpp"
#include "vur/cmdline/unicode_tables.hpp"

namespace vur::cli::detail {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Printable ASCII that stands for itself: the common case, copied in runs.
constexpr bool is_plain_ascii(unsigned char b) noexcept {
    return b >= 0x20 && b <= 0x7E && b != '"' && b != '\\';
}

bool must_escape(std::uint32_t cp) noexcept { return cmdline::escape_of(cp) != cmdline::Escape::Never; }

using cmdline::append_code_point_escape;

void append_byte_escape(std::string& out, unsigned char b) {
    // For 0xFF both nibbles are 15, giving \xff. The array has no terminator, so its size must go
    // to append.
    const char esc[] = {'\\', 'x', hex_digits[b >> 4], hex_digits[b & 0xF]};
    out.append(esc, sizeof esc);
}

void append_ascii_escape(std::string& out, unsigned char b) {
    switch (b) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\0': out += "\\0"; break;
    // Gets the remaining control characters and 0x7F; other printable ASCII was already copied as
    // part of a run.
    default: append_code_point_escape(out, b); break;
    }
}

} // namespace

void append_escaped(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        while (run < n && is_plain_ascii(p[run])) ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == n) break;

        if (p[i] < 0x80) {
            append_ascii_escape(out, p[i]);
            ++i;
            continue;
        }
        const std::size_t len = cmdline::utf8_sequence(text.substr(i));
        if (len == 0) {
            append_byte_escape(out, p[i]);
            // Skips one byte, not a guessed length, so text after a broken sequence survives: C3
            // 28 gives \xc3 and then a plain parenthesis.
            ++i;
            continue;
        }
        const std::uint32_t cp = cmdline::decode_utf8(text.data() + i, len);
        if (must_escape(cp)) {
            append_code_point_escape(out, cp);
        } else {
            out.append(text.data() + i, len);
        }
        i += len;
    }
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    append_escaped(out, text);
    out += '"';
    return out;
}

} // namespace vur::cli::detail
