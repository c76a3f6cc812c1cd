// What a field's C++ type says about its argument: the value kind, whether
// it may be left out, and whether it collects a list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "vur/cmdline/tree.hpp"

namespace vur::cli::describe {

template <class T> struct FieldKind; // undefined: a field of an unsupported type does not compile

template <> struct FieldKind<std::string> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::Text;
};
template <> struct FieldKind<std::uint64_t> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::U64;
};
template <> struct FieldKind<std::uint32_t> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::U32;
};
template <> struct FieldKind<std::filesystem::path> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::Path;
};
template <> struct FieldKind<bool> {
    static constexpr cmdline::ValueKind kind = cmdline::ValueKind::Flag;
};

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_list : std::false_type {};
template <> struct is_list<std::vector<std::string>> : std::true_type {};

} // namespace vur::cli::describe
