/*
 * Builds one constant table per variant by expanding the indexes of its alternatives and, within
 * each, the indexes of the described fields. Typed code is reached through function pointers
 * taking void*, and each casts back to the type it was instantiated for. The pointer an entry's
 * emplace or get yields therefore belongs only with that same entry's fields, and a member found
 * by a field's at only with that field's ops.
 */
#include "alternatives.hpp"

#include <array>
#include <cstddef>
#include <expected>
#include <type_traits>
#include <utility>
#include <variant>

#include "vur/cli/cli.hpp"
#include "vur/cli/commands.hpp"
#include "vur/cli/field_kind.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/matches.hpp"

namespace vur::cli::detail {

namespace {

template <class V> std::optional<cmdline::Refusal> read_member(cmdline::ArgMatches& m, std::string_view id, void* p) {
    using namespace description;
    V& out = *static_cast<V*>(p);
    if constexpr (is_optional<V>::value) {
        using Map = FieldKind<typename V::value_type>;
        // An absent optional argument is no refusal: the member keeps the value it had.
        if (auto v = m.remove_one<typename Map::kind>(id)) out = Map::read(*v);
    } else if constexpr (is_list<V>::value) {
        using Map = FieldKind<typename V::value_type>;
        // No values is accepted too and adds nothing; values are appended, so a list that already
        // has elements keeps them.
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

// The one nested group of the model, `vur live`'s subcommands.
std::optional<cmdline::Refusal> read_live_commands(cmdline::ArgMatches& m, std::string_view, void* p) {
    // The member is assigned only once the whole nested group has been read, so a refusal leaves
    // it untouched.
    auto nested = extract_live_commands(m);
    if (!nested) return std::move(nested.error());
    *static_cast<LiveCommands*>(p) = std::move(*nested);
    return std::nullopt;
}

template <class V> void render_member(std::string& out, const void* p) {
    out += cli::render_value(*static_cast<const V*>(p));
}

template <class V> constexpr MemberOps member_ops{&read_member<V>, &render_member<V>};
constexpr MemberOps live_commands_ops{&read_live_commands, &render_member<LiveCommands>};

template <class F> constexpr const MemberOps* ops_of() {
    if constexpr (F::form == description::Form::Nested) {
        // live_commands_ops casts the member to LiveCommands, so a nested group of another type
        // must stop the build here.
        static_assert(std::is_same_v<typename F::value_type, LiveCommands>, "a nested group other than vur live's");
        return &live_commands_ops;
    } else {
        return &member_ops<typename F::value_type>;
    }
}

// Member is a template argument, not a captured value, which lets the function fit the plain
// pointer in FieldEntry.
template <auto Member, class Owner> void* member_at(void* owner) { return &(static_cast<Owner*>(owner)->*Member); }

template <class T, std::size_t I> constexpr FieldEntry field_entry() {
    constexpr auto& field = description::get<I>(description::Describe<T>::fields);
    using F = std::remove_cvref_t<decltype(field)>;
    return {F::id, ops_of<F>(), &member_at<field.member, T>};
}

// A variable rather than a returned array, because Alternative::fields is a span and needs storage
// that outlives the table's construction.
template <class T>
constexpr auto field_entries = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FieldEntry, sizeof...(I)>{field_entry<T, I>()...};
}(std::make_index_sequence<description::Describe<T>::fields.size>{});

// Emplacing destroys the variant's previous value, so earlier pointers into it dangle.
template <class Variant, std::size_t I> void* emplace_alternative(void* v) {
    return &static_cast<Variant*>(v)->template emplace<I>();
}
template <class Variant, std::size_t I> const void* get_alternative(const void* v) {
    // Null when the variant holds an alternative other than I.
    return std::get_if<I>(static_cast<const Variant*>(v));
}

template <class Variant>
constexpr auto alternatives = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Alternative, sizeof...(I)>{Alternative{
        description::Describe<std::variant_alternative_t<I, Variant>>::variant,
        description::Describe<std::variant_alternative_t<I, Variant>>::name,
        field_entries<std::variant_alternative_t<I, Variant>>, &emplace_alternative<Variant, I>,
        &get_alternative<Variant, I>}...};
}(std::make_index_sequence<std::variant_size_v<Variant>>{});

} // namespace

std::span<const Alternative> command_alternatives() noexcept { return alternatives<Commands>; }
std::span<const Alternative> live_command_alternatives() noexcept { return alternatives<LiveCommands>; }

} // namespace vur::cli::detail
