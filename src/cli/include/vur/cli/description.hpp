// The vocabulary in which each variant of the model is described once: its
// subcommand (name, about, hidden, alias) and its fields (id, form, help,
// default, conflicts). Declaration, extraction and rendering are generic
// functions over these descriptions, so the three cannot drift apart.
//
// Names follow from one another at compile time: the subcommand name is the
// variant name in kebab case unless one is given, the long option is the id
// with hyphens, the value name is the id in upper case.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vur::cli::description {

// A string usable as a template argument; the storage of derived names.
template <std::size_t N> struct Lit {
    char s[N]{};
    std::size_t len = 0;
    constexpr Lit() = default;
    constexpr Lit(const char (&a)[N]) : len(N - 1) {
        for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
    }
    constexpr std::string_view view() const { return {s, len}; }
};

namespace derived {
template <Lit S> constexpr auto upper() {
    Lit<sizeof(S.s)> out;
    for (std::size_t i = 0; i < S.len; ++i) {
        const char c = S.s[i];
        out.s[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out.len = S.len;
    return out;
}
template <Lit S> constexpr auto hyphens() {
    Lit<sizeof(S.s)> out;
    for (std::size_t i = 0; i < S.len; ++i) out.s[i] = S.s[i] == '_' ? '-' : S.s[i];
    out.len = S.len;
    return out;
}
template <Lit S> constexpr auto kebab() {
    Lit<2 * sizeof(S.s)> out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < S.len; ++i) {
        const char c = S.s[i];
        if (c >= 'A' && c <= 'Z') {
            if (i != 0) out.s[n++] = '-';
            out.s[n++] = static_cast<char>(c - 'A' + 'a');
        } else {
            out.s[n++] = c;
        }
    }
    out.len = n;
    return out;
}
template <Lit S> inline constexpr auto upper_lit = upper<S>();
template <Lit S> inline constexpr auto hyphen_lit = hyphens<S>();
template <Lit S> inline constexpr auto kebab_lit = kebab<S>();
} // namespace derived

template <Lit S> inline constexpr std::string_view upper_v = derived::upper_lit<S>.view();
template <Lit S> inline constexpr std::string_view hyphen_v = derived::hyphen_lit<S>.view();
template <Lit S> inline constexpr std::string_view kebab_v = derived::kebab_lit<S>.view();

// ---- subcommands ----------------------------------------------------------------

struct SubcommandText {
    std::string_view about;
    bool hidden = false;
    std::string_view hidden_alias{};
};

// Base of every description: the variant's name and its subcommand's name.
template <Lit Variant, Lit Name = ""> struct Subcommand {
    static constexpr std::string_view variant = Variant.view();
    static constexpr std::string_view name = Name.len != 0 ? Name.view() : kebab_v<Variant>;
};

// ---- fields -----------------------------------------------------------------------

enum class Form : unsigned char { Positional, Option, Nested };

struct Extras {
    std::string_view help{};
    std::string_view default_value{};
    std::string_view conflicts_with{};
    char short_name = 0;
    bool trailing = false;
};

template <Lit Id, Form F, class Owner, class T> struct Field {
    using owner_type = Owner;
    using value_type = T;
    static constexpr std::string_view id = Id.view();
    static constexpr std::string_view long_name = hyphen_v<Id>;
    static constexpr std::string_view value_name = upper_v<Id>;
    static constexpr Form form = F;
    T Owner::*member;
    Extras extras;
};

// A positional: its place follows from the order of the fields.
template <Lit Id, class Owner, class T>
constexpr Field<Id, Form::Positional, Owner, T> positional(T Owner::*m, Extras e = {}) {
    return {m, e};
}
// An option or flag: `--id-with-hyphens`, a flag when the field is a bool.
template <Lit Id, class Owner, class T> constexpr Field<Id, Form::Option, Owner, T> option(T Owner::*m, Extras e = {}) {
    return {m, e};
}
// A field that holds the value of a nested group of subcommands.
template <Lit Id, class Owner, class T> constexpr Field<Id, Form::Nested, Owner, T> nested(T Owner::*m) {
    return {m, {}};
}

// A variant's fields, in order: a plain aggregate of one slot per field.
// std::tuple would do, but its constructors are costly to instantiate, and
// every file that reads the descriptions instantiates 44 of them (about
// 80 MB of compiler memory each time).
template <std::size_t I, class T> struct Slot {
    T value;
};
template <class Seq, class... T> struct FieldList;
template <std::size_t... I, class... T> struct FieldList<std::index_sequence<I...>, T...> : Slot<I, T>... {
    static constexpr std::size_t size = sizeof...(T);
};
template <class... T> constexpr FieldList<std::index_sequence_for<T...>, T...> field_list(const T&... fields) {
    return {{fields}...};
}
// The field at `I`.
template <std::size_t I, class T> constexpr const T& get(const Slot<I, T>& slot) { return slot.value; }
// f(field...) over every field, in order.
template <class F, std::size_t... I, class... T>
constexpr decltype(auto) apply(F&& f, const FieldList<std::index_sequence<I...>, T...>& fields) {
    return f(static_cast<const Slot<I, T>&>(fields).value...);
}

// Every variant specialises this with a `Subcommand` base, a `text` and a
// `fields` list (empty for a unit variant).
template <class T> struct Describe;

} // namespace vur::cli::description
