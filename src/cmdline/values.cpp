/*
 * Converts one command-line word to a number or checks it as text or a path, names the faults in
 * words, and renders arbitrary bytes for display. Conversion reports a fault as a value beside the
 * bits, which stay 0 for text, paths and failures. The UTF-8 check and the printing share one
 * sequence decoder, so a byte that makes text invalid is also one that printing replaces.
 */
#include "vur/cmdline/values.hpp"

#include <cstring>

namespace vur::cmdline {

Converted convert(ValueKind kind, std::string_view word) noexcept {
    switch (kind) {
    case ValueKind::Text:
        return {0, is_valid_utf8(word) ? ValueFault::None : ValueFault::InvalidUtf8};
    case ValueKind::Path:
        // Only emptiness is refused: a path's bytes need not be UTF-8.
        return {0, word.empty() ? ValueFault::EmptyPath : ValueFault::None};
    case ValueKind::U64:
    case ValueKind::U32: {
        const std::uint64_t max = kind == ValueKind::U32 ? UINT32_MAX : UINT64_MAX;
        std::size_t i = !word.empty() && word[0] == '+' ? 1 : 0;
        // Catches both an empty word and a lone "+".
        if (i == word.size()) return {0, ValueFault::EmptyNumber};
        std::uint64_t value = 0;
        bool too_large = false;
        // Every byte is looked at once, also after an overflow, so that a bad
        // digit anywhere is reported as such, like the value's own text says.
        for (; i < word.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(word[i]);
            if (c < '0' || c > '9') return {0, ValueFault::InvalidDigit};
            const unsigned digit = c - '0';
            // Tests before multiplying, so value * 10 + digit cannot wrap. For U32 at 429496729,
            // digit 5 gives a limit of 429496729 and passes, while digit 6 gives 429496728 and is
            // too large.
            if (!too_large && (value > (max - digit) / 10)) too_large = true;
            if (!too_large) value = value * 10 + digit;
        }
        if (too_large) return {0, ValueFault::TooLarge};
        return {value, ValueFault::None};
    }
    case ValueKind::Flag: break;
    }
    return {0, ValueFault::None};
}

std::string_view describe(ValueFault fault) noexcept {
    switch (fault) {
    case ValueFault::None: return "";
    case ValueFault::EmptyNumber: return "cannot parse integer from empty string";
    case ValueFault::InvalidDigit: return "invalid digit found in string";
    case ValueFault::TooLarge: return "number too large to fit in target type";
    case ValueFault::EmptyPath: return "a path must not be empty";
    case ValueFault::InvalidUtf8: return "invalid UTF-8 was detected";
    }
    return "";
}

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0.
std::size_t utf8_sequence(std::string_view s) noexcept {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Reads the first byte unchecked, so `s` must not be empty; both callers ensure it.
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n;
    // These bounds apply to the second byte alone. Raising `lo` refuses overlong forms, and
    // lowering `hi` after F4 stops at U+10FFFF.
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

// \u{1b}: a control character (below U+0100), lower-case hex, no leading zeros.
void append_code_point_escape(std::string& out, unsigned c) {
    constexpr char hex[] = "0123456789abcdef";
    out += "\\u{";
    if (c >= 0x10) out += hex[c >> 4];
    out += hex[c & 0xF];
    out += '}';
}

} // namespace

bool is_valid_utf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of ASCII are the common case: eight bytes at a time.
        while (i + 8 <= text.size()) {
            std::uint64_t chunk;
            std::memcpy(&chunk, text.data() + i, 8);
            // The mask tests the top bit of each byte, so byte order does not matter; the loop
            // below then finds the exact byte.
            if (chunk & 0x8080808080808080u) break;
            i += 8;
        }
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
        if (i == text.size()) break;
        const std::size_t n = utf8_sequence(text.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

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
            // Skipping a single byte lets decoding resume at the next valid one: E2 82 41 gives
            // two replacement characters, then "A".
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

} // namespace vur::cmdline
