// The typed command model: what a successful parse of a vur command line
// yields. Plain data that owns its texts, paths and lists; the grammar that
// fills it in is described once, in cli/commands.hpp, in the engine's typed
// vocabulary (vur/cmdline/describe.hpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vur::cli {

// The subcommands of `vur live`. Some share their names with top-level
// commands (Stop, List, Signoff) but not their fields, so they live in a
// namespace of their own.
namespace live {

// Equality is member by member, so a missing period and a period of 0 are different values.
struct Start {
    std::string id;
    std::optional<std::uint64_t> period;
    friend bool operator==(const Start&, const Start&) = default;
};
// The two members are independent here: id may be absent while all is false, so code that handles
// the command has to look at both.
struct Stop {
    std::optional<std::string> id;
    bool all = false;
    friend bool operator==(const Stop&, const Stop&) = default;
};
struct List {
    bool all = false;
    bool offline = false;
    bool here = false;
    friend bool operator==(const List&, const List&) = default;
};
struct Commune {
    std::optional<std::string> self_id;
    friend bool operator==(const Commune&, const Commune&) = default;
};
struct PulseWait {
    std::uint64_t seconds = 0;
    friend bool operator==(const PulseWait&, const PulseWait&) = default;
};
// A command without arguments: the type alone carries the meaning, and two values compare equal
// whatever they came from.
struct ListPsyches {
    friend bool operator==(const ListPsyches&, const ListPsyches&) = default;
};
struct ContextSave {
    std::string self_id;
    // A vector marks a member that collects a list of arguments, where an optional holds at most
    // one.
    std::vector<std::string> summary;
    friend bool operator==(const ContextSave&, const ContextSave&) = default;
};
struct PsycheDownload {
    std::optional<std::string> self_id;
    friend bool operator==(const PsycheDownload&, const PsycheDownload&) = default;
};
struct ClearPsyche {
    std::optional<std::string> self_id;
    friend bool operator==(const ClearPsyche&, const ClearPsyche&) = default;
};
// Has the same members as Start but must stay a type of its own: std::get and
// std::holds_alternative select by type, which works only if that type occurs once in the variant.
struct Revive {
    std::string id;
    std::optional<std::uint64_t> period;
    friend bool operator==(const Revive&, const Revive&) = default;
};
struct BootSpine {
    std::string id;
    friend bool operator==(const BootSpine&, const BootSpine&) = default;
};
// Has a message on top of the members of the top-level Signoff, so turning one into the other has
// to decide what becomes of it.
struct Signoff {
    std::string id;
    std::optional<std::string> has_psyche;
    std::optional<std::string> message;
    friend bool operator==(const Signoff&, const Signoff&) = default;
};
struct AmendSignoff {
    std::string self_id;
    // A list here, where Signoff above keeps at most one text; code shared by the two has to join
    // or wrap it.
    std::vector<std::string> message;
    friend bool operator==(const AmendSignoff&, const AmendSignoff&) = default;
};
struct Fork {
    std::string src;
    std::string new_id;
    std::optional<std::uint64_t> period;
    friend bool operator==(const Fork&, const Fork&) = default;
};
struct PickSpec {
    std::optional<std::string> resolve;
    friend bool operator==(const PickSpec&, const PickSpec&) = default;
};

} // namespace live

// The order of the alternatives is the order of declaration, of help
// listings and of extraction.
using LiveCommandsVariant = std::variant<live::Start, live::Stop, live::List, live::Commune, live::PulseWait,
                                  live::ListPsyches, live::ContextSave, live::PsycheDownload, live::ClearPsyche,
                                  live::Revive, live::BootSpine, live::Signoff, live::AmendSignoff, live::Fork,
                                  live::PickSpec>;

// A closed set of alternatives, used as the std::variant it derives from
// (std::get, std::get_if, std::holds_alternative, std::visit, emplace, index
// and std::variant_size/std::variant_alternative all apply). Copying, moving,
// destroying and comparing it are defined once, in the library: a variant of
// this many alternatives costs seconds of compile time per file that
// instantiates them, and every file that handles a command would otherwise
// pay it again.
struct LiveCommands final : LiveCommandsVariant {
    using LiveCommandsVariant::LiveCommandsVariant;
    // Holds the first alternative, a live::Start with an empty id and no period, at index 0. There
    // is no empty state, so "no command" needs an optional around the variant. Inherited
    // constructors leave out the default, copy and move ones, hence these declarations.
    LiveCommands();
    // Copies the active alternative with its strings and lists, so it can throw when memory runs
    // out.
    LiveCommands(const LiveCommands&);
    // Both assignments rely on noexcept: the old object is destroyed before the new one is
    // constructed, and a throw in between would leave no object at all. An alternative whose move
    // can throw fails the static_assert in model.cpp.
    LiveCommands(LiveCommands&&) noexcept;
    // Makes a full copy first and then moves it in, so a copy that throws leaves the target as it
    // was.
    LiveCommands& operator=(const LiveCommands&);
    // Destroys the target and constructs it anew, so pointers from std::get_if into the old
    // alternative are invalid afterwards, even if both sides held the same type. Assigning an
    // object to itself does nothing.
    LiveCommands& operator=(LiveCommands&&) noexcept;
    // A declared destructor suppresses the implicit moves, so the moves have to be declared too.
    ~LiveCommands();
    // The index counts as well as the members: a Start and a Revive with id "a" and no period are
    // unequal.
    friend bool operator==(const LiveCommands&, const LiveCommands&);
};

struct Setup {
    std::string id;
    std::string mode;
    friend bool operator==(const Setup&, const Setup&) = default;
};
struct Poll {
    std::string id;
    std::string mode;
    bool setup = false;
    bool live = false;
    bool psyche = false;
    // A plain number cannot tell "not given" from 0; pulse_interval below is optional and can.
    std::uint64_t timeout = 0;
    std::optional<std::string> session_id;
    std::optional<std::uint64_t> pulse_interval;
    bool once = false;
    friend bool operator==(const Poll&, const Poll&) = default;
};
struct Send {
    std::string target;
    std::optional<std::string> from;
    std::optional<std::string> reply_to;
    bool deferred = false;
    friend bool operator==(const Send&, const Send&) = default;
};
struct Ring {
    std::string target;
    std::optional<std::string> from;
    friend bool operator==(const Ring&, const Ring&) = default;
};
struct List {
    bool all = false;
    bool offline = false;
    bool here = false;
    friend bool operator==(const List&, const List&) = default;
};
struct Whoami {
    friend bool operator==(const Whoami&, const Whoami&) = default;
};
struct Stop {
    std::optional<std::string> id;
    bool all = false;
    friend bool operator==(const Stop&, const Stop&) = default;
};
struct CleanupSession {
    std::optional<std::string> session_id;
    friend bool operator==(const CleanupSession&, const CleanupSession&) = default;
};
struct GsdSetup {
    friend bool operator==(const GsdSetup&, const GsdSetup&) = default;
};
struct Reboot {
    std::optional<std::string> id;
    friend bool operator==(const Reboot&, const Reboot&) = default;
};
struct Signoff {
    std::string id;
    std::optional<std::string> has_psyche;
    friend bool operator==(const Signoff&, const Signoff&) = default;
};
struct Stash {
    std::string id;
    std::optional<std::string> has_psyche;
    friend bool operator==(const Stash&, const Stash&) = default;
};
struct Reply {
    std::string sender;
    std::optional<std::string> my_id;
    friend bool operator==(const Reply&, const Reply&) = default;
};
struct SessionResume {
    friend bool operator==(const SessionResume&, const SessionResume&) = default;
};
struct PluginSessionStart {
    friend bool operator==(const PluginSessionStart&, const PluginSessionStart&) = default;
};
// Nests the second variant, so handling it takes two dispatches: one on Commands, then one on
// command. A default Live holds a live::Start.
struct Live {
    LiveCommands command;
    friend bool operator==(const Live&, const Live&) = default;
};
struct NewAlarm {
    std::string self_id;
    std::string time_spec;
    // The one path in the model; FieldKind reads it as cmdline::Path, not as Text.
    std::optional<std::filesystem::path> message_file;
    // The type does not tie this to message_file: both may be filled, or neither.
    std::vector<std::string> message;
    friend bool operator==(const NewAlarm&, const NewAlarm&) = default;
};
struct VersionRemind {
    std::string old;
    friend bool operator==(const VersionRemind&, const VersionRemind&) = default;
};
struct HookSubagentStart {
    friend bool operator==(const HookSubagentStart&, const HookSubagentStart&) = default;
};
struct HookSubagentStop {
    friend bool operator==(const HookSubagentStop&, const HookSubagentStop&) = default;
};
struct ListWorking {
    std::optional<std::string> self_id;
    friend bool operator==(const ListWorking&, const ListWorking&) = default;
};
struct PsycheWrapper {
    std::string self_id;
    std::uint64_t period = 0;
    // The 32-bit type selects cmdline::U32 in FieldKind, so widening this member also changes how
    // its argument is read.
    std::uint32_t gen = 0;
    std::string session_name;
    friend bool operator==(const PsycheWrapper&, const PsycheWrapper&) = default;
};
struct SpineWrapper {
    std::string spine_id;
    std::string touch_id;
    friend bool operator==(const SpineWrapper&, const SpineWrapper&) = default;
};
// Same members as SpineWrapper, kept apart by type: comparing one with the other does not compile.
struct TouchWrapper {
    std::string spine_id;
    std::string touch_id;
    friend bool operator==(const TouchWrapper&, const TouchWrapper&) = default;
};
struct HookCheck {
    friend bool operator==(const HookCheck&, const HookCheck&) = default;
};
struct HookIdle {
    friend bool operator==(const HookIdle&, const HookIdle&) = default;
};
struct HookPrompt {
    friend bool operator==(const HookPrompt&, const HookPrompt&) = default;
};
struct Doctor {
    bool fix = false;
    friend bool operator==(const Doctor&, const Doctor&) = default;
};
// Two flags and then three strings stand side by side, so values given by position in the wrong
// order still compile.
struct EchoCommune {
    bool force = false;
    bool forward_to_self = false;
    std::string session_uuid;
    std::string self_id;
    std::string psyche_id;
    friend bool operator==(const EchoCommune&, const EchoCommune&) = default;
};

using CommandsVariant = std::variant<Setup, Poll, Send, Ring, List, Whoami, Stop, CleanupSession, GsdSetup, Reboot, Signoff,
                              Stash, Reply, SessionResume, PluginSessionStart, Live, NewAlarm, VersionRemind,
                              HookSubagentStart, HookSubagentStop, ListWorking, PsycheWrapper, SpineWrapper,
                              TouchWrapper, HookCheck, HookIdle, HookPrompt, Doctor, EchoCommune>;

// Like LiveCommands: a std::variant whose special members are compiled once.
struct Commands final : CommandsVariant {
    using CommandsVariant::CommandsVariant;
    // Holds a Setup with empty id and mode, at index 0.
    Commands();
    Commands(const Commands&);
    // Live is one of the alternatives, so this can be noexcept only while moving a LiveCommands
    // is.
    Commands(Commands&&) noexcept;
    Commands& operator=(const Commands&);
    // Replaces the object in place as LiveCommands does, with the same effect on pointers into it.
    Commands& operator=(Commands&&) noexcept;
    ~Commands();
    friend bool operator==(const Commands&, const Commands&);
};

struct Cli {
    // Empty when there is no subcommand, which differs from a default Commands, since that holds a
    // Setup.
    std::optional<Commands> command;
    friend bool operator==(const Cli&, const Cli&) = default;
};

} // namespace vur::cli

// The standard specialises variant_size for std::variant itself and not for classes derived from
// it. Inheriting from the base's trait gives 15 here and follows when the alternatives change.
template <> struct std::variant_size<vur::cli::LiveCommands> : std::variant_size<vur::cli::LiveCommandsVariant> {};
// Passes the index through unchanged: 0 names live::Start and 14 names live::PickSpec.
template <std::size_t I>
struct std::variant_alternative<I, vur::cli::LiveCommands> : std::variant_alternative<I, vur::cli::LiveCommandsVariant> {};
// The same for the top-level commands, which number 29.
template <> struct std::variant_size<vur::cli::Commands> : std::variant_size<vur::cli::CommandsVariant> {};
// Index 15, for example, names Live.
template <std::size_t I>
struct std::variant_alternative<I, vur::cli::Commands> : std::variant_alternative<I, vur::cli::CommandsVariant> {};
