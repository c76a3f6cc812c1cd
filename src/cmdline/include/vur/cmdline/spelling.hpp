// How the compiler spells a constant template argument, read at compile
// time from __PRETTY_FUNCTION__: the name of the member a pointer points
// to, of an enumerator, or of a class, without writing it a second time as
// a string.
// GCC writes "[with auto V = &ns::Add::dry_run]", clang "[V = &ns::Add::dry_run]".
#pragma once

#include <cstddef>
#include <string_view>

namespace vur::cmdline::spelling {

/// The compiler's name of this function, which spells `V`.
template <auto V> consteval std::string_view pretty() { return __PRETTY_FUNCTION__; }

/// The compiler's text of a function instantiated for `T`: the same for one
/// type wherever one compiler instantiates it, different for another type.
template <class T> consteval std::string_view type_text() { return __PRETTY_FUNCTION__; }

/// The argument as written: "&ns::Add::dry_run", "ns::Mode::fast"; empty when
/// the compiler's text is not of either form.
template <auto V> consteval std::string_view argument() {
    const std::string_view p = pretty<V>();
    const std::size_t at = p.find("V = ");
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + 4;
    const std::size_t end = p.find_first_of(";]", from);
    return p.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

/// Whether `s` is a C++ identifier of ASCII letters, digits and underscores.
constexpr bool identifier(std::string_view s) noexcept {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

/// The last name of the argument: "dry_run" of "&ns::Add::dry_run", "fast" of
/// "ns::Mode::fast"; empty when that is not an identifier (a value that no
/// enumerator names, such as "(ns::Mode)7").
template <auto V> consteval std::string_view name() {
    const std::string_view a = argument<V>();
    const std::size_t colons = a.rfind("::");
    std::string_view last = colons == std::string_view::npos ? a : a.substr(colons + 2);
    if (!last.empty() && last[0] == '&') last.remove_prefix(1);
    return identifier(last) ? last : std::string_view();
}

/// The last name of the class `T`, without its namespaces, enclosing
/// classes or template arguments: "Add" of `ns::Add`, "Target" of
/// `Target<true>`; empty when that is not an identifier (a lambda's type).
template <class T> consteval std::string_view type_name() {
    const std::string_view p = type_text<T>();
    const std::size_t at = p.find("T = ");
    if (at == std::string_view::npos) return {};
    std::string_view a = p.substr(at + 4);
    a = a.substr(0, a.find_first_of(";]"));
    if (!a.empty() && a.back() == '>') {
        std::size_t depth = 0;
        for (std::size_t i = a.size(); i-- > 0;) {
            if (a[i] == '>') ++depth;
            else if (a[i] == '<' && --depth == 0) {
                a = a.substr(0, i);
                break;
            }
        }
    }
    const std::size_t colons = a.rfind("::");
    const std::string_view last = colons == std::string_view::npos ? a : a.substr(colons + 2);
    return identifier(last) ? last : std::string_view();
}

} // namespace vur::cmdline::spelling
