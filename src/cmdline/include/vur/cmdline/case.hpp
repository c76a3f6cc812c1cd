// The one case rule of names derived from code: kebab case as clap's derive
// names things (heck's rules), for command names from types, possible
// values from enumerators and long names from members alike, so that
// `HTTPServer`, `http_server` and `HTTP_SERVER` all read "http-server" and
// `Slow_Start` "slow-start".
#pragma once

#include <cstddef>
#include <string_view>

namespace vur::cmdline::detail {

constexpr bool upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool lower_or_digit(char c) noexcept { return lower(c) || (c >= '0' && c <= '9'); }

// Word by word: a word starts after '_' or '-', at a capital after a small
// letter or digit, and at the last capital of a run followed by a small
// letter ("HTTPServer" is "http-server"); separators at either end are
// dropped. Writes to `out` when given; returns the length.
constexpr std::size_t kebab(std::string_view s, char* out) noexcept {
    std::size_t n = 0;
    bool pending = false; // a '-' owed before the next letter
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '_' || c == '-') {
            pending = n != 0;
            continue;
        }
        const bool starts = i != 0 && upper(c) &&
                            (lower_or_digit(s[i - 1]) || (upper(s[i - 1]) && i + 1 < s.size() && lower(s[i + 1])));
        if ((pending || starts) && n != 0) {
            if (out != nullptr) out[n] = '-';
            ++n;
        }
        pending = false;
        if (out != nullptr) out[n] = upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
        ++n;
    }
    return n;
}

} // namespace vur::cmdline::detail
