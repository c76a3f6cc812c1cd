#include <expected>
#include <utility>

#include "vur/cli/commands.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/typed.hpp"

namespace vur::cli {

using cmdline::Refusal;

bool is_known_command(std::string_view name) noexcept {
    return []<std::size_t... I>(std::string_view word, std::index_sequence<I...>) {
        return ((description::Describe<std::variant_alternative_t<I, Commands>>::name == word) || ...);
    }(name, std::make_index_sequence<std::variant_size_v<Commands>>{});
}

std::expected<Cli, Refusal> extract_cli(cmdline::ArgMatches& matches) {
    // Read where it is returned: one object on every path, never moved.
    std::expected<Cli, Refusal> out;
    const auto name = matches.subcommand_name();
    if (!name || !is_known_command(*name)) return out;
    if (auto refusal = cmdline::typed::extract_into(matches, out->command.emplace())) out = std::unexpected(std::move(*refusal));
    return out;
}

std::expected<Commands, Refusal> extract_commands(cmdline::ArgMatches& matches) {
    return cmdline::typed::extract<Commands>(matches);
}

std::expected<LiveCommands, Refusal> extract_live_commands(cmdline::ArgMatches& matches) {
    return cmdline::typed::extract<LiveCommands>(matches);
}

} // namespace vur::cli
