#include "vur/cmdline/text.hpp"

#include <charconv>
#include <cstddef>

#include "vur/cmdline/unicode_tables.hpp"

namespace vur::cmdline {

Escape escape_of(std::uint32_t cp) noexcept {
    if (cp >= 0x20 && cp < 0x7F) return Escape::Never;
    return escape_runs.value_at(cp);
}

void append_code_point_escape(std::string& out, std::uint32_t cp) {
    char buf[8];
    const auto res = std::to_chars(buf, buf + sizeof buf, cp, 16);
    out += "\\u{";
    out.append(buf, res.ptr);
    out += '}';
}

namespace {

constexpr std::uint32_t zwnj = 0x200C, zwj = 0x200D, backslash = 0x5C;
constexpr std::uint32_t black_flag = 0x1F3F4, cancel_tag = 0xE007F;
constexpr std::uint32_t emoji_selector = 0xFE0F, keycap = 0x20E3;

std::uint8_t context_of(std::uint32_t cp) noexcept { return context_runs.value_at(cp); }

bool is_ideographic_selector(std::uint32_t cp) noexcept { return cp >= 0xE0100 && cp <= 0xE01EF; }

// The bit of a selector in variation_sets, or -1 for what is none.
int selector_bit(std::uint32_t cp) noexcept {
    if (cp >= 0xFE00 && cp <= 0xFE0F) return static_cast<int>(cp - 0xFE00);
    if (cp >= 0x180B && cp <= 0x180D) return static_cast<int>(cp - 0x180B) + 16;
    if (cp == 0x180F) return 19;
    return -1;
}

bool is_selector(std::uint32_t cp) noexcept { return selector_bit(cp) >= 0 || is_ideographic_selector(cp); }

// Whether Unicode lists the variation sequence `base` `selector`. The
// registry of ideographic sequences is not part of Unicode's data, so any
// ideographic selector is taken after any unified ideograph, the only
// bases that registry accepts.
bool takes_selector(std::uint32_t base, std::uint32_t selector) noexcept {
    if (is_ideographic_selector(selector)) return (context_of(base) & context::ideograph) != 0;
    const int bit = selector_bit(selector);
    if (bit < 0) return false;
    const std::size_t at = variation_bases.find(base);
    if (at == variation_bases.size()) return false;
    return (variation_sets[variation_bases.value(at)] >> bit & 1) != 0;
}

struct CodePoint {
    std::uint32_t cp = 0;
    std::size_t len = 0; // 0: none there, or not valid UTF-8
};

CodePoint at_point(std::string_view text, std::size_t i) noexcept {
    if (i >= text.size()) return {};
    const std::size_t n = utf8_sequence(text.substr(i));
    if (n == 0) return {};
    return {decode_utf8(text.data() + i, n), n};
}

// The code point that ends just before text[end].
CodePoint before(std::string_view text, std::size_t end) noexcept {
    for (std::size_t k = 1; k <= 4 && k <= end; ++k) {
        if ((static_cast<unsigned char>(text[end - k]) & 0xC0) == 0x80) continue;
        if (utf8_sequence(text.substr(end - k)) != k) return {};
        return {decode_utf8(text.data() + end - k, k), k};
    }
    return {};
}

// Whether the ZWNJ at text[at, end) stands where a join would be drawn:
// a letter joining forward, transparent marks, the ZWNJ, transparent
// marks, a letter joining backward.
bool breaks_a_join(std::string_view text, std::size_t at, std::size_t end) noexcept {
    CodePoint c;
    std::uint8_t kind = 0;
    for (std::size_t i = at; (c = before(text, i)).len != 0; i -= c.len)
        if (!((kind = context_of(c.cp)) & context::transparent)) break;
    if (c.len == 0 || !(kind & context::joins_forward)) return false;
    for (std::size_t i = end; (c = at_point(text, i)).len != 0; i += c.len)
        if (!((kind = context_of(c.cp)) & context::transparent)) break;
    return c.len != 0 && (kind & context::joins_backward);
}

// Whether an emoji ends at text[at]: a pictograph, then what extends it
// and is shown (skin tones, a variation selector of its own).
bool emoji_before(std::string_view text, std::size_t at) noexcept {
    CodePoint c;
    for (std::size_t i = at; (c = before(text, i)).len != 0; i -= c.len) {
        const std::uint8_t kind = context_of(c.cp);
        if (kind & context::pictographic) return true;
        if (kind & context::extend) continue;
        const CodePoint base = before(text, i - c.len);
        if (!is_selector(c.cp) || base.len == 0 || !takes_selector(base.cp, c.cp)) return false;
    }
    return false;
}

bool is_tag_spec(std::uint32_t cp) noexcept { return (cp >= 0xE0030 && cp <= 0xE0039) || (cp >= 0xE0061 && cp <= 0xE007A); }

// The length of the subdivision flag's tags from text[at] (its black flag
// before it, 3 to 7 tag digits or small letters, the cancel tag), or 0.
std::size_t flag_tags(std::string_view text, std::size_t at) noexcept {
    const CodePoint flag = before(text, at);
    if (flag.len == 0 || flag.cp != black_flag) return 0;
    std::size_t i = at, count = 0;
    CodePoint c;
    for (; (c = at_point(text, i)).len != 0 && is_tag_spec(c.cp) && count <= 7; i += c.len) ++count;
    if (c.len == 0 || c.cp != cancel_tag || count < 3 || count > 7) return 0;
    return i + c.len - at;
}

} // namespace

std::size_t shown_in_context(std::string_view text, std::size_t at) noexcept {
    const CodePoint self = at_point(text, at);
    if (self.len == 0 || escape_of(self.cp) != Escape::Context) return 0;
    const std::size_t end = at + self.len;
    if (self.cp >= 0xE0020 && self.cp <= cancel_tag) return flag_tags(text, at);
    const CodePoint prev = before(text, at);
    const CodePoint next = at_point(text, end);
    if (is_selector(self.cp)) {
        if (prev.len == 0 || !takes_selector(prev.cp, self.cp)) return 0;
        // After ASCII, a selector alone changes nothing drawn and would hide
        // in an ASCII word: it is shown only in a keycap (#, *, 0-9).
        if (prev.cp < 0x80 && (self.cp != emoji_selector || next.len == 0 || next.cp != keycap)) return 0;
        return self.len;
    }
    // ZWJ or ZWNJ.
    const std::uint8_t left = prev.len != 0 ? context_of(prev.cp) : 0;
    const std::uint8_t right = next.len != 0 ? context_of(next.cp) : 0;
    const bool shown = ((left & context::virama) && (right & context::consonant)) ||
                       (self.cp == zwj && (left & context::consonant) && (right & context::virama)) ||
                       (self.cp == zwnj && breaks_a_join(text, at, end)) ||
                       (self.cp == zwj && (right & context::pictographic) && emoji_before(text, at));
    return shown ? self.len : 0;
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
               static_cast<unsigned char>(text[run]) < 0x7F && text[run] != '\\')
            ++run;
        if (run != i) plain(text.substr(i, run - i));
        i = run;
        if (i == text.size()) break;
        if (text[i] == '\\') {
            // A backslash that would read as the start of an escape is
            // escaped itself: typed "\u{202e}" and a real U+202E differ.
            // Others stay as typed (paths), unlike the one-line rendering,
            // where every backslash is "\\"; here that form would be read
            // the same before a real escape, so it is \u{5c}.
            if (text.substr(i + 1, 2) == "u{") escaped(backslash);
            else plain(text.substr(i, 1));
            ++i;
            continue;
        }
        const std::size_t n = utf8_sequence(text.substr(i));
        if (n == 0) {
            invalid();
            ++i;
            continue;
        }
        const std::uint32_t cp = decode_utf8(text.data() + i, n);
        const Escape where = escape_of(cp);
        if (where == Escape::Context) {
            if (const std::size_t shown = shown_in_context(text, i)) {
                plain(text.substr(i, shown));
                i += shown;
                continue;
            }
        }
        if (where == Escape::Everywhere || where == Escape::Context) escaped(cp);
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

void append_printable_lines(std::string& out, std::string_view text) {
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\n', at);
        append_printable(out, text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return;
        out += '\n';
        at = end + 1;
    }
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
