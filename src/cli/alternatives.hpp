// The descriptions of a variant's alternatives as one constant table, for
// extraction and rendering. A field is read and shown by code shared by
// every field of its C++ type (one function per member type, not one per
// field or per alternative); what differs between fields is data: the id,
// the type's operations and where the member lies. Only the pieces that
// need the concrete type are made per alternative: making it in place in
// the variant, and finding it there.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "vur/cli/cli.hpp"
#include "vur/cli/commands.hpp"
#include "vur/cli/field_kind.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"

namespace vur::cli::detail {

// What extraction and rendering do with a member of one type.
struct MemberOps {
    // Reads the argument `id` into the member; a refusal when a value the
    // model requires is missing, or when a nested group's reading fails.
    std::optional<cmdline::Refusal> (*read)(cmdline::ArgMatches& m, std::string_view id, void* member);
    void (*render)(std::string& out, const void* member);
};

struct FieldEntry {
    std::string_view id;
    const MemberOps* ops;
    void* (*at)(void* owner); // the member inside its alternative
};

struct Alternative {
    std::string_view variant;    // the model's name, as rendered
    std::string_view subcommand; // the subcommand's name, as matched
    std::span<const FieldEntry> fields;
    void* (*emplace)(void* variant);             // makes this alternative the variant's value, defaulted
    const void* (*get)(const void* variant);     // this alternative inside the variant
};

// Reading a nested group of subcommands: defined with extraction.
template <class Variant> std::expected<Variant, cmdline::Refusal> extract_alternatives(cmdline::ArgMatches& m);

template <class V> std::optional<cmdline::Refusal> read_member(cmdline::ArgMatches& m, std::string_view id, void* p) {
    using namespace describe;
    V& out = *static_cast<V*>(p);
    if constexpr (is_optional<V>::value) {
        using Map = FieldKind<typename V::value_type>;
        if (auto v = m.remove_one<typename Map::kind>(id)) out = Map::read(*v);
    } else if constexpr (is_list<V>::value) {
        using Map = FieldKind<typename V::value_type>;
        const auto values = m.remove_many<typename Map::kind>(id);
        out.reserve(values.size());
        for (auto v : values) out.push_back(Map::read(v));
    } else {
        auto v = m.remove_one<typename FieldKind<V>::kind>(id);
        if (!v) return m.no_value(id);
        out = FieldKind<V>::read(*v);
    }
    return std::nullopt;
}

template <class V> std::optional<cmdline::Refusal> read_nested(cmdline::ArgMatches& m, std::string_view, void* p) {
    auto nested = extract_alternatives<V>(m);
    if (!nested) return std::move(nested.error());
    *static_cast<V*>(p) = std::move(*nested);
    return std::nullopt;
}

template <class V> void render_member(std::string& out, const void* p) {
    out += cli::render_value(*static_cast<const V*>(p));
}

template <class V> inline constexpr MemberOps member_ops{&read_member<V>, &render_member<V>};
template <class V> inline constexpr MemberOps nested_ops{&read_nested<V>, &render_member<V>};

template <class F> constexpr const MemberOps* ops_of() {
    if constexpr (F::form == describe::Form::Nested) return &nested_ops<typename F::value_type>;
    else return &member_ops<typename F::value_type>;
}

template <auto Member, class Owner> void* member_at(void* owner) { return &(static_cast<Owner*>(owner)->*Member); }

template <class T, std::size_t I> constexpr FieldEntry field_entry() {
    constexpr auto& field = std::get<I>(describe::Describe<T>::fields);
    using F = std::remove_cvref_t<decltype(field)>;
    return {F::id, ops_of<F>(), &member_at<field.member, T>};
}

template <class T>
inline constexpr auto field_entries = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FieldEntry, sizeof...(I)>{field_entry<T, I>()...};
}(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(describe::Describe<T>::fields)>>>{});

template <class Variant, std::size_t I> void* emplace_alternative(void* v) {
    return &static_cast<Variant*>(v)->template emplace<I>();
}
template <class Variant, std::size_t I> const void* get_alternative(const void* v) {
    return std::get_if<I>(static_cast<const Variant*>(v));
}

template <class Variant>
inline constexpr auto alternatives = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Alternative, sizeof...(I)>{Alternative{
        describe::Describe<std::variant_alternative_t<I, Variant>>::variant,
        describe::Describe<std::variant_alternative_t<I, Variant>>::name,
        field_entries<std::variant_alternative_t<I, Variant>>, &emplace_alternative<Variant, I>,
        &get_alternative<Variant, I>}...};
}(std::make_index_sequence<std::variant_size_v<Variant>>{});

} // namespace vur::cli::detail
