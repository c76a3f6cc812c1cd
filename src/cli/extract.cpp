#include <expected>
#include <span>
#include <utility>

#include "alternatives.hpp"
#include "vur/cli/grammar.hpp"

namespace vur::cli {

using cmdline::Refusal;

namespace {

// The alternative named by the matched subcommand, made in place and read
// field by field; the first refusal ends the reading.
template <class Variant>
std::expected<Variant, Refusal> extract_alternatives(cmdline::ArgMatches& m,
                                                     std::span<const detail::Alternative> alternatives) {
    auto sub = m.remove_subcommand();
    if (!sub) return std::unexpected(m.no_subcommand());
    if (!sub->matches.has_external_values())
        for (const detail::Alternative& alternative : alternatives)
            if (alternative.subcommand == sub->name) {
                std::expected<Variant, Refusal> result;
                void* value = alternative.emplace(&*result);
                for (const detail::FieldEntry& field : alternative.fields)
                    if (auto refusal = field.ops->read(sub->matches, field.id, field.at(value)))
                        return std::unexpected(std::move(*refusal));
                return result;
            }
    return std::unexpected(m.unknown_subcommand(sub->name));
}

} // namespace

bool is_known_command(std::string_view name) noexcept {
    for (const detail::Alternative& alternative : detail::command_alternatives())
        if (alternative.subcommand == name) return true;
    return false;
}

std::expected<Cli, Refusal> extract_cli(cmdline::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name || !is_known_command(*name)) return Cli{};
    auto command = extract_commands(matches);
    if (!command) return std::unexpected(std::move(command.error()));
    return Cli{std::move(*command)};
}

std::expected<Commands, Refusal> extract_commands(cmdline::ArgMatches& matches) {
    return extract_alternatives<Commands>(matches, detail::command_alternatives());
}

std::expected<LiveCommands, Refusal> extract_live_commands(cmdline::ArgMatches& matches) {
    return extract_alternatives<LiveCommands>(matches, detail::live_command_alternatives());
}

} // namespace vur::cli
