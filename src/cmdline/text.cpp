#include "vur/cmdline/text.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "vur/cmdline/unicode_tables.hpp"

namespace vur::cmdline {

Escape escape_of(std::uint32_t cp) noexcept {
    if (cp >= 0x20 && cp < 0x7F) return Escape::Never;
    // The first run starting after cp; the run before it holds cp (the first
    // run starts at 0, the last past every code point).
    const auto it = std::upper_bound(escape_runs.begin(), escape_runs.end(), cp,
                                     [](std::uint32_t value, EscapeRun run) { return value < run.first(); });
    return std::prev(it)->where();
}

void append_code_point_escape(std::string& out, std::uint32_t cp) {
    char buf[8];
    const auto res = std::to_chars(buf, buf + sizeof buf, cp, 16);
    out += "\\u{";
    out.append(buf, res.ptr);
    out += '}';
}

namespace {

// Calls `plain(bytes)` for what is shown as typed and `escaped(cp)` or
// `invalid()` for the rest, in order.
template <class Plain, class Escaped, class Invalid>
void walk_printable(std::string_view text, Plain&& plain, Escaped&& escaped, Invalid&& invalid) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
               static_cast<unsigned char>(text[run]) < 0x7F)
            ++run;
        if (run != i) plain(text.substr(i, run - i));
        i = run;
        if (i == text.size()) break;
        const std::size_t n = utf8_sequence(text.substr(i));
        if (n == 0) {
            invalid();
            ++i;
            continue;
        }
        const std::uint32_t cp = decode_utf8(text.data() + i, n);
        if (escape_of(cp) == Escape::Everywhere) escaped(cp);
        else plain(text.substr(i, n));
        i += n;
    }
}

} // namespace

void append_printable(std::string& out, std::string_view text) {
    walk_printable(
        text, [&](std::string_view bytes) { out += bytes; }, [&](std::uint32_t cp) { append_code_point_escape(out, cp); },
        [&] { out += "\xEF\xBF\xBD"; });
}

bool is_printable(std::string_view text) noexcept {
    bool printable = true;
    walk_printable(
        text, [](std::string_view) {}, [&](std::uint32_t) { printable = false; }, [&] { printable = false; });
    return printable;
}

std::size_t columns(std::string_view s) noexcept {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace vur::cmdline
