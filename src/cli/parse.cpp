#include <cstddef>
#include <memory_resource>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/matches.hpp"

namespace vur::cli {

namespace {

// What the match of an ordinary command line keeps (its levels, slots and
// values) fits in this much of the stack; a longer one goes on to the heap.
constexpr std::size_t stack_arena_bytes = 3072;

cmdline::Words words_of(int argc, const char* const* argv) {
    return cmdline::Words(std::span<const char* const>(argv, argc < 0 ? 0 : static_cast<std::size_t>(argc)));
}

// Matches and extracts, with the match kept in a buffer on the stack. Out of
// line, so that the buffer is released before a refusal's text is written:
// the two never take the stack at the same time.
[[gnu::noinline]] std::expected<Cli, cmdline::Refusal> match_and_extract(const cmdline::Tree& tree,
                                                                        cmdline::Words words) {
    alignas(std::max_align_t) std::byte buffer[stack_arena_bytes];
    std::pmr::monotonic_buffer_resource arena(buffer, sizeof buffer, std::pmr::new_delete_resource());
    // Only a line the common path declined comes here.
    auto matched = cmdline::match_declined(tree, words, &arena);
    if (!matched) return std::unexpected(std::move(matched.error()));
    cmdline::ArgMatches root = matched->root();
    auto cli = extract_cli(root);
    // Reading refusals concern the whole command line, shown under its name.
    if (!cli) cli.error().program = words.empty() ? std::string_view() : words[0];
    return cli;
}

// `on_refusal` sees a refusal while the tree it was made against still
// lives, and its result is returned in place of a Cli.
template <class Error, class OnRefusal>
std::expected<Cli, Error> parse(cmdline::Words words, OnRefusal&& on_refusal) {
    // The tree refers to its constant image: making it allocates nothing.
    const cmdline::Tree tree = make_vur_tree(nullptr);
    auto cli = match_and_extract(tree, words);
    if (cli) return std::move(*cli);
    return std::unexpected(on_refusal(std::move(cli.error()), tree));
}

// The full match, for a line the common path declined: out of line, so
// that the common path's callers stay small.
[[gnu::noinline]] void parse_fully(std::expected<Cli, ParseError>& result, cmdline::Words words,
                                   const OutputStyle& style) {
    result = parse<ParseError>(words, [&](cmdline::Refusal&& r, const cmdline::Tree& tree) {
        return cmdline::format(r, tree, style);
    });
}
[[gnu::noinline]] void parse_fully(std::expected<Cli, Refusal>& result, cmdline::Words words) {
    result = parse<Refusal>(words, [](cmdline::Refusal&& r, const cmdline::Tree&) { return std::move(r); });
}

// An empty result to be filled in. Made as an error first, then given its
// (empty) Cli: constructing the value in place through std::expected's
// own constructors zero-fills the whole command first (GCC 12).
template <class Error> std::expected<Cli, Error> empty_result() {
    std::expected<Cli, Error> result(std::unexpect);
    result.emplace();
    return result;
}

// The common path first, written straight into the result; a line it
// declines is matched fully. One named result, returned on every path, so
// that it is built in the caller's place and never moved.
inline std::expected<Cli, ParseError> parse_styled(cmdline::Words words, const OutputStyle& style) {
    std::expected<Cli, ParseError> result = empty_result<ParseError>();
    if (!read_common(words, *result)) parse_fully(result, words, style);
    return result;
}

inline std::expected<Cli, Refusal> parse_facts(cmdline::Words words) {
    std::expected<Cli, Refusal> result = empty_result<Refusal>();
    if (!read_common(words, *result)) parse_fully(result, words);
    return result;
}

} // namespace

std::expected<Cli, ParseError> try_parse_args(std::span<const std::string> args) {
    return parse_styled(cmdline::Words(args), {});
}
std::expected<Cli, ParseError> try_parse_args(std::span<const std::string_view> args) {
    return parse_styled(cmdline::Words(args), {});
}
std::expected<Cli, ParseError> try_parse_args(int argc, const char* const* argv) {
    return parse_styled(words_of(argc, argv), {});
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

ParseError format_refusal(const Refusal& refusal, const OutputStyle& style) {
    cmdline::Tree tree = make_vur_tree(nullptr);
    return cmdline::format(refusal, tree, style);
}

} // namespace vur::cli
