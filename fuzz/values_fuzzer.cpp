// libFuzzer target: any bytes become an environment and an argument vector,
// matched by the engine alone against a grammar that uses every value
// setting; an accepted match must read back cleanly, and a refusal must hold
// up to being printed.
//
// Input layout:
//   byte 0   the separator, which also picks the output style as in
//            parse_fuzzer.cpp: bit 7 turns colour on, bit 6 wraps help at
//            twice bits 0..5 columns ('\n', 0x0A: plain, unwrapped).
//   byte 1   which environment variables are set: bit i sets `env_names[i]`.
//   rest     split on the separator: first one piece per variable set, its
//            value, in bit order; the pieces after those are the words,
//            element 0 (the program name) first. Nothing after byte 1 gives
//            no words; two separators in a row give an empty piece.
// The seeds in fuzz/corpus/values use '\n'.
//
// A broken invariant stops the run with __builtin_trap, which libFuzzer
// reports as a crash and keeps the input.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"
#include "invariants.hpp"

namespace {

namespace cl = vur::cmdline;
using cl::Action;
using cl::Arg;
using cl::DefaultIf;
using cl::PossibleValue;

void require(bool ok) {
    if (!ok) __builtin_trap();
}

// ---- the grammar ------------------------------------------------------------------

constexpr std::string_view w_h[] = {"W", "H"};
constexpr std::string_view a_b[] = {"A", "B"};
constexpr std::string_view slow_aliases[] = {"s", "lazy"};
constexpr PossibleValue modes[] = {PossibleValue("fast").help("Quick and rough"),
                                   PossibleValue("slow").alias_list(slow_aliases), PossibleValue("best").hide(),
                                   PossibleValue("very slow")};
constexpr PossibleValue whens[] = {PossibleValue("auto"), PossibleValue("always"), PossibleValue("never")};
enum class Speed : std::uint8_t { Fast, Slow, Warp };
constexpr PossibleValue speed_names[] = {PossibleValue("fast"), PossibleValue("slow").alias_list(slow_aliases),
                                         PossibleValue("warp").hide()};
constexpr Speed speed_values[] = {Speed::Fast, Speed::Slow, Speed::Warp};
using SpeedKind = cl::Enum<speed_names, speed_values>;
constexpr std::string_view plain_overrides[] = {"color"};
// "target" is declared after "opt", and may come from the environment.
constexpr DefaultIf opt_by[] = {DefaultIf::equals("mode", "slow", "3"), DefaultIf::none_if("mode", "best"),
                                DefaultIf::present("plain", "2"), DefaultIf::equals("target", "arm", "4")};

// Bit i of byte 1 sets env_names[i].
constexpr std::string_view env_names[] = {"PACK_LEVEL", "PACK_VERBOSE", "PACK_QUIET", "PACK_TAGS",
                                          "PACK_MODE",  "PACK_SPEED",   "PACK_TARGET", "PACK_INTO"};

// A packer with every value setting, some more than once; a subcommand
// (with an alias, overriding itself, help when given nothing) and the
// generated help subcommand.
constexpr void grammar(cl::Tree& t) {
    auto root = t.root("pack");
    root.version("1.0");
    root.arg(Arg("verbose").short_name('v').long_name("verbose").action(Action::Count).env("PACK_VERBOSE")
                 .help("Say more"));
    root.arg(Arg("progress").long_name("no-progress").action(Action::SetFalse).help("No progress bar"));
    root.arg(Arg("quiet").short_name('q').long_name("quiet").flag().env("PACK_QUIET"));
    root.arg(Arg("sure").long_name("sure").kind<cl::Boolish>());
    root.arg(Arg("size").long_name("size").value_names(w_h).help("Width and height"));
    root.arg(Arg("pair").long_name("pair").value_names(a_b).num_args(1, 2));
    root.arg(Arg("rgb").long_name("rgb").value_name("C").kind<cl::U32>().range(0, 255).num_args(3, cl::open_count));
    root.arg(Arg("level").short_name('l').long_name("level").kind<cl::U32>().range(0, 9).env("PACK_LEVEL")
                 .default_value("6").help("Compression level"));
    root.arg(Arg("offset").long_name("offset").kind<cl::I64>().range_from(-5));
    root.arg(Arg("few").long_name("few").kind<cl::U64>().range_to(10));
    root.arg(Arg("mode").short_name('m').long_name("mode").possible_values(modes).overrides_with("mode")
                 .env("PACK_MODE"));
    root.arg(Arg("when").long_name("when").possible_values(whens).ignore_case().hide_possible_values());
    root.arg(Arg("speed").long_name("speed").kind<SpeedKind>().env("PACK_SPEED"));
    root.arg(Arg("tag").short_name('t').long_name("tag").value_delimiter(',').action(Action::Append)
                 .env("PACK_TAGS"));
    root.arg(Arg("ids").long_name("ids").kind<cl::U32>().value_delimiter(',').range_to(99).default_value("1,2"));
    root.arg(Arg("color").long_name("color").value_name("WHEN").num_args(0, 1).possible_values(whens)
                 .default_value("auto").default_missing_value("always"));
    root.arg(Arg("plain").long_name("plain").flag().overrides_with_all(plain_overrides));
    root.arg(Arg("eq").short_name('e').long_name("eq").num_args(0, 1).require_equals().default_missing_value("on"));
    root.arg(Arg("must").long_name("must").require_equals());
    root.arg(Arg("exec").long_name("exec").num_args(1, cl::open_count).value_terminator(";"));
    root.arg(Arg("args").long_name("args").num_args(1, cl::open_count).allow_hyphen_values());
    root.arg(Arg("opt").long_name("opt").kind<cl::U32>().default_value_ifs(opt_by).default_value("1"));
    root.arg(Arg("target").long_name("target").env("PACK_TARGET").hide_env_values());
    root.arg(Arg("files").value_name("FILE").kind<cl::Path>().num_args(1, cl::open_count).value_terminator(";"));
    root.arg(Arg("last").allow_hyphen_values());

    auto unpack = root.subcommand("unpack");
    unpack.alias("u").about("Unpack").args_override_self().arg_required_else_help();
    unpack.arg(Arg("level").long_name("level").kind<cl::U32>().range_to(5));
    unpack.arg(Arg("into").long_name("into").kind<cl::Path>().env("PACK_INTO").required());
    unpack.arg(Arg("keep").short_name('k').flag());
    unpack.arg(Arg("rest").trailing().value_delimiter(','));
}

// Stored values per occurrence on the command line, where one occurrence's
// values are all that is kept (no delimiter, no appending): [min, max].
struct Count {
    std::string_view id;
    std::size_t min, max;
};
constexpr std::size_t open = SIZE_MAX;
constexpr Count counts[] = {{"size", 2, 2}, {"pair", 1, 2},  {"rgb", 3, open},   {"level", 1, 1}, {"mode", 1, 1},
                            {"color", 1, 1}, {"eq", 1, 1},   {"must", 1, 1},     {"exec", 1, open}, {"args", 1, open},
                            {"files", 1, open}, {"into", 1, 1}, {"speed", 1, 1}, {"sure", 1, 1}};

// ---- checks -----------------------------------------------------------------------

// Text as a terminal shows it: the SGR sequences a coloured style adds are
// the only escapes, and apart from them nothing acts on a terminal.
bool shows_safely(std::string_view s, bool color) {
    if (!vur::invariants::valid_utf8(s)) return false;
    if (!color) return !vur::invariants::has_terminal_controls(s);
    std::string bare;
    return vur::invariants::without_colour(s, bare) && !vur::invariants::has_terminal_controls(bare);
}

bool same_ascii_case_blind(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::ranges::equal(a, b, {}, lower, lower);
}

// Whether `word` names one of `arg`'s possible values or one of their aliases.
bool possible(const cl::Tree& tree, const cl::ArgNode& arg, std::string_view word) {
    const auto same = [&](std::string_view known) {
        return tree.values(arg).ignore_case ? same_ascii_case_blind(word, known) : word == known;
    };
    for (const PossibleValue& v : tree.values(arg).possible) {
        if (same(v.name)) return true;
        for (std::string_view alias : v.aliases)
            if (same(alias)) return true;
    }
    return false;
}

template <class T> bool in_range(const cl::Tree& tree, const cl::ArgNode& arg, T value) {
    if constexpr (std::is_signed_v<T>) {
        const auto v = static_cast<std::int64_t>(value);
        return (tree.values(arg).range_from_open || v >= tree.values(arg).range_min) && (tree.values(arg).range_to_open || v <= tree.values(arg).range_max);
    } else {
        const auto v = static_cast<std::uint64_t>(value);
        return (tree.values(arg).range_from_open || tree.values(arg).range_min <= 0 || v >= static_cast<std::uint64_t>(tree.values(arg).range_min)) &&
               (tree.values(arg).range_to_open || (tree.values(arg).range_max >= 0 && v <= static_cast<std::uint64_t>(tree.values(arg).range_max)));
    }
}

struct Input {
    std::span<const std::string_view> env; // "NAME=value" entries
    bool env_set(std::string_view name) const {
        return std::ranges::any_of(env, [&](std::string_view e) {
            return e.size() > name.size() && e.starts_with(name) && e[name.size()] == '=';
        });
    }
};

// Where the argument's values came from agrees with what it has.
void check_source(const cl::Tree& tree, const cl::ArgMatches& m, const cl::ArgNode& a, std::optional<cl::ValueSource> source,
                  const Input& in) {
    require(m.given(a.id) == (source == cl::ValueSource::CommandLine));
    if (source == cl::ValueSource::Environment) require(!tree.values(a).env.empty() && in.env_set(tree.values(a).env));
}

// A flag or a count: always a value; what it is follows from where it came from.
template <class K> void read_flag(const cl::Tree& tree, cl::ArgMatches& m, const cl::ArgNode& a, const Input& in) {
    const auto source = m.value_source(a.id);
    require(source.has_value());
    check_source(tree, m, a, source, in);
    const auto value = m.remove_one<K>(a.id);
    require(value.has_value());
    if constexpr (std::is_same_v<K, cl::Counter>) {
        if (source == cl::ValueSource::CommandLine) require(*value >= 1);
        if (source == cl::ValueSource::Default) require(*value == 0);
    } else {
        const bool set_false = a.action == Action::SetFalse;
        if (source == cl::ValueSource::CommandLine) require(*value == !set_false);
        if (source == cl::ValueSource::Default) require(*value == set_false);
    }
    require(!m.remove_one<K>(a.id).has_value()); // read once
}

template <class K> void read_values(const cl::Tree& tree, cl::ArgMatches& m, const cl::ArgNode& a, const Input& in) {
    const auto source = m.value_source(a.id);
    check_source(tree, m, a, source, in);
    const auto values = m.remove_many<K>(a.id);
    require(values.empty() != source.has_value());
    if (source == cl::ValueSource::Default) require(a.has_default || !tree.values(a).defaults_if.empty());
    std::size_t n = 0;
    for (const auto v : values) {
        ++n;
        using T = typename K::type;
        if constexpr (std::is_same_v<T, std::string_view>) {
            if (!tree.values(a).possible.empty()) require(possible(tree, a, v));
            if (tree.values(a).delimiter != 0) require(v.find(tree.values(a).delimiter) == std::string_view::npos);
            if constexpr (std::is_same_v<K, cl::Text>) require(vur::invariants::valid_utf8(v));
            if constexpr (std::is_same_v<K, cl::Path>) require(!v.empty());
        } else if constexpr (std::is_same_v<K, SpeedKind>) {
            require(std::ranges::find(speed_values, v) != std::end(speed_values));
        } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            if (tree.values(a).ranged) require(in_range(tree, a, v));
        }
    }
    require(n == values.size());
    if (source == cl::ValueSource::CommandLine && tree.values(a).delimiter == 0 && a.action != Action::Append) {
        const auto c = std::ranges::find(counts, a.id, &Count::id);
        if (c != std::end(counts)) require(n >= c->min && n <= c->max);
    }
    // Read once: a second read finds nothing.
    require(m.remove_many<K>(a.id).empty());
    require(!m.remove_one<K>(a.id).has_value());
}

void read_arg(const cl::Tree& tree, cl::ArgMatches& m, const cl::ArgNode& a, const Input& in) {
    if (a.informational()) return; // answered, never stored
    const cl::KindInfo* k = a.kind;
    if (k == &cl::kind_of<cl::Counter>) read_flag<cl::Counter>(tree, m, a, in);
    else if (k == &cl::kind_of<cl::Flag>) read_flag<cl::Flag>(tree, m, a, in);
    else if (k == &cl::kind_of<cl::Boolish>) read_values<cl::Boolish>(tree, m, a, in);
    else if (k == &cl::kind_of<cl::U32>) read_values<cl::U32>(tree, m, a, in);
    else if (k == &cl::kind_of<cl::U64>) read_values<cl::U64>(tree, m, a, in);
    else if (k == &cl::kind_of<cl::I64>) read_values<cl::I64>(tree, m, a, in);
    else if (k == &cl::kind_of<SpeedKind>) read_values<SpeedKind>(tree, m, a, in);
    else if (k == &cl::kind_of<cl::Path>) read_values<cl::Path>(tree, m, a, in);
    else if (k == &cl::kind_of<cl::Text>) read_values<cl::Text>(tree, m, a, in);
    else require(false); // a kind this target does not know
}

// Every argument of every command on the matched path, read with its kind.
void read_all(cl::Matches& matches, const Input& in) {
    const cl::Tree& t = matches.tree();
    cl::ArgMatches level = matches.root();
    cl::Index command = 0;
    for (;;) {
        t.for_each_arg(command, [&](cl::Index, const cl::ArgNode& a) { read_arg(t, level, a, in); });
        const auto name = level.subcommand_name();
        auto sub = level.remove_subcommand();
        require(name.has_value() == sub.has_value());
        if (!sub) return;
        require(sub->name == *name && !level.remove_subcommand().has_value());
        command = t.find_subcommand(command, sub->name);
        require(command != cl::none && t.command(command).role == cl::CommandRole::Run);
        level = sub->matches;
    }
}

void check_refusal(const cl::Refusal& r, const cl::Tree& t, const cl::Style& style) {
    const cl::ParseError e = cl::format(r, t, style);
    require(std::ranges::find(cl::all_parse_error_kinds, e.kind) != std::end(cl::all_parse_error_kinds));
    require(e.kind == r.kind());
    require(!e.message.empty() && shows_safely(e.message, style.color));
    require(cl::format(r, t, style) == e);
}

// Help and usage of every command, the program named by element 0 as in a
// refusal.
void check_texts(const cl::Tree& t, std::string_view bin, const cl::Style& style) {
    const cl::Context ctx{&t, bin, style};
    t.for_each_command([&](cl::Index c, const cl::CommandNode&) {
        const std::string help = cl::render_help(ctx, c);
        const std::string usage = cl::render_usage(ctx, c);
        require(!help.empty() && shows_safely(help, style.color));
        require(!usage.empty() && shows_safely(usage, style.color));
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No separator or no mask: nothing to split. Long inputs tell no more
    // than short ones, and keep each run short.
    if (size < 2 || size > 4096) return -1;
    const char sep = static_cast<char>(data[0]);
    const cl::Style style{(data[0] & 0x40) ? std::size_t{(data[0] & 0x3Fu) * 2u} : 0, (data[0] & 0x80) != 0};
    const unsigned mask = data[1];

    std::vector<std::string> pieces;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (!rest.empty()) {
        for (std::size_t from = 0;;) {
            const std::size_t at = rest.find(sep, from);
            pieces.emplace_back(rest.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
            if (at == std::string_view::npos) break;
            from = at + 1;
        }
    }

    // The variables set take the first pieces, in bit order.
    std::vector<std::string> entries;
    std::size_t next = 0;
    for (unsigned bit = 0; bit < std::size(env_names) && next < pieces.size(); ++bit)
        if (mask & (1u << bit)) entries.push_back(std::string(env_names[bit]) + '=' + pieces[next++]);
    const std::vector<std::string_view> entry_views(entries.begin(), entries.end());
    const std::span<const std::string> words(pieces.begin() + static_cast<std::ptrdiff_t>(next), pieces.end());

    static const cl::Tree tree = cl::build_checked<grammar>(nullptr);
    const cl::Environment env{std::span<const std::string_view>(entry_views)};
    const Input in{entry_views};

    auto matched = cl::match(tree, cl::Words(words), env);
    if (matched) read_all(*matched, in);
    else check_refusal(matched.error(), tree, style);

    // The texts do not depend on the words but for the program's name: one
    // input in eight renders them all.
    if (size % 8 == 0) check_texts(tree, cl::display_name(words.empty() ? std::string_view() : words[0], "pack"), style);
    return 0;
}
