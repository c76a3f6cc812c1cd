#include <array>

#include "vur/cli/commands.hpp"
#include "vur/cli/field_kind.hpp"
#include "vur/cli/grammar.hpp"

namespace vur::cli {

namespace {

using namespace describe;
using cmdline::Refusal;

// Reads one field into the value under construction; a refusal replaces the
// value and ends the extraction.
template <class F, class T> bool read_field(cmdline::ArgMatches& m, const F& field, std::expected<T, Refusal>& result) {
    auto& out = (*result).*(field.member);
    using V = typename F::value_type;
    if constexpr (F::form == Form::Nested) {
        auto nested = extract_live_commands(m);
        if (!nested) {
            result = std::unexpected(std::move(nested.error()));
            return false;
        }
        out = std::move(*nested);
    } else if constexpr (is_optional<V>::value) {
        using Map = FieldKind<typename V::value_type>;
        if (auto v = m.remove_one<typename Map::kind>(F::id)) out = Map::read(*v);
    } else if constexpr (is_list<V>::value) {
        using Map = FieldKind<typename V::value_type>;
        const auto values = m.remove_many<typename Map::kind>(F::id);
        out.reserve(values.size());
        for (auto v : values) out.push_back(Map::read(v));
    } else {
        auto v = m.remove_one<typename FieldKind<V>::kind>(F::id);
        if (!v) {
            result = std::unexpected(m.no_value(F::id));
            return false;
        }
        out = FieldKind<V>::read(*v);
    }
    return true;
}

template <class T> std::expected<T, Refusal> extract_variant(cmdline::ArgMatches& m) {
    std::expected<T, Refusal> result{std::in_place};
    std::apply([&](const auto&... f) { (void)(... && read_field(m, f, result)); }, Describe<T>::fields);
    return result;
}

// One entry per alternative: its subcommand name and how to extract it. A
// table keeps the choice by name a plain loop.
template <class Variant> struct Extractor {
    std::string_view name;
    std::expected<Variant, Refusal> (*extract)(cmdline::ArgMatches&);
};

template <class Variant, class Alt> std::expected<Variant, Refusal> extract_as(cmdline::ArgMatches& m) {
    auto value = extract_variant<Alt>(m);
    if (!value) return std::unexpected(std::move(value.error()));
    return Variant(std::in_place_type<Alt>, std::move(*value));
}

template <class Variant>
inline constexpr auto extractors = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Extractor<Variant>, sizeof...(I)>{
        Extractor<Variant>{Describe<std::variant_alternative_t<I, Variant>>::name,
                           &extract_as<Variant, std::variant_alternative_t<I, Variant>>}...};
}(std::make_index_sequence<std::variant_size_v<Variant>>{});

template <class Variant> std::expected<Variant, Refusal> extract_alternatives(cmdline::ArgMatches& m) {
    auto sub = m.remove_subcommand();
    if (!sub) return std::unexpected(m.no_subcommand());
    if (!sub->matches.has_external_values())
        for (const Extractor<Variant>& e : extractors<Variant>)
            if (e.name == sub->name) return e.extract(sub->matches);
    return std::unexpected(m.unknown_subcommand(sub->name));
}

} // namespace

bool is_known_command(std::string_view name) noexcept {
    for (const Extractor<Commands>& e : extractors<Commands>)
        if (e.name == name) return true;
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
    return extract_alternatives<Commands>(matches);
}

std::expected<LiveCommands, Refusal> extract_live_commands(cmdline::ArgMatches& matches) {
    return extract_alternatives<LiveCommands>(matches);
}

} // namespace vur::cli
