#include <array>

#include "vur/cli/commands.hpp"
#include "vur/cli/field_kind.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/values.hpp"

namespace vur::cli {

namespace {

using namespace describe;

ParseError required_missing(std::string_view id) {
    std::string text = "the following required argument was not provided: ";
    text += id;
    return {ParseErrorKind::RequiredArgumentMissing, std::move(text)};
}

// Removes the one value of `id` as the kind of T.
template <class T> std::optional<T> remove_one(cmdline::ArgMatches& m, std::string_view id) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto v = m.remove_text(id)) return std::string(*v);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return m.remove_u64(id);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return m.remove_u32(id);
    } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
        if (auto v = m.remove_path(id)) return std::filesystem::path(*v);
    } else if constexpr (std::is_same_v<T, bool>) {
        return m.remove_flag(id);
    } else {
        static_assert(sizeof(T) == 0, "no reading rule for this field type");
    }
    return std::nullopt;
}

// Reads one field into the value under construction; a refusal replaces the
// value and ends the extraction.
template <class F, class T> bool read_field(cmdline::ArgMatches& m, const F& field, std::expected<T, ParseError>& result) {
    auto& out = (*result).*(field.member);
    using V = typename F::value_type;
    if constexpr (F::form == Form::Nested) {
        static_assert(std::is_same_v<V, LiveCommands>, "the one nested group is vur live");
        auto nested = extract_live_commands(m);
        if (!nested) {
            result = std::unexpected(std::move(nested.error()));
            return false;
        }
        out = std::move(*nested);
    } else if constexpr (is_optional<V>::value) {
        out = remove_one<typename V::value_type>(m, F::id);
    } else if constexpr (is_list<V>::value) {
        if (auto values = m.remove_texts(F::id)) {
            out.reserve(values->size());
            for (std::string_view v : *values) out.emplace_back(v);
        }
    } else {
        auto v = remove_one<V>(m, F::id);
        if (!v) {
            result = std::unexpected(required_missing(F::id));
            return false;
        }
        out = std::move(*v);
    }
    return true;
}

template <class T> std::expected<T, ParseError> extract_variant(cmdline::ArgMatches& m) {
    std::expected<T, ParseError> result{std::in_place};
    std::apply([&](const auto&... f) { (void)(... && read_field(m, f, result)); }, Describe<T>::fields);
    return result;
}

// One entry per alternative: its subcommand name and how to extract it. A
// table keeps the choice by name a plain loop.
template <class Variant> struct Extractor {
    std::string_view name;
    std::expected<Variant, ParseError> (*extract)(cmdline::ArgMatches&);
};

template <class Variant, class Alt> std::expected<Variant, ParseError> extract_as(cmdline::ArgMatches& m) {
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

template <class Variant> std::expected<Variant, ParseError> extract_alternatives(cmdline::ArgMatches& m) {
    auto sub = m.remove_subcommand();
    if (!sub)
        return std::unexpected(
            ParseError{ParseErrorKind::SubcommandMissing, "a subcommand is required but one was not provided"});
    if (!sub->matches.has_external_values())
        for (const Extractor<Variant>& e : extractors<Variant>)
            if (e.name == sub->name) return e.extract(sub->matches);
    std::string text = "the subcommand '";
    cmdline::append_printable(text, sub->name);
    text += "' wasn't recognized";
    return std::unexpected(ParseError{ParseErrorKind::UnrecognizedSubcommand, std::move(text)});
}

} // namespace

bool is_known_command(std::string_view name) noexcept {
    for (const Extractor<Commands>& e : extractors<Commands>)
        if (e.name == name) return true;
    return false;
}

std::expected<Cli, ParseError> extract_cli(cmdline::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name || !is_known_command(*name)) return Cli{};
    auto command = extract_commands(matches);
    if (!command) return std::unexpected(std::move(command.error()));
    return Cli{std::move(*command)};
}

std::expected<Commands, ParseError> extract_commands(cmdline::ArgMatches& matches) {
    return extract_alternatives<Commands>(matches);
}

std::expected<LiveCommands, ParseError> extract_live_commands(cmdline::ArgMatches& matches) {
    return extract_alternatives<LiveCommands>(matches);
}

} // namespace vur::cli
