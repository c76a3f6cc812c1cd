// The special members of the two command variants, instantiated here once.
// Assignment is built from construction: the variant's own assignment
// operators instantiate a second, larger set of visits for the same effect.
#include "vur/cli/model.hpp"

#include <memory>
#include <type_traits>
#include <utility>

namespace vur::cli {
namespace {

static_assert(std::is_nothrow_move_constructible_v<LiveCommandsVariant>);
static_assert(std::is_nothrow_move_constructible_v<CommandsVariant>);

// Replaces `self` by a value moved from `other`. Moving cannot throw, and
// both types are final, so `self` is always a complete object.
template <class T> T& move_assign(T& self, T&& other) noexcept {
    if (&self != &other) {
        std::destroy_at(&self);
        std::construct_at(&self, std::move(other));
    }
    return self;
}

} // namespace

LiveCommands::LiveCommands() = default;
LiveCommands::LiveCommands(const LiveCommands&) = default;
LiveCommands::LiveCommands(LiveCommands&&) noexcept = default;
LiveCommands::~LiveCommands() = default;
LiveCommands& LiveCommands::operator=(LiveCommands&& other) noexcept { return move_assign(*this, std::move(other)); }
LiveCommands& LiveCommands::operator=(const LiveCommands& other) { return *this = LiveCommands(other); }
bool operator==(const LiveCommands& a, const LiveCommands& b) {
    return static_cast<const LiveCommandsVariant&>(a) == static_cast<const LiveCommandsVariant&>(b);
}

Commands::Commands() = default;
Commands::Commands(const Commands&) = default;
Commands::Commands(Commands&&) noexcept = default;
Commands::~Commands() = default;
Commands& Commands::operator=(Commands&& other) noexcept { return move_assign(*this, std::move(other)); }
Commands& Commands::operator=(const Commands& other) { return *this = Commands(other); }
bool operator==(const Commands& a, const Commands& b) {
    return static_cast<const CommandsVariant&>(a) == static_cast<const CommandsVariant&>(b);
}

} // namespace vur::cli
