#include "oracle.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "oracle_fields.hpp"

namespace vur::oracle {

// ---- choices ------------------------------------------------------------------------

std::uint64_t Source::next_byte() noexcept {
    if (bytes_.empty()) return 0;
    const std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
}

std::uint64_t Source::below(std::uint64_t n) noexcept {
    if (n <= 1) return 0;
    std::uint64_t x = 0;
    if (seeded_) {
        // splitmix64: small, and good enough to spread the choices.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        x = z ^ (z >> 31);
    } else {
        for (std::uint64_t range = n - 1; range != 0; range >>= 8) x = (x << 8) | next_byte();
    }
    return x % n;
}

std::string_view to_string(Mutation m) noexcept {
    switch (m) {
    case Mutation::None: return "none";
    case Mutation::MissingRequired: return "missing required value";
    case Mutation::MissingValue: return "option without its value";
    case Mutation::RepeatOption: return "option repeated";
    case Mutation::AddConflict: return "conflicting arguments";
    case Mutation::FlagWithValue: return "flag with a value";
    case Mutation::MisspellSubcommand: return "misspelt subcommand";
    case Mutation::MisspellOption: return "unknown option";
    case Mutation::BadNumber: return "bad number";
    case Mutation::BadText: return "invalid UTF-8 in text";
    case Mutation::EmptyPath: return "empty path";
    case Mutation::ExtraPositional: return "extra positional";
    case Mutation::DropSubcommand: return "subcommand left out";
    case Mutation::Help: return "help asked for";
    case Mutation::Version: return "version asked for";
    }
    return "?";
}

namespace {

using cli::Commands;
using cli::LiveCommands;
using Kind = cli::ParseErrorKind;
using namespace detail;

template <class Variant> struct Alternative {
    std::string_view variant;
    std::string_view name;
    std::string_view hidden_alias;
    std::span<const FieldInfo> fields;
    bool nested;
};

template <class Variant, class T> constexpr Alternative<Variant> alternative() {
    static_assert(lists_are_trailing<T>(), "a list that is not trailing: teach the oracle its rules");
    using D = d::Describe<T>;
    const bool nested = std::ranges::any_of(fields_of<T>, [](const FieldInfo& f) { return f.value == Value::Nested; });
    return {D::variant, D::name, D::text.hidden_alias, fields_of<T>, nested};
}

template <class Variant>
inline constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Alternative<Variant>, sizeof...(I)>{alternative<Variant, std::variant_alternative_t<I, Variant>>()...};
}(std::make_index_sequence<std::variant_size_v<Variant>>{});

constexpr const auto& top_table = table<Commands>;
constexpr const auto& live_table = table<LiveCommands>;

template <class Level> bool names_a_subcommand(const Level& level, std::string_view word) {
    return std::ranges::any_of(level, [&](const auto& a) { return a.name == word || (!a.hidden_alias.empty() && a.hidden_alias == word); });
}

// ---- words ------------------------------------------------------------------------------

// What the parser reads as an option or a cluster of short options, unless
// "--" came before it.
bool looks_like_option(std::string_view w) { return w.size() > 1 && w[0] == '-'; }

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Any scalar value, with the awkward ones (controls, joiners and what they
// join, variation selectors and their bases, flag tags, bidi overrides, the
// BOM, non-characters, the last plane) more often than chance.
std::uint32_t code_point(Source& s) {
    static constexpr std::uint32_t awkward[] = {
        0x00,   0x1B,   0x7F,   0x85,   0x9B,   0xA0,    0xAD,    0x301,   0x200B,  0x200C, 0x200D, 0x2028,
        0x202E, 0xFEFF, 0xFFFD, 0xFFFF, 0xE000, 0x1F600, 0x10FFFF, 0x0915, 0x094D,  0x06CC,  0x2764, 0xFE0F,
        0x115F, 0x1F3F4, 0xE0067, 0xE007F};
    switch (s.below(6)) {
    case 0: return 0x20 + static_cast<std::uint32_t>(s.below(0x5F));
    case 1: {
        const auto c = static_cast<std::uint32_t>(s.below(0x21));
        return c == 0x20 ? 0x7F : c;
    }
    case 2: return 0x80 + static_cast<std::uint32_t>(s.below(0x800 - 0x80));
    case 3: {
        // Three bytes, the surrogates left out.
        const auto c = 0x800 + static_cast<std::uint32_t>(s.below(0x10000 - 0x800 - 0x800));
        return c >= 0xD800 ? c + 0x800 : c;
    }
    case 4: return 0x10000 + static_cast<std::uint32_t>(s.below(0x110000 - 0x10000));
    default: return awkward[s.below(std::size(awkward))];
    }
}

std::string ascii_word(Source& s, std::size_t max_len) {
    static constexpr std::string_view chars = "abcdefghijklmnopqrstuvwxyz0123456789_.";
    std::string w;
    const std::size_t n = 1 + s.below(max_len);
    for (std::size_t i = 0; i < n; ++i) w += chars[s.below(chars.size())];
    return w;
}

// A word the grammar gives a meaning somewhere: names of subcommands and
// options of any command, and the words the parser treats specially.
std::string grammar_word(Source& s) {
    static constexpr std::string_view special[] = {"-", "--", "-h", "--help", "help", "-V", "--version", "=", "--=x", "-=", "---"};
    switch (s.below(4)) {
    case 0: {
        const auto& a = top_table[s.below(top_table.size())];
        return std::string(!a.hidden_alias.empty() && s.coin() ? a.hidden_alias : a.name);
    }
    case 1: return std::string(live_table[s.below(live_table.size())].name);
    case 2: {
        const auto& a = s.coin() ? top_table[s.below(top_table.size())].fields : live_table[s.below(live_table.size())].fields;
        if (a.empty()) return "--";
        const FieldInfo& f = a[s.below(a.size())];
        if (f.short_name != 0 && s.coin()) return std::string{'-', f.short_name};
        return f.long_name.empty() ? std::string(f.id) : "--" + std::string(f.long_name);
    }
    default: return std::string(special[s.below(std::size(special))]);
    }
}

// Valid UTF-8, the empty word included. Now and then a long one, which
// matters to the suggestions that compare words but costs every step after.
std::string text_word(Source& s) {
    std::string w;
    if (s.one_in(32)) {
        for (std::size_t n = 40 + s.below(300); n != 0; --n) {
            if (s.one_in(8)) append_utf8(w, code_point(s));
            else w += static_cast<char>('a' + s.below(26));
        }
        return w;
    }
    switch (s.below(7)) {
    case 0:
    case 1: return ascii_word(s, 8);
    case 2: return w;
    case 3: return grammar_word(s);
    case 4:
    case 5:
        for (std::size_t n = s.below(9); n != 0; --n) append_utf8(w, code_point(s));
        return w;
    default:
        // Now and then what reads as an escape, typed as text.
        if (s.one_in(8)) {
            char hex[8];
            const auto cp = static_cast<std::uint32_t>(s.below(0x110000));
            w = "\\u{" + std::string(hex, std::to_chars(hex, hex + sizeof hex, cp, 16).ptr) + "}";
        }
        for (std::size_t n = 1 + s.below(12); n != 0; --n) w += static_cast<char>(0x20 + s.below(0x5F));
        return w;
    }
}

// A path: any bytes but none at all.
std::string path_word(Source& s) {
    std::string w;
    if (s.coin()) {
        w = text_word(s);
    } else {
        for (std::size_t n = 1 + s.below(8); n != 0; --n) w += static_cast<char>(s.below(256));
    }
    return w.empty() ? "p" : w;
}

// The word with one ill-formed sequence put in at a character boundary, so
// that it cannot complete a sequence already there.
std::string break_utf8(Source& s, std::string w) {
    static constexpr std::string_view bad[] = {"\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xC3", "\xE2\x82", "\xE0\x80\x80",
                                               "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xF5", "\xFE", "\xFF"};
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i <= w.size(); ++i)
        if (i == w.size() || (static_cast<unsigned char>(w[i]) & 0xC0) != 0x80) boundaries.push_back(i);
    w.insert(boundaries[s.below(boundaries.size())], bad[s.below(std::size(bad))]);
    return w;
}

struct Number {
    std::string word;
    std::uint64_t value;
};

// A number in range, at and near its bounds, spelt with an optional '+'
// and leading zeros.
Number number(Source& s, std::uint64_t max) {
    std::uint64_t v = 0;
    switch (s.below(7)) {
    case 0: v = s.below(10); break;
    case 1: v = s.below(100000); break;
    case 2: v = max; break;
    case 3: v = max - 1; break;
    case 4: v = s.below(max); break;
    case 5: {
        v = 1;
        for (std::size_t k = s.below(std::to_string(max).size()); k != 0; --k) v *= 10;
        break;
    }
    default: v = max / 2 + s.below(2); break;
    }
    std::string w = s.one_in(4) ? "+" : "";
    if (s.one_in(4)) w.append(1 + s.below(3), '0');
    w += std::to_string(v);
    return {w, v};
}

// The decimal text of `digits` plus one.
std::string plus_one(std::string digits) {
    std::size_t i = digits.size();
    while (i != 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) digits.insert(digits.begin(), '1');
    else ++digits[i - 1];
    return digits;
}

// A word that is not a number in [0, max].
std::string bad_number(Source& s, std::uint64_t max) {
    const std::string prefix = s.one_in(3) ? "+" : (s.one_in(3) ? "00" : "");
    switch (s.below(6)) {
    case 0: return prefix + plus_one(std::to_string(max));
    case 1: return prefix + std::to_string(max) + static_cast<char>('0' + s.below(10));
    case 2: return s.coin() ? "" : "+";
    case 3: return "-" + std::to_string(s.below(1000));
    case 4: return "++" + std::to_string(s.below(1000));
    default: {
        static constexpr std::string_view not_digits[] = {" ", "x", ".", "-", "e", "_", "\xFF", "\t", "\xD9\xA3", "0x"};
        std::string w = std::to_string(s.below(max));
        const std::size_t at = s.below(w.size() + 1);
        w.insert(at, not_digits[s.below(std::size(not_digits))]);
        return prefix + w;
    }
    }
}

// ---- one command's words --------------------------------------------------------------

// An option as it is written: one word, or two when the value stands alone.
struct Piece {
    Piece(std::string word, std::optional<std::string> value = std::nullopt, bool flag = false)
        : first(std::move(word)), second(std::move(value)), short_flag(flag) {}
    std::string first;
    std::optional<std::string> second;
    bool short_flag; // "-c" of a flag, which a later short option may join
};

// An option with a value, in one of the spellings that keep the value intact.
Piece option_piece(Source& s, const FieldInfo& f, const std::string& v) {
    enum Form { Long, LongEq, Short, ShortAttached, ShortEq };
    std::array<Form, 5> forms{};
    std::size_t n = 0;
    if (!f.long_name.empty()) {
        if (!looks_like_option(v)) forms[n++] = Long;
        forms[n++] = LongEq;
    }
    if (f.short_name != 0) {
        if (!looks_like_option(v)) forms[n++] = Short;
        if (!v.empty() && v[0] != '=') forms[n++] = ShortAttached;
        forms[n++] = ShortEq;
    }
    const std::string long_form = "--" + std::string(f.long_name);
    const std::string short_form{'-', f.short_name};
    switch (forms[s.below(n)]) {
    case Long: return {long_form, v};
    case LongEq: return {long_form + "=" + v};
    case Short: return {short_form, v};
    case ShortAttached: return {short_form + v};
    case ShortEq: return {short_form + "=" + v};
    }
    return {std::string()};
}

Piece flag_piece(Source& s, const FieldInfo& f) {
    if (f.short_name != 0 && (f.long_name.empty() || s.coin())) return {std::string{'-', f.short_name}, {}, true};
    return {"--" + std::string(f.long_name)};
}

Piece bare_option(Source& s, const FieldInfo& f) {
    if (f.short_name != 0 && (f.long_name.empty() || s.coin())) return {std::string{'-', f.short_name}};
    return {"--" + std::string(f.long_name)};
}

// An option word the command does not know, and that is neither help, nor
// the version where the command has one, nor the end of options.
std::string unknown_option(Source& s, std::span<const FieldInfo> fields, bool has_version) {
    auto known_long = [&](std::string_view name) {
        return std::ranges::any_of(fields, [&](const FieldInfo& f) { return !f.long_name.empty() && f.long_name == name; });
    };
    auto known_short = [&](char c) {
        return std::ranges::any_of(fields, [&](const FieldInfo& f) { return f.short_name == c; });
    };
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name;
        switch (s.below(5)) {
        case 0: { // one of this command's own names, edited
            std::vector<std::string_view> own;
            for (const FieldInfo& f : fields)
                if (!f.long_name.empty()) own.push_back(f.long_name);
            if (own.empty()) continue;
            name = own[s.below(own.size())];
            const std::size_t at = s.below(name.size());
            switch (s.below(4)) {
            case 0: name.erase(at, 1); break;
            case 1: name.insert(at, 1, name[at]); break;
            case 2: name[at] = static_cast<char>(name[at] >= 'a' && name[at] <= 'z' ? name[at] - 'a' + 'A' : '_'); break;
            default: name += 's'; break;
            }
            break;
        }
        case 1: { // another command's option
            const auto& others = s.coin() ? top_table[s.below(top_table.size())].fields : live_table[s.below(live_table.size())].fields;
            if (others.empty()) continue;
            name = others[s.below(others.size())].long_name;
            break;
        }
        case 2: name = text_word(s); break;
        case 3: { // a short option the command does not have, perhaps with more after it
            const char c = static_cast<char>(0x21 + s.below(0x5E));
            // A dash and a digit is a negative number where a number is due, not an option.
            const bool digit = c >= '0' && c <= '9';
            if (c == '-' || c == 'h' || digit || (c == 'V' && has_version) || known_short(c)) continue;
            return std::string{'-', c} + (s.coin() ? ascii_word(s, 4) : std::string());
        }
        default: // help and version take no value, and only the top command has a version
            if (s.coin()) return "--help=" + text_word(s);
            if (has_version) return "--version=" + text_word(s);
            return s.coin() ? "--version" : "-V";
        }
        if (name.empty() || name.find('=') != std::string::npos || name == "help" || (name == "version" && has_version) ||
            known_long(name))
            continue;
        std::string word = "--" + name;
        if (s.coin()) word += "=" + text_word(s);
        return word;
    }
    return "--\x7F"; // no option is named by a control character
}

// A word naming no subcommand of `level` (where `real` is the one chosen),
// nor help, and not read as an option.
template <class Level, class OtherLevel>
std::string unknown_subcommand(Source& s, const Level& level, const OtherLevel& other, std::string_view real) {
    std::string w;
    switch (s.below(5)) {
    case 0: {
        w = real;
        const std::size_t at = s.below(w.size());
        switch (s.below(5)) {
        case 0: w.erase(at, 1); break;
        case 1: w.insert(at, 1, w[at]); break;
        case 2: w[at] = static_cast<char>(w[at] >= 'a' && w[at] <= 'z' ? w[at] - 'a' + 'A' : '_'); break;
        case 3: w = "_" + w; break;
        default: w += 's'; break;
        }
        break;
    }
    case 1: w = other[s.below(other.size())].name; break; // a subcommand of the other level
    case 2: w = path_word(s); break;                      // anything, invalid UTF-8 included
    default: w = text_word(s); break;
    }
    while (names_a_subcommand(level, w) || w == "help" || looks_like_option(w)) w = "x" + w;
    return w;
}

std::string help_word(Source& s) {
    switch (s.below(3)) {
    case 0: return "--help";
    case 1: return "-h";
    default: return "-h" + ascii_word(s, 3); // the rest of the cluster is never read
    }
}

// The words of the chosen leaf command after its name: its positionals in
// order, its options, and at most one option that must be the last thing
// before "--" or the end.
struct Leaf {
    std::vector<std::string> positionals;
    std::size_t list_start = static_cast<std::size_t>(-1); // index of the first list value, or positionals.size()
    std::vector<Piece> options;
    std::optional<Piece> dangling;
};

// An option declared to exclude another option of the same command.
bool clashes_with_an_option(const FieldInfo& f, std::span<const FieldInfo> fields) {
    return f.option() && !f.conflicts_with.empty() &&
           std::ranges::any_of(fields, [&](const FieldInfo& g) { return g.id == f.conflicts_with && g.option(); });
}

bool applies(Mutation m, std::span<const FieldInfo> fields) {
    auto any = [&](auto pred) { return std::ranges::any_of(fields, pred); };
    switch (m) {
    case Mutation::MissingRequired: return any([](const FieldInfo& f) { return f.required(); });
    case Mutation::MissingValue: return any([](const FieldInfo& f) { return f.option() && f.takes_value(); });
    case Mutation::RepeatOption: return any([](const FieldInfo& f) { return f.option() && !f.list; });
    case Mutation::AddConflict: return any([&](const FieldInfo& f) { return clashes_with_an_option(f, fields); });
    case Mutation::FlagWithValue: return any([](const FieldInfo& f) { return f.option() && f.value == Value::Flag; });
    case Mutation::BadNumber: return any([](const FieldInfo& f) { return f.number(); });
    case Mutation::BadText: return any([](const FieldInfo& f) { return f.value == Value::Text; });
    case Mutation::EmptyPath: return any([](const FieldInfo& f) { return f.value == Value::Path; });
    case Mutation::ExtraPositional: return !any([](const FieldInfo& f) { return f.list; });
    case Mutation::Help:
        return !any([](const FieldInfo& f) { return f.short_name == 'h' || f.long_name == "help"; });
    default: return true;
    }
}

// The field a mutation is about: one of those `fits` accepts.
template <class Pred> std::size_t pick_field(Source& s, std::span<const FieldInfo> fields, Pred fits) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fits(fields[i])) candidates.push_back(i);
    return candidates[s.below(candidates.size())];
}

constexpr std::size_t no_field = static_cast<std::size_t>(-1);

Leaf make_leaf(Source& s, std::span<const FieldInfo> fields, Mutation m, bool misplaced_here, std::vector<Given>& given) {
    given.assign(fields.size(), Given{});
    Leaf leaf;

    // The field the mutation is about, if it is about one.
    std::size_t target = no_field;
    switch (m) {
    case Mutation::MissingRequired: target = pick_field(s, fields, [](const FieldInfo& f) { return f.required(); }); break;
    case Mutation::MissingValue:
        target = pick_field(s, fields, [](const FieldInfo& f) { return f.option() && f.takes_value(); });
        break;
    case Mutation::RepeatOption: target = pick_field(s, fields, [](const FieldInfo& f) { return f.option() && !f.list; }); break;
    case Mutation::AddConflict:
        target = pick_field(s, fields, [&](const FieldInfo& f) { return clashes_with_an_option(f, fields); });
        break;
    case Mutation::FlagWithValue:
        target = pick_field(s, fields, [](const FieldInfo& f) { return f.option() && f.value == Value::Flag; });
        break;
    case Mutation::BadNumber: target = pick_field(s, fields, [](const FieldInfo& f) { return f.number(); }); break;
    case Mutation::BadText: target = pick_field(s, fields, [](const FieldInfo& f) { return f.value == Value::Text; }); break;
    case Mutation::EmptyPath: target = pick_field(s, fields, [](const FieldInfo& f) { return f.value == Value::Path; }); break;
    default: break;
    }

    // Positionals are filled in order: the required ones, then perhaps some
    // of the optional ones (a default stands in for one left out).
    std::vector<std::size_t> positional;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].positional) positional.push_back(i);
    std::size_t required = 0;
    while (required < positional.size() && fields[positional[required]].required()) ++required;
    std::size_t filled = required + s.below(positional.size() - required + 1);
    if (m == Mutation::ExtraPositional) filled = positional.size();
    for (std::size_t k = 0; k < positional.size(); ++k) {
        if (positional[k] != target) continue;
        if (m == Mutation::MissingRequired) filled = k;
        else filled = std::max(filled, k + 1);
    }

    std::size_t partner = no_field;
    if (m == Mutation::AddConflict)
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].id == fields[target].conflicts_with) partner = i;

    // The value of each field, and whether it is given at all; the target of
    // a mutation about values gets a value its kind refuses.
    const bool bad_value = m == Mutation::BadNumber || m == Mutation::BadText || m == Mutation::EmptyPath;
    std::vector<std::string> words(fields.size()); // one word per field that has a value
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& f = fields[i];
        Given& g = given[i];
        if (f.value == Value::Nested) continue;
        if (f.positional) {
            const auto k = static_cast<std::size_t>(std::ranges::find(positional, i) - positional.begin());
            g.present = k < filled;
        } else if (i == target || i == partner) {
            g.present = m != Mutation::MissingRequired && m != Mutation::MissingValue && m != Mutation::FlagWithValue;
        } else {
            g.present = f.required() || s.coin();
        }
        if (!g.present) continue;
        if (f.list) {
            for (std::size_t n = 1 + (s.one_in(32) ? s.below(64) : s.below(4)); n != 0; --n)
                g.list.push_back(g.list.empty() || s.coin() ? text_word(s) : grammar_word(s));
            if (i == target && bad_value) {
                std::string& item = g.list[s.below(g.list.size())];
                item = break_utf8(s, item);
            }
            continue;
        }
        switch (f.value) {
        case Value::Flag: break;
        case Value::Text: g.text = words[i] = i == target && bad_value ? break_utf8(s, text_word(s)) : text_word(s); break;
        case Value::Path: g.text = words[i] = i == target && bad_value ? std::string() : path_word(s); break;
        case Value::U64:
        case Value::U32: {
            if (i == target && bad_value) {
                words[i] = bad_number(s, f.max());
            } else {
                Number n = number(s, f.max());
                g.number = n.value;
                words[i] = std::move(n.word);
            }
            break;
        }
        case Value::Nested: break;
        }
    }

    // Of two options that exclude each other one is dropped, never the one
    // the mutation is about, unless the clash is the point. An option named
    // without its value, or a flag with one, counts: the clash is found as
    // the option is seen, before its value is. (Positionals that exclude
    // others would leave gaps in the order; the grammar has none.)
    std::vector<bool> seen(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        seen[i] = given[i].present || (i == target && (m == Mutation::MissingValue || m == Mutation::FlagWithValue));
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = i + 1; j < fields.size(); ++j) {
            const bool clash = fields[i].conflicts_with == fields[j].id || fields[j].conflicts_with == fields[i].id;
            if (!clash || !seen[i] || !seen[j] || (m == Mutation::AddConflict && (i == target || j == target))) continue;
            const std::size_t drop = j == target ? i : j;
            if (!fields[drop].option()) continue;
            given[drop] = Given{};
            seen[drop] = false;
        }

    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& f = fields[i];
        const Given& g = given[i];
        if (f.positional) {
            if (!g.present) continue;
            if (f.list) {
                leaf.list_start = leaf.positionals.size();
                leaf.positionals.insert(leaf.positionals.end(), g.list.begin(), g.list.end());
            } else {
                leaf.positionals.push_back(words[i]);
            }
            continue;
        }
        if (!f.option()) continue;
        if (i == target && m == Mutation::FlagWithValue) {
            const Piece flag = flag_piece(s, f);
            leaf.options.push_back({flag.first + "=" + text_word(s)});
            continue;
        }
        if (i == target && m == Mutation::MissingValue) {
            leaf.dangling = bare_option(s, f);
            continue;
        }
        if (!g.present) continue;
        const int times = i == target && m == Mutation::RepeatOption ? 2 : 1;
        for (int t = 0; t < times; ++t) {
            if (f.value == Value::Flag) {
                leaf.options.push_back(flag_piece(s, f));
            } else {
                leaf.options.push_back(option_piece(s, f, t == 0 ? words[i] : f.number() ? number(s, f.max()).word : f.value == Value::Path ? path_word(s) : text_word(s)));
            }
        }
    }
    if (leaf.list_start == no_field) leaf.list_start = leaf.positionals.size();
    if (m == Mutation::ExtraPositional) {
        leaf.positionals.push_back(s.coin() ? text_word(s) : path_word(s));
        leaf.list_start = leaf.positionals.size();
    }
    if (m == Mutation::MisspellOption && misplaced_here) leaf.options.push_back({unknown_option(s, fields, false)});
    if (m == Mutation::Help && misplaced_here) leaf.options.push_back({help_word(s)});
    return leaf;
}

// Puts the leaf's words in an order the parser reads as meant: positionals
// in order; options anywhere before the first list value (which takes all
// that follows); "--" before the first positional that would be read as an
// option, and perhaps elsewhere; no option after "--".
void assemble(Source& s, Leaf& leaf, std::vector<std::string>& out) {
    const std::vector<std::string>& p = leaf.positionals;
    const std::size_t n = p.size();
    const std::size_t list = leaf.list_start;

    std::optional<std::size_t> separator;
    for (std::size_t k = 0; k < n && k <= list; ++k)
        if (looks_like_option(p[k])) {
            separator = s.below(k + 1);
            break;
        }
    if (!separator && ((leaf.dangling && (list < n || s.coin())) || s.one_in(4))) separator = s.below(list + 1);
    const std::size_t limit = separator ? *separator : list;

    // Shuffled, then each given a place before one of the positionals.
    std::vector<std::pair<std::size_t, const Piece*>> placed;
    for (const Piece& piece : leaf.options) placed.emplace_back(0, &piece);
    for (std::size_t i = placed.size(); i > 1; --i) std::swap(placed[i - 1], placed[s.below(i)]);
    for (auto& [slot, piece] : placed) slot = s.below(limit + 1);

    bool after_short_flag = false;
    for (std::size_t j = 0; j <= n; ++j) {
        for (const auto& [slot, piece] : placed) {
            if (slot != j) continue;
            const bool short_form = piece->first.size() > 1 && piece->first[0] == '-' && piece->first[1] != '-';
            if (after_short_flag && short_form && s.coin()) out.back() += piece->first.substr(1); // "-a" "-b" as "-ab"
            else out.push_back(piece->first);
            after_short_flag = piece->short_flag;
            if (piece->second) {
                out.push_back(*piece->second);
                after_short_flag = false;
            }
        }
        if (j == limit && leaf.dangling) {
            out.push_back(leaf.dangling->first);
            after_short_flag = false;
        }
        if (separator && *separator == j) {
            out.push_back("--");
            after_short_flag = false;
        }
        if (j < n) {
            out.push_back(p[j]);
            after_short_flag = false;
        }
    }
}

Kind refusal_of(Mutation m) {
    switch (m) {
    case Mutation::MissingRequired: return Kind::RequiredArgumentMissing;
    case Mutation::RepeatOption:
    case Mutation::AddConflict: return Kind::ConflictingArguments;
    case Mutation::MissingValue:
    case Mutation::FlagWithValue:
    case Mutation::BadNumber:
    case Mutation::BadText:
    case Mutation::EmptyPath: return Kind::ValueRejected;
    case Mutation::MisspellSubcommand: return Kind::UnrecognizedSubcommand;
    case Mutation::MisspellOption:
    case Mutation::ExtraPositional: return Kind::UnexpectedArgument;
    case Mutation::DropSubcommand: return Kind::HelpOnEmptyCommand;
    case Mutation::Help: return Kind::HelpRequested;
    case Mutation::Version: return Kind::VersionRequested;
    case Mutation::None: break;
    }
    return Kind::UnexpectedArgument;
}

template <class Variant> std::string name_of(Source& s, const Alternative<Variant>& a) {
    return std::string(!a.hidden_alias.empty() && s.coin() ? a.hidden_alias : a.name);
}

} // namespace

// ---- the case -------------------------------------------------------------------------------

namespace {

// The words after the program's name, and the prediction when nothing was
// broken. Returns early where a mutation ends the line.
void generate_words(Source& s, Case& c, const Alternative<Commands>& top, const Alternative<LiveCommands>* live,
                    std::size_t level) {
    const Mutation m = c.mutation;
    std::vector<std::string>& args = c.args;
    if (m == Mutation::Help && level == 3) {
        args.emplace_back("help");
        if (s.one_in(4)) return;
        args.push_back(name_of(s, top));
        if (live && s.coin()) args.emplace_back(live->name);
        return;
    }
    if (m == Mutation::Version) args.emplace_back(s.coin() ? "--version" : "-V");
    if (m == Mutation::Help && level == 0) args.push_back(help_word(s));
    if (m == Mutation::MisspellOption && level == 0) args.push_back(unknown_option(s, {}, true));
    if (m == Mutation::DropSubcommand && !live) {
        if (s.coin()) args.emplace_back("--");
        return;
    }
    args.push_back(m == Mutation::MisspellSubcommand && level == 0 ? unknown_subcommand(s, top_table, live_table, top.name)
                                                                    : name_of(s, top));
    if (live) {
        if (m == Mutation::DropSubcommand) {
            if (s.coin()) args.emplace_back("--");
            return;
        }
        if (m == Mutation::MisspellOption && level == 1) args.push_back(unknown_option(s, {}, false));
        if (m == Mutation::Help && level == 1) {
            args.push_back(s.coin() ? help_word(s) : "help");
            if (args.back() == "help" && s.coin()) args.emplace_back(live->name);
            return;
        }
        args.push_back(m == Mutation::MisspellSubcommand && level == 1 ? unknown_subcommand(s, live_table, top_table, live->name)
                                                                        : std::string(live->name));
    }

    std::vector<Given> given;
    Leaf leaf = make_leaf(s, live ? live->fields : top.fields, m, level == 2, given);
    assemble(s, leaf, args);

    if (m != Mutation::None) return;
    predict(c, static_cast<std::size_t>(&top - top_table.data()),
            live ? static_cast<std::size_t>(live - live_table.data()) : no_live, given);
}

} // namespace

Case generate(Source& s) {
    static constexpr std::string_view program_names[] = {"vur", "/usr/local/bin/vur-dev", "", "\xFF\xFE", "./vur"};
    Case c;
    c.args.emplace_back(program_names[s.below(std::size(program_names))]);

    const auto& top = top_table[s.below(top_table.size())];
    const Alternative<LiveCommands>* live = top.nested ? &live_table[s.below(live_table.size())] : nullptr;
    const std::span<const FieldInfo> fields = live ? live->fields : top.fields;
    c.variant = top.variant;
    if (live) c.live_variant = live->variant;

    std::array<Mutation, mutation_count> possible{};
    std::size_t n_possible = 0;
    for (std::size_t i = 1; i < mutation_count; ++i)
        if (applies(static_cast<Mutation>(i), fields)) possible[n_possible++] = static_cast<Mutation>(i);
    c.mutation = s.coin() ? possible[s.below(n_possible)] : Mutation::None;
    c.refused = refusal_of(c.mutation);

    // Where a help request or misspelling goes: 0 before the subcommand, 1
    // inside vur live, 2 among the command's own words, 3 "help NAME...".
    std::size_t level = 2;
    if (c.mutation == Mutation::Help) level = s.below(4);
    if (c.mutation == Mutation::MisspellOption) level = s.below(3);
    if (c.mutation == Mutation::MisspellSubcommand) level = s.below(live ? 2 : 1);
    if (level == 1 && !live) level = 2;

    generate_words(s, c, top, live, level);

    // The entry and the layout of the texts: neither changes the outcome.
    const bool has_nul =
        std::ranges::any_of(c.args, [](const std::string& w) { return w.find('\0') != std::string::npos; });
    c.entry = static_cast<Entry>(s.below(3));
    if (c.entry == Entry::Argv && has_nul) c.entry = Entry::Strings;
    c.style = {s.one_in(4) ? static_cast<std::size_t>(s.below(120)) : 0, s.one_in(4)};
    return c;
}

std::vector<std::pair<std::string_view, std::string_view>> all_variants() {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const auto& top : top_table) {
        if (!top.nested) {
            out.emplace_back(top.variant, std::string_view());
            continue;
        }
        for (const auto& live : live_table) out.emplace_back(top.variant, live.variant);
    }
    return out;
}

} // namespace vur::oracle
