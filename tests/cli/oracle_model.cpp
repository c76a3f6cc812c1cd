// The half of the oracle that holds the model's values: the command a
// generated line must parse to, parsing a case and comparing, and showing
// a case. The words themselves are made in oracle.cpp.
#include <charconv>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "oracle.hpp"
#include "oracle_fields.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::oracle {

namespace {

using cli::Cli;
using cli::Commands;
using cli::LiveCommands;
using Kind = cli::ParseErrorKind;
using namespace detail;

Given default_of(const FieldInfo& f) {
    Given g;
    if (f.default_value.empty()) return g;
    g.text = std::string(f.default_value);
    std::from_chars(f.default_value.data(), f.default_value.data() + f.default_value.size(), g.number);
    return g;
}

template <class V> V value_of(const Given& g) {
    if constexpr (std::is_same_v<V, std::string>) return g.text;
    else if constexpr (std::is_same_v<V, std::filesystem::path>) return std::filesystem::path(g.text);
    else if constexpr (std::is_same_v<V, std::uint64_t>) return g.number;
    else if constexpr (std::is_same_v<V, std::uint32_t>) return static_cast<std::uint32_t>(g.number);
    else static_assert(sizeof(V) == 0, "no value rule for this member type");
}

// Sets a member of type V from what was generated for its field. One such
// function per member type, and a table of where each field's member lies:
// making an alternative is then a loop, not a function per alternative.
template <class V> void set_member(void* p, const FieldInfo& info, const Given& g, const LiveCommands* nested) {
    V& member = *static_cast<V*>(p);
    if constexpr (std::is_same_v<V, LiveCommands>) member = *nested;
    else if constexpr (std::is_same_v<V, bool>) member = g.present;
    else if constexpr (Traits<V>::list) member = g.list;
    else if constexpr (Traits<V>::optional) {
        if (g.present) member = value_of<typename V::value_type>(g);
    } else {
        member = value_of<V>(g.present ? g : default_of(info));
    }
}

struct Setter {
    void* (*at)(void* owner);
    void (*set)(void* member, const FieldInfo& info, const Given& g, const LiveCommands* nested);
};

template <auto Member, class Owner> void* member_at(void* owner) { return &(static_cast<Owner*>(owner)->*Member); }

template <class T, std::size_t I> constexpr Setter setter() {
    constexpr auto& field = d::get<I>(d::Describe<T>::fields);
    return {&member_at<field.member, T>, &set_member<typename std::remove_cvref_t<decltype(field)>::value_type>};
}

template <class T>
inline constexpr auto setters = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Setter, sizeof...(I)>{setter<T, I>()...};
}(std::make_index_sequence<d::Describe<T>::fields.size>{});

struct Maker {
    void* (*emplace)(void* variant); // makes the alternative the variant's value, defaulted
    std::span<const Setter> setters;
    std::span<const FieldInfo> fields;
};

template <class Variant, std::size_t I> void* emplace_alternative(void* v) {
    return &static_cast<Variant*>(v)->template emplace<I>();
}

// How to make each alternative, by its number in the variant.
template <class Variant>
inline constexpr auto makers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Maker, sizeof...(I)>{Maker{&emplace_alternative<Variant, I>,
                                                 setters<std::variant_alternative_t<I, Variant>>,
                                                 fields_of<std::variant_alternative_t<I, Variant>>}...};
}(std::make_index_sequence<std::variant_size_v<Variant>>{});

template <class Variant> Variant make(std::size_t index, std::span<const Given> given, const LiveCommands* nested) {
    Variant v;
    const Maker& maker = makers<Variant>[index];
    void* alternative = maker.emplace(&v);
    for (std::size_t i = 0; i < maker.setters.size(); ++i)
        maker.setters[i].set(maker.setters[i].at(alternative), maker.fields[i], given[i], nested);
    return v;
}

// ---- showing a case ---------------------------------------------------------------------

// A C++ string literal for `w`, bytes outside printable ASCII as \x escapes.
std::string cxx_literal(std::string_view w) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    bool after_escape = false;
    for (const char ch : w) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F) {
            const bool hex_digit = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
            if (after_escape && hex_digit) out += "\" \""; // "\xff" "a", not "\xffa"
            if (b == '"' || b == '\\') out += '\\';
            out += ch;
            after_escape = false;
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
            after_escape = true;
        }
    }
    return out + "\"";
}

std::string_view entry_name(Entry e) {
    switch (e) {
    case Entry::Strings: return "span<const string>";
    case Entry::Views: return "span<const string_view>";
    case Entry::Argv: return "argc/argv";
    }
    return "?";
}

std::string outcome(const std::expected<Cli, cli::ParseError>& r) {
    if (!r) return cli::render_parse_error(r.error());
    return r->command ? cli::render_command(*r->command) : "a Cli without a command";
}

void put_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    const int tail = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    const std::uint32_t lead = tail == 1 ? 0xC0 : tail == 2 ? 0xE0 : 0xF0;
    out += static_cast<char>(lead | (cp >> (6 * tail)));
    for (int k = tail - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
}

// What a message shows read back: each \u{..} becomes the code point it
// names, everything else stands for itself.
std::string unescaped(std::string_view shown) {
    std::string out;
    for (std::size_t i = 0; i < shown.size();) {
        if (shown.substr(i, 3) == "\\u{") {
            const std::size_t close = shown.find('}', i + 3);
            std::uint32_t cp = 0;
            if (close != std::string_view::npos && close > i + 3 && close <= i + 9) {
                const auto [end, ec] = std::from_chars(shown.data() + i + 3, shown.data() + close, cp, 16);
                if (ec == std::errc() && end == shown.data() + close && cp <= 0x10FFFF) {
                    put_utf8(out, cp);
                    i = close + 1;
                    continue;
                }
            }
        }
        out += shown[i++];
    }
    return out;
}

// A word a refusal quotes with escapes in it must read back as what was
// typed: escaping drops nothing, adds nothing, and no typed text reads as
// an escape. A quoted piece is a word, part of one, an option and its value
// joined by '=', or "-- " and a word (the tips). Lines with a word that
// holds a quote (the pieces cannot be told apart) or invalid UTF-8 (shown
// as U+FFFD, which cannot be read back) are not checked.
std::string unfaithful_echo(const Case& c, std::string_view message) {
    std::string typed;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        const std::string& w = c.args[i];
        if (w.find('\'') != std::string::npos || !cmdline::is_valid_utf8(w)) return {};
        typed += w;
        typed += '\0';
        if (i + 1 < c.args.size()) typed += w + "=" + c.args[i + 1] + '\0';
    }
    // Colours are the message's own: a word's escape characters are escaped.
    std::string plain;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\x1b' && i + 1 < message.size() && message[i + 1] == '[') {
            while (i < message.size() && message[i] != 'm') ++i;
            continue;
        }
        plain += message[i];
    }
    std::size_t start = plain.find('\'');
    while (start != std::string::npos) {
        const std::size_t end = plain.find('\'', start + 1);
        if (end == std::string::npos) break;
        const std::string_view piece = std::string_view(plain).substr(start + 1, end - start - 1);
        if (piece.find("\\u{") != std::string_view::npos) {
            std::string back = unescaped(piece);
            if (back.starts_with("-- ")) back.erase(0, 3);
            if (typed.find(back) == std::string::npos)
                return "the refusal shows '" + std::string(piece) + "', which reads back as no word typed\n     in " + plain;
        }
        start = plain.find('\'', end + 1);
    }
    return {};
}

} // namespace

void detail::predict(Case& c, std::size_t top, std::size_t live, std::span<const Given> given) {
    if (live != no_live) {
        const LiveCommands inner = make<LiveCommands>(live, given, nullptr);
        const std::vector<Given> outer(makers<Commands>[top].fields.size());
        c.accepted = Cli{make<Commands>(top, outer, &inner)};
    } else {
        c.accepted = Cli{make<Commands>(top, given, nullptr)};
    }
}

Case::Case() = default;
Case::Case(const Case&) = default;
Case::Case(Case&&) noexcept = default;
Case& Case::operator=(const Case&) = default;
Case& Case::operator=(Case&&) noexcept = default;
Case::~Case() = default;

namespace {

std::expected<Cli, cli::ParseError> parse(const Case& c) {
    switch (c.entry) {
    case Entry::Strings: return cli::try_parse_args(std::span<const std::string>(c.args), c.style);
    case Entry::Views: {
        const std::vector<std::string_view> views(c.args.begin(), c.args.end());
        return cli::try_parse_args(std::span<const std::string_view>(views), c.style);
    }
    case Entry::Argv: {
        std::vector<const char*> argv;
        for (const std::string& w : c.args) argv.push_back(w.c_str());
        argv.push_back(nullptr);
        return cli::try_parse_args(static_cast<int>(c.args.size()), argv.data(), c.style);
    }
    }
    return std::unexpected(cli::ParseError{Kind::UnexpectedArgument, "no such entry"});
}

} // namespace

std::string disagreement(const Case& c) {
    const std::expected<Cli, cli::ParseError> result = parse(c);
    if (c.mutation == Mutation::None) {
        const std::string want = cli::render_command(*c.accepted->command);
        if (!result || !result->command) return "expected " + want + "\n     got " + outcome(result);
        const std::string got = cli::render_command(*result->command);
        // The rendering shows every byte; == compares the values themselves.
        if (got != want || !(*result == *c.accepted)) return "expected " + want + "\n     got " + got;
        return {};
    }
    if (result || result.error().kind != c.refused)
        return "expected a refusal of kind " + std::string(cli::to_string(c.refused)) + " (" + std::string(to_string(c.mutation)) +
               ")\n     got " + outcome(result);
    return unfaithful_echo(c, result.error().message);
}

Case predicting_refusal(Case c, Mutation mutation, cli::ParseErrorKind kind) {
    c.mutation = mutation;
    c.refused = kind;
    c.accepted.reset();
    return c;
}

Case predicting_another_command(Case c) {
    const Cli whoami{Commands{cli::Whoami{}}};
    c.accepted = c.accepted != whoami ? whoami : Cli{Commands{cli::GsdSetup{}}};
    c.mutation = Mutation::None;
    return c;
}

std::string describe(const Case& c) {
    std::string out = "{";
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        if (i != 0) out += ", ";
        out += cxx_literal(c.args[i]);
    }
    out += "} through ";
    out += entry_name(c.entry);
    out += c.mutation == Mutation::None ? ", to be accepted as " + cli::render_command(*c.accepted->command)
                                        : ", to be refused with " + std::string(cli::to_string(c.refused)) + " (" +
                                              std::string(to_string(c.mutation)) + ")";
    return out;
}

} // namespace vur::oracle
