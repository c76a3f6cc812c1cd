// Building and matching copy the full path of try_parse_args
// (src/cli/parse.cpp), the one a line takes that the common path declines,
// so that it can be measured for every line; keep them in step with it.
#include "workloads.hpp"

#include <memory_resource>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/check.hpp"
#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::bench {

// Runs the parser's stages as separate units of work, each call starting from nothing and dropping
// all it made before it returns. The first functions use the vur grammar: the tree alone, the tree
// and a match, the public parse, and the full path with extraction. The last ones do the same with
// a small constant grammar, either stopping at the match or copying the values into a PackValues.
// Within a call, one arena serves the tree and then the match, so it is declared first and
// destroyed last.
std::size_t build_tree_once() {
    const vur::cmdline::Tree tree = cli::make_vur_tree(nullptr);
    return tree.command_count();
}

bool build_and_match_once(std::span<const std::string_view> words) {
    // As try_parse_args: one block for a match of this many words.
    std::pmr::monotonic_buffer_resource arena(2048 + 32 * words.size());
    // Tree and match both draw on the arena. Being declared after it, they are destroyed before it
    // releases its memory.
    const vur::cmdline::Tree tree = cli::make_vur_tree(&arena);
    const auto matched = vur::cmdline::match(tree, vur::cmdline::Words(words), &arena);
    return matched.has_value();
}

// The result, with everything it owns, is dropped inside the call: freeing
// it is part of the cost of a parse.
bool parse_once(std::span<const std::string_view> words) { return cli::try_parse_args(words).has_value(); }

bool full_parse_once(std::span<const std::string_view> words) {
    // As try_parse_args: the match in a buffer on the stack.
    alignas(std::max_align_t) std::byte buffer[3072];
    // The first 3072 bytes come from the stack buffer; a match that needs more goes on to new and
    // delete, so a long line costs heap calls but does not fail.
    std::pmr::monotonic_buffer_resource arena(buffer, sizeof buffer, std::pmr::new_delete_resource());
    const vur::cmdline::Tree tree = cli::make_vur_tree(&arena);
    auto matched = vur::cmdline::match(tree, vur::cmdline::Words(words), &arena);
    if (!matched) {
        // A refusal's text is part of what it costs.
        (void)vur::cmdline::format(matched.error(), tree, {});
        return false;
    }
    vur::cmdline::ArgMatches root = matched->root();
    // Extraction has a result of its own, so a line counts as accepted when both the match and the
    // extraction succeed.
    return cli::extract_cli(root).has_value();
}

namespace {

using cmdline::Action;
using cmdline::Arg;
using cmdline::DefaultIf;
using cmdline::PossibleValue;

constexpr std::string_view size_names[] = {"W", "H"};
constexpr PossibleValue modes[] = {PossibleValue("fast").help("Quick and rough"), PossibleValue("slow"),
                                   PossibleValue("best").hide()};
constexpr PossibleValue whens[] = {PossibleValue("auto"), PossibleValue("always"), PossibleValue("never")};
constexpr std::string_view plain_overrides[] = {"color"};
// A second default that depends on another argument: with --mode slow and no --opt, opt is to read
// 3; without that mode it falls back to the plain default, 1.
constexpr DefaultIf opt_by_mode[] = {DefaultIf::equals("mode", "slow", "3")};

// A packer: every value setting the engine offers, once.
constexpr void values_grammar(cmdline::Tree& t) {
    // The function is constexpr and takes just the tree, since build_checked receives it as a
    // template argument.
    auto root = t.root("pack");
    root.version("1.0");
    root.arg(Arg("verbose").short_name('v').long_name("verbose").action(Action::Count).help("Say more"));
    root.arg(Arg("size").long_name("size").value_names(size_names).help("Width and height"));
    // The default is given as text and has to pass the same kind and range as a typed value: 6
    // lies within 0 to 9.
    root.arg(Arg("level").short_name('l').long_name("level").kind<cmdline::U32>().range(0, 9).env("PACK_LEVEL")
                 .default_value("6").help("Compression level"));
    root.arg(Arg("mode").short_name('m').long_name("mode").possible_values(modes).overrides_with("mode"));
    // Values gather both by comma and by repetition: "--tag a,b,c -t d" makes four tags.
    root.arg(Arg("tag").short_name('t').long_name("tag").value_delimiter(',').action(Action::Append));
    // Zero or one value gives three cases: no --color reads auto, --color alone reads always, and
    // --color=never reads never.
    root.arg(Arg("color").long_name("color").value_name("WHEN").num_args(0, 1).possible_values(whens)
                 .default_value("auto").default_missing_value("always"));
    root.arg(Arg("plain").long_name("plain").flag().overrides_with_all(plain_overrides));
    // With an open count the list needs an end mark, or the files after it would be taken as well:
    // in "--exec rm {} ; x" the list is rm and {}, and x is a file.
    root.arg(Arg("exec").long_name("exec").num_args(1, cmdline::open_count).value_terminator(";"));
    root.arg(Arg("opt").long_name("opt").kind<cmdline::U32>().default_value_ifs(opt_by_mode).default_value("1"));
    root.arg(Arg("files").value_name("FILE").num_args(1, cmdline::open_count).required());
}

} // namespace

bool match_values_once(std::span<const std::string_view> words) {
    // The size is a first block and not a limit: six words ask for 2048 + 6 * 32 = 2240 bytes, and
    // the arena gets further blocks when that runs out.
    std::pmr::monotonic_buffer_resource arena(2048 + 32 * words.size());
    const cmdline::Tree tree = cmdline::build_checked<values_grammar>(&arena);
    // An empty environment is passed in, so a PACK_LEVEL set on the machine cannot change what is
    // measured.
    const cmdline::Environment env{std::span<const std::string_view>()};
    const auto matched = cmdline::match(tree, cmdline::Words(words), env, &arena);
    return matched.has_value();
}

bool read_values_once(std::span<const std::string_view> words, PackValues& out) {
    std::pmr::monotonic_buffer_resource arena(2048 + 32 * words.size());
    const cmdline::Tree tree = cmdline::build_checked<values_grammar>(&arena);
    const cmdline::Environment env{std::span<const std::string_view>()};
    auto matched = cmdline::match(tree, cmdline::Words(words), env, &arena);
    // A refusal returns before the first assignment, so `out` keeps whatever it held.
    if (!matched) return false;
    cmdline::ArgMatches m = matched->root();
    // Copies the values into strings of their own, because `out` outlives the arena and the match,
    // which end with this call.
    const auto all = [](auto list) { return std::vector<std::string>(list.begin(), list.end()); };
    // The results read with a bare * must hold a value even when the line does not give the
    // option; level and opt have defaults for that. mode has no default, hence its value_or.
    out.verbose = *m.remove_one<cmdline::Counter>("verbose");
    out.size = all(m.remove_many<cmdline::Text>("size"));
    out.level = *m.remove_one<cmdline::U32>("level");
    out.mode = m.remove_one<cmdline::Text>("mode").value_or("");
    out.tags = all(m.remove_many<cmdline::Text>("tag"));
    out.color = m.remove_one<cmdline::Text>("color").value_or("");
    out.plain = *m.remove_one<cmdline::Flag>("plain");
    out.exec = all(m.remove_many<cmdline::Text>("exec"));
    out.opt = *m.remove_one<cmdline::U32>("opt");
    out.files = all(m.remove_many<cmdline::Text>("files"));
    return true;
}

// The words begin with the program's name, as argv does, and end with at least one file, which the
// grammar requires. The second vector gives --mode twice, which relies on mode overriding itself.
std::vector<ValuesVector> values_vectors() {
    return {
        {"counts", {"pack", "-vvv", "--size", "3", "4", "a.txt"}},
        {"choices_ranges", {"pack", "--mode", "fast", "-l", "3", "--mode=slow", "b.txt", "c.txt"}},
        {"delimited_optional", {"pack", "--tag", "a,b,c", "-t", "d", "--color", "--plain", "x"}},
        {"terminated", {"pack", "--exec", "rm", "{}", ";", "--color=never", "x", "y", "z"}},
    };
}

} // namespace vur::bench
