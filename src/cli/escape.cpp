#include "vur/cli/escape.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "vur/cli/unicode_tables.hpp"

namespace vur::cli::detail {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Printable ASCII that stands for itself: the common case, copied in runs.
constexpr bool is_plain_ascii(unsigned char b) noexcept {
    return b >= 0x20 && b <= 0x7E && b != '"' && b != '\\';
}

bool must_escape(std::uint32_t cp) noexcept {
    // First range starting after cp; only the one before it can hold cp.
    const auto it = std::upper_bound(
        escape_ranges.begin(), escape_ranges.end(), cp,
        [](std::uint32_t value, const CodePointRange& r) { return value < r.first; });
    return it != escape_ranges.begin() && cp <= std::prev(it)->last;
}

void append_code_point_escape(std::string& out, std::uint32_t cp) {
    char buf[8];
    const auto res = std::to_chars(buf, buf + sizeof buf, cp, 16);
    out += "\\u{";
    out.append(buf, res.ptr);
    out += '}';
}

void append_byte_escape(std::string& out, unsigned char b) {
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
    default: append_code_point_escape(out, b); break;
    }
}

constexpr bool is_continuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at p[0..n), or 0 if p[0] does not
// start one. The second-byte bounds reject overlong forms, surrogates and code
// points above U+10FFFF, so the decoded value never needs checking.
std::size_t sequence_length(const unsigned char* p, std::size_t n) noexcept {
    const unsigned char b = p[0];
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len || p[1] < lo || p[1] > hi) return 0;
    for (std::size_t i = 2; i < len; ++i) {
        if (!is_continuation(p[i])) return 0;
    }
    return len;
}

std::uint32_t decode(const unsigned char* p, std::size_t len) noexcept {
    std::uint32_t cp = p[0] & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    return cp;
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
        const std::size_t len = sequence_length(p + i, n - i);
        if (len == 0) {
            append_byte_escape(out, p[i]);
            ++i;
            continue;
        }
        const std::uint32_t cp = decode(p + i, len);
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
