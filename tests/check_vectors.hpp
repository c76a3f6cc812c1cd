// The argument vectors of the 43 named parse checks, each with the name of
// its check in tests/cli_parse.cpp, in the order the checks are written.
// The benchmarks, the instruction counter and the concurrency test take
// them from here; a test of the check program (cli_parse_test.cpp) holds
// this table to the vectors the check bodies parse.
#pragma once

#include <optional>
#include <string_view>

#include "vur/cmdline/error.hpp"
#include "words.hpp"

namespace vur::test {

struct CheckVector {
    std::string_view name;   // the check that parses it
    std::string_view family; // the subcommand it is about; "reject" for the refusal
    Words args;              // args[0] is the program name
    std::optional<cmdline::ParseErrorKind> refusal{}; // none: accepted
};

inline constexpr CheckVector check_vectors[] = {
    {"parse_setup", "setup", {"vur", "setup", "testid"}},
    {"parse_setup_with_mode", "setup", {"vur", "setup", "testid", "wait"}},
    {"parse_poll_minimal", "poll", {"vur", "poll", "myid"}},
    {"parse_poll_all_flags", "poll", {"vur", "poll", "myid", "listen", "--setup", "--live", "--psyche"}},
    {"parse_poll_session_id", "poll", {"vur", "poll", "myid", "--session-id", "abc-123-uuid"}},
    {"parse_doctor", "doctor", {"vur", "doctor"}},
    {"parse_doctor_fix", "doctor", {"vur", "doctor", "--fix"}},
    {"parse_send", "send", {"vur", "send", "target", "from"}},
    {"parse_send_without_from", "send", {"vur", "send", "target"}},
    {"parse_send_with_reply_to", "send", {"vur", "send", "target", "--reply-to", "myid"}},
    {"parse_send_deferred", "send", {"vur", "send", "target", "from", "--deferred"}},
    {"parse_deliver_alias", "send", {"vur", "deliver", "target", "from"}},
    {"parse_ring", "ring", {"vur", "ring", "target", "from"}},
    {"parse_ring_without_from", "ring", {"vur", "ring", "target"}},
    {"parse_ask_alias", "ring", {"vur", "ask", "target", "from"}},
    {"parse_reply_deprecated", "reply", {"vur", "reply", "sender", "myid"}},
    {"parse_list", "list", {"vur", "list"}},
    {"parse_stop_id", "stop", {"vur", "stop", "myid"}},
    {"parse_stop_all", "stop", {"vur", "stop", "--all"}},
    {"parse_cleanup_session", "cleanup-session", {"vur", "cleanup-session"}},
    {"parse_cleanup_session_with_id", "cleanup-session", {"vur", "cleanup-session", "sess123"}},
    {"parse_gsd_setup", "gsd-setup", {"vur", "gsd-setup"}},
    {"parse_reboot", "reboot", {"vur", "reboot", "myid"}},
    {"parse_reboot_without_id", "reboot", {"vur", "reboot"}},
    {"parse_stash", "stash", {"vur", "stash", "myid"}},
    {"parse_stash_with_psyche", "stash", {"vur", "stash", "myid", "has_psyche"}},
    {"parse_session_resume", "session-resume", {"vur", "session-resume"}},
    {"parse_live_start", "live", {"vur", "live", "start", "waffle"}},
    {"parse_live_start_period", "live", {"vur", "live", "start", "waffle", "--period", "600"}},
    {"parse_live_stop", "live", {"vur", "live", "stop", "myid"}},
    {"parse_live_stop_all", "live", {"vur", "live", "stop", "--all"}},
    {"parse_live_list", "live", {"vur", "live", "list"}},
    {"parse_live_commune", "live", {"vur", "live", "commune", "selfid"}},
    {"parse_live_commune_no_id", "live", {"vur", "live", "commune"}},
    {"parse_live_amend_signoff", "live", {"vur", "live", "amend-signoff", "zorvo", "extra", "work", "done"}},
    {"parse_live_pulse_wait", "live", {"vur", "live", "pulse-wait", "120"}},
    {"parse_live_list_psyches", "live", {"vur", "live", "list-psyches"}},
    {"parse_live_context_save", "live", {"vur", "live", "context-save", "selfid", "summary", "text"}},
    {"parse_live_psyche_download", "live", {"vur", "live", "psyche-download", "selfid"}},
    {"parse_live_clear_psyche", "live", {"vur", "live", "clear-psyche", "selfid"}},
    {"parse_live_revive", "live", {"vur", "live", "revive", "myid"}},
    {"parse_live_revive_period", "live", {"vur", "live", "revive", "myid", "--period", "300"}},
    {"reject_unknown_subcommand", "reject", {"vur", "foobar"}, cmdline::ParseErrorKind::UnrecognizedSubcommand},
};

} // namespace vur::test
