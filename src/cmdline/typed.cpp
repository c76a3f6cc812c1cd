#include "vur/cmdline/typed.hpp"

namespace vur::cmdline::typed::detail {

std::optional<Refusal> read_fields(ArgMatches& m, std::span<const FieldEntry> fields, void* object) {
    for (const FieldEntry& field : fields)
        if (auto refusal = field.read(m, field.id, field.at(object))) return refusal;
    return std::nullopt;
}

// The alternative named by the matched subcommand, or the external one for
// an external subcommand, made in place and read field by field; the first
// refusal ends the reading.
std::optional<Refusal> read_alternative(ArgMatches& m, std::span<const Alternative> alternatives, void* variant) {
    auto sub = m.remove_subcommand();
    if (!sub) return m.no_subcommand();
    for (const Alternative& alternative : alternatives) {
        if (sub->external != (alternative.external != nullptr)) continue;
        if (sub->external) return alternative.external(*sub, alternative.emplace(variant));
        if (alternative.subcommand == sub->name)
            return read_fields(sub->matches, alternative.fields, alternative.emplace(variant));
    }
    return m.unknown_subcommand(sub->name);
}

} // namespace vur::cmdline::typed::detail
