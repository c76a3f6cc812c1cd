// The vur grammar: every subcommand and every argument, described once in
// the engine's typed vocabulary (vur/cmdline/describe.hpp). Declaration
// (grammar.cpp), extraction (extract.cpp) and rendering (render.cpp) all
// walk these descriptions.
#pragma once

#include "vur/cli/model.hpp"
#include "vur/cmdline/describe.hpp"

namespace vur::cli {
// The vocabulary, under the name vur's own code uses for it.
namespace description = cmdline::typed;
} // namespace vur::cli

namespace vur::cmdline::typed {

// The model's types, named here as in vur::cli.
using namespace vur::cli;

// ---- the root ---------------------------------------------------------------------

// What a vur command line holds: the subcommand, when one is given. The
// root's name, about and version are the grammar's (grammar.hpp).
template <> struct Describe<Cli> {
    static constexpr auto fields = field_list(nested<&Cli::command>());
};

// ---- messaging --------------------------------------------------------------------

template <> struct Describe<Setup> : Subcommand<"Setup"> {
    static constexpr SubcommandText text{"Register a perch (listener inbox)"};
    static constexpr auto fields = field_list(
        positional<&Setup::id>(),
        positional<&Setup::mode>({.default_value = "listen"})
    );
};

template <> struct Describe<Poll> : Subcommand<"Poll"> {
    static constexpr SubcommandText text{"Poll for incoming messages"};
    static constexpr auto fields = field_list(
        positional<&Poll::id>(),
        positional<&Poll::mode>({.default_value = "listen"}),
        option<&Poll::setup>(),
        option<&Poll::live>(),
        option<&Poll::psyche>(),
        option<&Poll::timeout>({.help = "TCP accept timeout in milliseconds (default: 500)", .default_value = "500"}),
        option<&Poll::session_id>({.help = "Use this session ID instead of generating one (accepts Claude Code UUID)"}),
        option<&Poll::pulse_interval>(
            {.help = "Pulse interval in seconds. Emit PULSE_TRIGGER and exit after this many seconds with no message"}),
        option<&Poll::once>(
            {.help = "Exit after delivering one event (legacy one-shot mode for Bash fallback callers). "
                     "Default behavior is stream mode (long-running, one <EVENT> line per delivery)"})
    );
};

template <> struct Describe<Send> : Subcommand<"Send"> {
    static constexpr SubcommandText text{"Send a message to a target perch (fire-and-forget)", false, "deliver"};
    static constexpr auto fields = field_list(
        positional<&Send::target>(),
        positional<&Send::from>(),
        option<&Send::reply_to>({.help = "Reply to a sender (formerly standalone reply command)"}),
        option<&Send::deferred>(
            {.help = "Deferred delivery: spool only, no TCP wake. Hooks deliver on natural cadence"})
    );
};

template <> struct Describe<Ring> : Subcommand<"Ring"> {
    static constexpr SubcommandText text{"Send a message and wait for reply (alias: ask)", false, "ask"};
    static constexpr auto fields = field_list(
        positional<&Ring::target>(),
        positional<&Ring::from>()
    );
};

template <> struct Describe<List> : Subcommand<"List"> {
    static constexpr SubcommandText text{
        "List active perches. Default: shows only online perches. Use --all to include offline, --offline for "
        "offline-only, --here to filter by current repo (matched via info.json.project_history overlap)"};
    static constexpr auto fields = field_list(
        option<&List::all>({.help = "Include offline perches alongside online ones"}),
        option<&List::offline>({.help = "Show only offline perches (mutually exclusive with --all)",
                                .conflicts_with = "all"}),
        option<&List::here>({.help = "Filter perches by current-cwd repo-name overlap (project_history)"})
    );
};

template <> struct Describe<Whoami> : Subcommand<"Whoami"> {
    static constexpr SubcommandText text{"Identify which active perch belongs to this session"};
    static constexpr auto fields = field_list();
};

template <> struct Describe<Stop> : Subcommand<"Stop"> {
    static constexpr SubcommandText text{"Stop a perch or all perches"};
    static constexpr auto fields = field_list(
        positional<&Stop::id>(),
        option<&Stop::all>()
    );
};

template <> struct Describe<CleanupSession> : Subcommand<"CleanupSession"> {
    static constexpr SubcommandText text{"Clean up a session"};
    static constexpr auto fields = field_list(
        positional<&CleanupSession::session_id>()
    );
};

// Written Gsd and not GSD for the sake of the derived name: GsdSetup gives `gsd-setup`, while
// GSDSetup would give `g-s-d-setup`.
template <> struct Describe<GsdSetup> : Subcommand<"GsdSetup"> {
    static constexpr SubcommandText text{"Set up GSD workflow"};
    static constexpr auto fields = field_list();
};

template <> struct Describe<Reboot> : Subcommand<"Reboot"> {
    static constexpr SubcommandText text{"Reboot an agent"};
    static constexpr auto fields = field_list(
        positional<&Reboot::id>()
    );
};

template <> struct Describe<Signoff> : Subcommand<"Signoff"> {
    static constexpr SubcommandText text{"Deprecated: use `live signoff` instead", true};
    static constexpr auto fields = field_list(
        positional<&Signoff::id>(),
        positional<&Signoff::has_psyche>()
    );
};

template <> struct Describe<Stash> : Subcommand<"Stash"> {
    static constexpr SubcommandText text{"Deprecated: use signoff instead", true};
    static constexpr auto fields = field_list(
        positional<&Stash::id>(),
        positional<&Stash::has_psyche>()
    );
};

template <> struct Describe<Reply> : Subcommand<"Reply"> {
    static constexpr SubcommandText text{"Deprecated: use `send --reply-to` instead", true};
    static constexpr auto fields = field_list(
        positional<&Reply::sender>(),
        positional<&Reply::my_id>()
    );
};

template <> struct Describe<SessionResume> : Subcommand<"SessionResume"> {
    static constexpr SubcommandText text{"Resume a session"};
    static constexpr auto fields = field_list();
};

template <> struct Describe<PluginSessionStart> : Subcommand<"PluginSessionStart"> {
    // hidden is left at its default of false, so this handler appears in help, unlike the Hook
    // commands further down, which pass true.
    static constexpr SubcommandText text{"Plugin SessionStart hook handler (env var injection + session-resume)"};
    static constexpr auto fields = field_list();
};

template <> struct Describe<Live> : Subcommand<"Live"> {
    static constexpr SubcommandText text{"Live agent subcommands"};
    static constexpr auto fields = field_list(
        nested<&Live::command>()
    );
};

// ---- maintenance, hooks and wrappers -------------------------------------------

template <> struct Describe<NewAlarm> : Subcommand<"NewAlarm"> {
    static constexpr SubcommandText text{
        "Schedule a one-shot timed reminder (formerly the live-scoped timed-pulse subcommand; relocated under $VUR "
        "because the Self listener owns firing. See Phase 18.7)"};
    static constexpr auto fields = field_list(
        positional<&NewAlarm::self_id>(),
        positional<&NewAlarm::time_spec>(),
        option<&NewAlarm::message_file>(
            {.help = "Optional path to a file whose contents are used as the alarm body. Takes "
                     "precedence over stdin when set. Positional message args still win over both "
                     "(MSYS-safe transports, D-14)"}),
        positional<&NewAlarm::message>({.trailing = true})
    );
};

template <> struct Describe<VersionRemind> : Subcommand<"VersionRemind"> {
    static constexpr SubcommandText text{
        "DEPRECATED (hotfix-260517-6om): 'Remind me later' AUQ option removed in v1.10.12 due to infinite-loop risk "
        "(sentinel rollback \u2192 next Stop fires immediately \u2192 loop). Subcommand retained for any in-flight "
        "invocations from older block payloads; do NOT advertise. Future cleanup: full removal in a later milestone",
        true};
    static constexpr auto fields = field_list(
        positional<&VersionRemind::old>(
            {.help = "The previous version to roll the sentinel back to (e.g. `1.10.9`). MUST match the "
                     "`old` value from the <qmx-version-changelog> block Claude received \u2014 the "
                     "subcommand has no way to infer it otherwise"})
    );
};

// A hook configuration has to spell the derived word, `hook-subagent-start`, so renaming the
// variant string breaks such a caller even though the C++ still compiles.
template <> struct Describe<HookSubagentStart> : Subcommand<"HookSubagentStart"> {
    static constexpr SubcommandText text{"Hidden: SubagentStart hook handler (reads stdin JSON)", true};
    // The hook's data arrives as JSON on stdin, which leaves nothing to declare as an argument.
    // The other Hook commands are described the same way.
    static constexpr auto fields = field_list();
};

template <> struct Describe<HookSubagentStop> : Subcommand<"HookSubagentStop"> {
    static constexpr SubcommandText text{"Hidden: SubagentStop hook handler (reads stdin JSON)", true};
    static constexpr auto fields = field_list();
};

template <> struct Describe<ListWorking> : Subcommand<"ListWorking"> {
    static constexpr SubcommandText text{"List active working perches"};
    static constexpr auto fields = field_list(
        positional<&ListWorking::self_id>()
    );
};

template <> struct Describe<PsycheWrapper> : Subcommand<"PsycheWrapper", "_psyche-wrapper"> {
    static constexpr SubcommandText text{"Hidden: Psyche wrapper loop (spawned by live start)", true};
    static constexpr auto fields = field_list(
        positional<&PsycheWrapper::self_id>(),
        positional<&PsycheWrapper::period>(),
        positional<&PsycheWrapper::gen>(),
        positional<&PsycheWrapper::session_name>()
    );
};

template <> struct Describe<SpineWrapper> : Subcommand<"SpineWrapper", "_spine-wrapper"> {
    static constexpr SubcommandText text{"Hidden: Spine wrapper loop (spawned by boot-spine)", true};
    static constexpr auto fields = field_list(
        positional<&SpineWrapper::spine_id>(),
        positional<&SpineWrapper::touch_id>()
    );
};

template <> struct Describe<TouchWrapper> : Subcommand<"TouchWrapper", "_touch-wrapper"> {
    static constexpr SubcommandText text{"Hidden: Touch health-check loop (spawned by Spine wrapper)", true};
    static constexpr auto fields = field_list(
        positional<&TouchWrapper::spine_id>(),
        positional<&TouchWrapper::touch_id>()
    );
};

template <> struct Describe<HookCheck> : Subcommand<"HookCheck"> {
    static constexpr SubcommandText text{"Hidden: PreToolUse hook handler (reads stdin JSON)", true};
    static constexpr auto fields = field_list();
};

template <> struct Describe<HookIdle> : Subcommand<"HookIdle"> {
    static constexpr SubcommandText text{"Hidden: Notification|idle_prompt hook handler (reads stdin JSON)", true};
    static constexpr auto fields = field_list();
};

template <> struct Describe<HookPrompt> : Subcommand<"HookPrompt"> {
    static constexpr SubcommandText text{"Hidden: UserPromptSubmit hook handler (reads stdin JSON)", true};
    static constexpr auto fields = field_list();
};

template <> struct Describe<Doctor> : Subcommand<"Doctor"> {
    static constexpr SubcommandText text{"Run diagnostic checks on vur/qmx health"};
    static constexpr auto fields = field_list(
        option<&Doctor::fix>({.help = "Auto-fix issues (clean stale perches, registry entries)"})
    );
};

template <> struct Describe<EchoCommune> : Subcommand<"EchoCommune", "_echo-commune"> {
    static constexpr SubcommandText text{
        "Hidden: Echo commune handler (spawned by wrapper sentinel or Phase 29 trigger paths)", true};
    static constexpr auto fields = field_list(
        option<&EchoCommune::force>(
            {.help = "Phase 29 D12: bypass cadence + sentinel gates (wrapper-side check). PRESERVES the "
                     "`VUR_ECHO_COMMUNE` recursion guard and the `--no-session-persistence` invariant "
                     "unconditionally. Defaults to false so the existing Stop-hook and cadence callers "
                     "stay backward compatible"}),
        option<&EchoCommune::forward_to_self>(
            {.help = "Phase 29 D8: when true, the subprocess dual-dispatches the `<EVENT type=\"echo_commune\" ...>` "
                     "envelope to Self's inbox in addition to the existing Psyche-bundle delivery. Defaults to false "
                     "so cadence + Stop-hook fires stay Psyche-only"}),
        positional<&EchoCommune::session_uuid>(),
        positional<&EchoCommune::self_id>(),
        positional<&EchoCommune::psyche_id>()
    );
};

// ---- live ---------------------------------------------------------------------------

template <> struct Describe<live::Start> : Subcommand<"Start"> {
    static constexpr SubcommandText text{"Start a live agent"};
    static constexpr auto fields = field_list(
        positional<&live::Start::id>(),
        option<&live::Start::period>()
    );
};

template <> struct Describe<live::Stop> : Subcommand<"Stop"> {
    static constexpr SubcommandText text{"Stop a live agent or all live agents"};
    static constexpr auto fields = field_list(
        positional<&live::Stop::id>(),
        option<&live::Stop::all>()
    );
};

template <> struct Describe<live::List> : Subcommand<"List"> {
    static constexpr SubcommandText text{
        "List live agents. Default: shows only online agents. Use --all to include offline, --offline for "
        "offline-only, --here to filter by current repo"};
    static constexpr auto fields = field_list(
        option<&live::List::all>({.help = "Include offline live agents alongside online ones"}),
        option<&live::List::offline>({.help = "Show only offline live agents (mutually exclusive with --all)",
                                      .conflicts_with = "all"}),
        option<&live::List::here>({.help = "Filter live agents by current-cwd repo-name overlap (project_history)"})
    );
};

template <> struct Describe<live::Commune> : Subcommand<"Commune"> {
    static constexpr SubcommandText text{"Send a communal update (reads message body from stdin)"};
    static constexpr auto fields = field_list(
        positional<&live::Commune::self_id>()
    );
};

template <> struct Describe<live::PulseWait> : Subcommand<"PulseWait"> {
    static constexpr SubcommandText text{"Wait for a pulse"};
    static constexpr auto fields = field_list(
        positional<&live::PulseWait::seconds>()
    );
};

template <> struct Describe<live::ListPsyches> : Subcommand<"ListPsyches"> {
    static constexpr SubcommandText text{"List psyche processes"};
    static constexpr auto fields = field_list();
};

template <> struct Describe<live::ContextSave> : Subcommand<"ContextSave"> {
    static constexpr SubcommandText text{"Save context for a live agent"};
    static constexpr auto fields = field_list(
        positional<&live::ContextSave::self_id>(),
        positional<&live::ContextSave::summary>({.trailing = true})
    );
};

template <> struct Describe<live::PsycheDownload> : Subcommand<"PsycheDownload"> {
    static constexpr SubcommandText text{"Download psyche state"};
    static constexpr auto fields = field_list(
        positional<&live::PsycheDownload::self_id>()
    );
};

template <> struct Describe<live::ClearPsyche> : Subcommand<"ClearPsyche"> {
    static constexpr SubcommandText text{"Clear psyche state"};
    static constexpr auto fields = field_list(
        positional<&live::ClearPsyche::self_id>()
    );
};

template <> struct Describe<live::Revive> : Subcommand<"Revive"> {
    static constexpr SubcommandText text{"Revive a live agent"};
    static constexpr auto fields = field_list(
        positional<&live::Revive::id>(),
        option<&live::Revive::period>()
    );
};

template <> struct Describe<live::BootSpine> : Subcommand<"BootSpine"> {
    static constexpr SubcommandText text{"Start the Spine supervisor"};
    static constexpr auto fields = field_list(
        positional<&live::BootSpine::id>()
    );
};

template <> struct Describe<live::Signoff> : Subcommand<"Signoff"> {
    static constexpr SubcommandText text{"Graceful signoff with INIT_SIGNOFF"};
    static constexpr auto fields = field_list(
        positional<&live::Signoff::id>(),
        positional<&live::Signoff::has_psyche>(),
        option<&live::Signoff::message>(
            {.help = "Optional final commune message bundled with signoff", .short_name = 'm'})
    );
};

template <> struct Describe<live::AmendSignoff> : Subcommand<"AmendSignoff"> {
    static constexpr SubcommandText text{"Amend Psyche context after signoff with additional notes"};
    static constexpr auto fields = field_list(
        positional<&live::AmendSignoff::self_id>(),
        positional<&live::AmendSignoff::message>({.trailing = true})
    );
};

template <> struct Describe<live::Fork> : Subcommand<"Fork"> {
    static constexpr SubcommandText text{
        "Fork an existing live agent's psyche state to a new ID and start it. Copies {src}.md and "
        "{src}-memformat.xml from psyche_dir, then runs `live start <new_id>`. Both ids are validated against "
        "id_validate regex"};
    static constexpr auto fields = field_list(
        positional<&live::Fork::src>(
            {.help = "Source agent ID \u2014 must have an existing context file in psyches/tracked/"}),
        positional<&live::Fork::new_id>({.help = "New agent ID \u2014 must not already have an vurery perch"}),
        option<&live::Fork::period>()
    );
};

template <> struct Describe<live::PickSpec> : Subcommand<"PickSpec"> {
    static constexpr SubcommandText text{
        "Build an AskUserQuestion-ready JSON spec for /qmx:live no-arg picker. Without --resolve, emits an "
        "`auto`/`pick`/`prompt-new` spec based on project-local repo history. With --resolve <name>, emits a "
        "`resolve` spec describing cross-repo collision state for that name"};
    static constexpr auto fields = field_list(
        option<&live::PickSpec::resolve>(
            {.help = "Resolve a user-typed agent name against project + vurery state. When set, output "
                     "kind is \"resolve\" instead of auto/pick/prompt-new"})
    );
};

} // namespace vur::cmdline::typed
