// What the test's plugin, a shared object built with its symbols hidden,
// declares and how: the kinds both sides name, and its one exported entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "vur/cmdline/enum.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/value_kind.hpp"

namespace plugin {

enum class Mode : std::uint8_t { Fast, SlowStart };
using ModeKind = vur::cmdline::ValueEnum<Mode::Fast, Mode::SlowStart>;

// A kind of the program's own, known on both sides by its name.
struct Celsius {
    using type = std::int64_t;
    static constexpr std::string_view name = "celsius";
    static constexpr bool negative_numbers = true;
    static constexpr vur::cmdline::ValueFault convert(std::string_view word, type& out) noexcept {
        const vur::cmdline::ValueFault fault = vur::cmdline::I64::convert(word, out);
        return fault == vur::cmdline::ValueFault::None && out < -273 ? vur::cmdline::ValueFault::OutOfRange : fault;
    }
};
// The same conversion, known by the tag it gives.
struct Kelvin : Celsius {
    static constexpr std::uint64_t tag = 0x6b65'6c76'696e;
};

// Declares, on `command`, an argument of each kind the engine brings and of
// the two above.
[[gnu::visibility("default")]] void declare_arguments(vur::cmdline::CommandRef command);

} // namespace plugin
