#include <cstddef>
#include <memory_resource>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/matches.hpp"

namespace vur::cli {

namespace {

// A generous estimate of what a match of `words` words takes: its levels and
// slots, and a value per word beside the defaults.
constexpr std::size_t match_bytes(std::size_t words) { return 2048 + 32 * words; }

cmdline::Words words_of(int argc, const char* const* argv) {
    return cmdline::Words(std::span<const char* const>(argv, argc < 0 ? 0 : static_cast<std::size_t>(argc)));
}

// Matches and extracts; `on_refusal` sees a refusal while the tree it was
// made against still lives, and its result is returned in place of a Cli.
template <class Error, class OnRefusal>
std::expected<Cli, Error> parse(cmdline::Words words, OnRefusal&& on_refusal) {
    // The tree refers to its constant image; the match and its bookkeeping
    // come from one block of the heap, sized for this many words: kept on
    // the stack it would take a good part of a small thread's, fibre's or
    // coroutine's stack.
    std::pmr::monotonic_buffer_resource arena(match_bytes(words.size()));

    const cmdline::Tree tree = make_vur_tree(&arena);
    auto matched = cmdline::match(tree, words, &arena);
    if (!matched) return std::unexpected(on_refusal(std::move(matched.error()), tree));
    cmdline::ArgMatches root = matched->root();
    auto cli = extract_cli(root);
    if (cli) return std::move(*cli);
    // Reading refusals concern the whole command line, shown under its name.
    cli.error().program = words.empty() ? std::string_view() : words[0];
    return std::unexpected(on_refusal(std::move(cli.error()), tree));
}

std::expected<Cli, ParseError> parse_styled(cmdline::Words words, const OutputStyle& style) {
    return parse<ParseError>(words, [&](cmdline::Refusal&& r, const cmdline::Tree& tree) {
        return cmdline::format(r, tree, style);
    });
}

std::expected<Cli, Refusal> parse_facts(cmdline::Words words) {
    return parse<Refusal>(words, [](cmdline::Refusal&& r, const cmdline::Tree&) { return std::move(r); });
}

} // namespace

std::expected<Cli, ParseError> try_parse_args(std::span<const std::string> args) { return try_parse_args(args, {}); }
std::expected<Cli, ParseError> try_parse_args(std::span<const std::string_view> args) {
    return try_parse_args(args, {});
}
std::expected<Cli, ParseError> try_parse_args(int argc, const char* const* argv) {
    return try_parse_args(argc, argv, {});
}

std::expected<Cli, ParseError> try_parse_args(std::span<const std::string> args, const OutputStyle& style) {
    return parse_styled(cmdline::Words(args), style);
}
std::expected<Cli, ParseError> try_parse_args(std::span<const std::string_view> args, const OutputStyle& style) {
    return parse_styled(cmdline::Words(args), style);
}
std::expected<Cli, ParseError> try_parse_args(int argc, const char* const* argv, const OutputStyle& style) {
    return parse_styled(words_of(argc, argv), style);
}

std::expected<Cli, Refusal> parse_args(std::span<const std::string> args) { return parse_facts(cmdline::Words(args)); }
std::expected<Cli, Refusal> parse_args(std::span<const std::string_view> args) {
    return parse_facts(cmdline::Words(args));
}
std::expected<Cli, Refusal> parse_args(int argc, const char* const* argv) { return parse_facts(words_of(argc, argv)); }

ParseError describe_refusal(const Refusal& refusal, const OutputStyle& style) {
    cmdline::Tree tree = make_vur_tree(nullptr);
    return cmdline::format(refusal, tree, style);
}

} // namespace vur::cli
