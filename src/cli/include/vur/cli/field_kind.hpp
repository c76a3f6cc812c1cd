// What a field's C++ type says about its argument: the value kind it is
// read as, how the member is made from the kind's value, whether it may be
// left out, and whether it collects a list. Adding a member type is one
// `FieldKind` entry here; declaration, extraction and rendering follow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "vur/cmdline/value_kind.hpp"

namespace vur::cli::description {

template <class T, cmdline::ValueKind K> struct Maps {
    using kind = K;
    static T read(typename K::type value) { return T(value); }
};

template <class T> struct FieldKind; // undefined: a field of an unsupported type does not compile

template <> struct FieldKind<std::string> : Maps<std::string, cmdline::Text> {};
template <> struct FieldKind<std::uint64_t> : Maps<std::uint64_t, cmdline::U64> {};
template <> struct FieldKind<std::uint32_t> : Maps<std::uint32_t, cmdline::U32> {};
template <> struct FieldKind<std::filesystem::path> : Maps<std::filesystem::path, cmdline::Path> {};
template <> struct FieldKind<bool> : Maps<bool, cmdline::Flag> {};

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_list : std::false_type {};
template <class T> struct is_list<std::vector<T>> : std::true_type {};

} // namespace vur::cli::description
