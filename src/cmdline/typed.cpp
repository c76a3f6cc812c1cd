#include "vur/cmdline/typed.hpp"

namespace vur::cmdline::typed::detail {

std::optional<Refusal> read_fields(ArgMatches& m, std::span<const FieldEntry> fields, void* object) {
    for (const FieldEntry& field : fields)
        if (auto refusal = field.read(m, field.id, field.at(object))) return refusal;
    return std::nullopt;
}

// The alternative named by the matched subcommand, made in place and read
// field by field; the first refusal ends the reading.
std::optional<Refusal> read_alternative(ArgMatches& m, std::span<const Alternative> alternatives, void* variant) {
    auto sub = m.remove_subcommand();
    if (!sub) return m.no_subcommand();
    if (!sub->external)
        for (const Alternative& alternative : alternatives)
            if (alternative.subcommand == sub->name)
                return read_fields(sub->matches, alternative.fields, alternative.emplace(variant));
    return m.unknown_subcommand(sub->name);
}

} // namespace vur::cmdline::typed::detail
