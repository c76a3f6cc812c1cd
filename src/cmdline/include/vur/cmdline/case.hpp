// The one case rule of names derived from code: kebab case as clap's derive
// names things (heck's rules), for command names from types, possible
// values from enumerators and long names from members alike, so that
// `HTTPServer`, `http_server` and `HTTP_SERVER` all read "http-server" and
// `Slow_Start` "slow-start". The other cases a struct may name its fields in
// (`rename_all`, as clap's) split the words by the same rule and join them
// their own way.
#pragma once

#include <cstddef>
#include <string_view>

namespace vur::cmdline {

/// How names derived from code are spelled, as clap's `rename_all` names
/// the cases: "dry_run" and "DryRun" are both `dry-run` in kebab case.
enum class Case : unsigned char {
    Kebab,          ///< "kebab-case": dry-run
    Snake,          ///< "snake_case": dry_run
    ScreamingSnake, ///< "SCREAMING_SNAKE_CASE": DRY_RUN
    Camel,          ///< "camelCase": dryRun
    Pascal,         ///< "PascalCase": DryRun
    Lower,          ///< "lower": the name in small letters, not split ("DryRun" is dryrun)
    Upper,          ///< "UPPER": the name in capitals, not split
    Verbatim        ///< "verbatim": the name as written
};

namespace detail {

constexpr bool upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool lower_or_digit(char c) noexcept { return lower(c) || (c >= '0' && c <= '9'); }
constexpr char to_lower(char c) noexcept { return upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char to_upper(char c) noexcept { return lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Word by word: a word starts after '_' or '-', at a capital after a small
// letter or digit, and at the last capital of a run followed by a small
// letter ("HTTPServer" is "http-server"); separators at either end are
// dropped. Calls emit(c, starts) for each character kept, `starts` when it
// begins a word other than the first.
template <class Emit> constexpr void each_letter(std::string_view s, Emit&& emit) {
    bool any = false;     // a character kept already
    bool pending = false; // a separator seen since the last one kept
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '_' || c == '-') {
            pending = any;
            continue;
        }
        const bool starts = i != 0 && upper(c) &&
                            (lower_or_digit(s[i - 1]) || (upper(s[i - 1]) && i + 1 < s.size() && lower(s[i + 1])));
        emit(c, any && (pending || starts));
        pending = false;
        any = true;
    }
}

// `s` spelled in `style`. Writes to `out` when given; returns the length.
constexpr std::size_t renamed(std::string_view s, Case style, char* out) noexcept {
    std::size_t n = 0;
    const auto put = [&](char c) {
        if (out != nullptr) out[n] = c;
        ++n;
    };
    if (style == Case::Lower || style == Case::Upper || style == Case::Verbatim) {
        for (const char c : s) put(style == Case::Lower ? to_lower(c) : style == Case::Upper ? to_upper(c) : c);
        return n;
    }
    each_letter(s, [&](char c, bool starts) {
        const bool first = n == 0;
        if (starts && style == Case::Kebab) put('-');
        if (starts && (style == Case::Snake || style == Case::ScreamingSnake)) put('_');
        const bool capital = style == Case::ScreamingSnake || (style == Case::Camel && starts) ||
                             (style == Case::Pascal && (starts || first));
        put(capital ? to_upper(c) : to_lower(c));
    });
    return n;
}

// Kebab case, the rule's default.
constexpr std::size_t kebab(std::string_view s, char* out) noexcept { return renamed(s, Case::Kebab, out); }

} // namespace detail

} // namespace vur::cmdline
