// UTF-8 and the display of outside words. Nothing here assumes that a word
// is valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace vur::cmdline {

/// Length of the valid UTF-8 sequence at the start of `s` (not empty), or 0.
constexpr std::size_t utf8_sequence(std::string_view s) noexcept {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (s.size() < n) return 0;
    if (b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

/// Whether `text` is valid UTF-8 throughout (an empty text is).
constexpr bool is_valid_utf8(std::string_view text) noexcept {
    std::size_t i = 0;
    if (!std::is_constant_evaluated()) {
        // A short word of ASCII, the commonest value, in two loads.
        if (text.size() >= 4 && text.size() < 8) {
            std::uint32_t head, tail;
            std::memcpy(&head, text.data(), 4);
            std::memcpy(&tail, text.data() + text.size() - 4, 4);
            if (((head | tail) & 0x80808080u) == 0) return true;
        }
    }
    while (i < text.size()) {
        // Runs of ASCII are the common case: eight bytes at a time.
        if (!std::is_constant_evaluated()) {
            while (i + 8 <= text.size()) {
                std::uint64_t chunk;
                std::memcpy(&chunk, text.data() + i, 8);
                if (chunk & 0x8080808080808080u) break;
                i += 8;
            }
        }
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
        if (i == text.size()) break;
        const std::size_t n = utf8_sequence(text.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

/// The code point of the valid sequence of `len` bytes at `p` (see utf8_sequence).
constexpr std::uint32_t decode_utf8(const char* p, std::size_t len) noexcept {
    std::uint32_t cp = static_cast<unsigned char>(p[0]) & (0x7F >> len);
    if (len == 1) return static_cast<unsigned char>(p[0]);
    for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
    return cp;
}

/// Appends the UTF-8 of the code point `cp` (a Unicode scalar value).
constexpr void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// A short name as typed: "-" and the character `c`.
inline std::string short_word(char32_t c) {
    std::string word(1, '-');
    append_utf8(word, c);
    return word;
}

/// Where a code point is escaped (unicode_tables.hpp): everywhere, in the
/// one-line rendering only, never, or in messages depending on its context.
enum class Escape : std::uint8_t;
/// Where the code point `cp` is escaped.
Escape escape_of(std::uint32_t cp) noexcept;

/// For the joiner, variation selector or tag at text[at] (Escape::Context):
/// how many bytes from `at` messages show as typed, 0 when it is escaped. A
/// joiner is shown inside a word of a script that uses it or between emoji,
/// a selector after a base Unicode lists it with, a tag character inside a
/// subdivision flag, whose tags are shown whole (the length is theirs).
/// The rule and its data are given in scripts/gen_unicode_tables.py.
std::size_t shown_in_context(std::string_view text, std::size_t at) noexcept;

/// Appends the escape of `cp`, `\u{202e}`: lower-case hex, no leading zeros.
void append_code_point_escape(std::string& out, std::uint32_t cp);

/// Appends `text` for a human to read: invalid UTF-8 becomes U+FFFD, and what
/// can steer a terminal or hide or reorder the text around it (controls,
/// format characters such as bidirectional overrides, zero-width and other
/// default-ignorable characters, line and paragraph separators, private-use
/// and unassigned code points) is written as `\u{..}`, but for the joiners,
/// variation selectors and tags that shown_in_context keeps as parts of a
/// word. A backslash before "u{" is written `\u{5c}`, so that every `\u{..}`
/// shown is an escape: unescaping gives back valid UTF-8 as it was typed.
/// Letters and marks of every script stay as typed.
void append_printable(std::string& out, std::string_view text);

/// The same for a text of several lines (a help, an about): the line feeds
/// kept, every line shown as append_printable shows it.
void append_printable_lines(std::string& out, std::string_view text);

/// Whether `text` is printable ASCII without a backslash: shown as it is by
/// append_printable, told at a glance (the common case of a program's texts).
constexpr bool is_plain_ascii(std::string_view text) noexcept {
    bool plain = true;
    for (char c : text) plain &= static_cast<unsigned char>(c - 0x20) < 0x5F && c != '\\';
    return plain;
}

/// Whether append_printable would show `text` exactly as it is.
bool is_printable(std::string_view text) noexcept;

/// Display width of UTF-8 text, one column a code point.
std::size_t columns(std::string_view text) noexcept;

} // namespace vur::cmdline
