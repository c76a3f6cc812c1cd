// Properties every outcome of a parse keeps, whatever the words held: shared
// by the hostile-input tests and the fuzzer. Written here rather than taken
// from the engine, so that the engine's own validator is not what checks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vur::invariants {

inline bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) len = 1, cp = b;
        else if ((b & 0xE0) == 0xC0) len = 2, cp = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) len = 3, cp = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) len = 4, cp = b & 0x07;
        else return false;
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr std::uint32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Bytes that a terminal acts on: C0 controls other than the line feeds the
// layout itself uses, DEL, and the C1 controls (U+0080..U+009F) in UTF-8.
inline bool has_terminal_controls(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7F) return true;
        if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return true;
    }
    return false;
}

// `s` without its colour escapes (ESC '[' digits and ';' 'm'), in `bare`;
// false when an escape is anything else.
inline bool without_colour(std::string_view s, std::string& bare) {
    bare.clear();
    bare.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\x1b') {
            bare += s[i];
            continue;
        }
        if (i + 1 >= s.size() || s[i + 1] != '[') return false;
        i += 2;
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
        if (i >= s.size() || s[i] != 'm') return false;
    }
    return true;
}

} // namespace vur::invariants
