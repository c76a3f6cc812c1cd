#include <array>
#include <cstddef>
#include <memory_resource>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"

namespace vur::cli {

namespace {

std::expected<Cli, ParseError> parse(cmdline::Words words, const OutputStyle& style) {
    // The tree, the match and their bookkeeping live in this buffer; a larger
    // input spills over to the heap.
    alignas(std::max_align_t) std::array<std::byte, 40 * 1024> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());

    cmdline::Tree tree(&arena);
    build_vur_command(tree);
    auto matched = cmdline::match(tree, words, style, &arena);
    if (!matched) return std::unexpected(std::move(matched.error()));
    cmdline::ArgMatches root = matched->root();
    auto cli = extract_cli(root);
    if (cli) return cli;

    // A refusal of extraction is put into the error layout of a fresh vur
    // command, like the parser's own refusals.
    cmdline::Tree fresh;
    build_vur_command(fresh);
    const cmdline::Context ctx{
        &fresh, cmdline::display_name(words.empty() ? std::string_view() : words[0], program_name), style};
    return std::unexpected(cmdline::complete(ctx, 0, std::move(cli.error())));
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
    return parse(cmdline::Words(args), style);
}

std::expected<Cli, ParseError> try_parse_args(std::span<const std::string_view> args, const OutputStyle& style) {
    return parse(cmdline::Words(args), style);
}

std::expected<Cli, ParseError> try_parse_args(int argc, const char* const* argv, const OutputStyle& style) {
    return parse(cmdline::Words(std::span<const char* const>(argv, argc < 0 ? 0 : static_cast<std::size_t>(argc))),
                 style);
}

} // namespace vur::cli
