// The alternatives of the model's two variants as constant tables, for
// extraction and rendering. A field is read and shown by code shared by
// every field of its C++ type (one function per member type, not one per
// field or per alternative); what differs between fields is data: the id,
// the type's operations and where the member lies. The tables and the few
// functions made per alternative (making it in place in the variant,
// finding it there) are compiled once, in alternatives.cpp; this header
// holds no templates, so the files that use the tables do not instantiate
// the model's descriptions again.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vur/cmdline/refusal.hpp"

namespace vur::cmdline {
class ArgMatches;
}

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
    void* (*emplace)(void* variant);         // makes this alternative the variant's value, defaulted
    const void* (*get)(const void* variant); // this alternative inside the variant
};

// In the order of the variants' alternatives: entry i describes index i.
std::span<const Alternative> command_alternatives() noexcept;
std::span<const Alternative> live_command_alternatives() noexcept;

} // namespace vur::cli::detail
