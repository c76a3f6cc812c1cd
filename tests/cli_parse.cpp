// The named parse checks of the vur grammar. Each hands a fixed argument
// vector to try_parse_args and asserts on the typed command that comes back.
// They are written here grouped by subcommand; the registry handed to the
// runner is collected from them at compile time and sorted by name.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "cli_parse_support.hpp"

namespace {

using namespace vur::cli;
using namespace vur::cli_parse;

// One specialisation per line that starts a check, keyed by that line, so
// that the registry needs no second list of the names.
template <unsigned Line> struct CheckAt {
    // A line that starts no check falls back to this empty entry, whose `check` is null. The
    // registry code below tells real checks from blank lines by that null pointer alone, so an
    // entry with a null function would be dropped silently.
    static constexpr Entry entry{};
};

// VUR_CHECK is written at the start of its line, so every name starts at this column.
constexpr unsigned name_column = std::string_view{"VUR_CHECK("}.size() + 1;

} // namespace

// The first declaration lets `&name` be taken before the body exists, and the last line opens that
// body, so the braces after the macro belong to the check. The specialisation is keyed by the
// line, so two checks on one line would define it twice and not compile. The columns follow from
// the name: `parse_setup` has 11 characters and starts at column 11, so its span ends at column
// 22, one past its last letter.
#define VUR_CHECK(name)                                                                           \
    void name();                                                                                  \
    template <> struct CheckAt<__LINE__> {                                                        \
        static constexpr Entry entry = make_entry(#name, __FILE__, __LINE__, name_column, &name); \
    };                                                                                            \
    void name()

namespace {

// ---------------------------------------------------------------------------
// setup

VUR_CHECK(parse_setup) {
    // The result needs a name of its own because `take` leaves a pointer into it; the overload for
    // temporaries is deleted, so writing the parse inside the call would not compile. Parsed can
    // be neither copied nor moved, and this line works because the returned value is built
    // directly in `parsed`.
    const auto parsed = parse({"setup", "testid"});
    const Setup* setup = nullptr;
    // On failure VUR_ASSERT returns from the check here, so the lines below dereference the
    // pointer only once it is set. The same order holds in each check that uses `take` or
    // `take_live`.
    VUR_ASSERT(take(parsed, setup, "expected Setup, got "));
    VUR_ASSERT(equals(setup->id, "testid"));
    VUR_ASSERT(equals(setup->mode, "listen")); // left out: the default
}

VUR_CHECK(parse_setup_with_mode) {
    // The optional second positional replaces the default mode, so "wait" must come back where the
    // check above expects "listen".
    const auto parsed = parse({"setup", "testid", "wait"});
    const Setup* setup = nullptr;
    VUR_ASSERT(take(parsed, setup, "expected Setup, got "));
    VUR_ASSERT(equals(setup->id, "testid"));
    VUR_ASSERT(equals(setup->mode, "wait"));
}

// ---------------------------------------------------------------------------
// poll

VUR_CHECK(parse_poll_minimal) {
    const auto parsed = parse({"poll", "myid"});
    const Poll* poll = nullptr;
    VUR_ASSERT(take(parsed, poll, "expected Poll, got "));
    VUR_ASSERT(equals(poll->id, "myid"));
    VUR_ASSERT(equals(poll->mode, "listen"));
    // The second argument is only the name shown on failure; if this flag were set, the text would
    // read "assertion failed: !setup".
    VUR_ASSERT(is_clear(poll->setup, "setup"));
    VUR_ASSERT(is_clear(poll->live, "live"));
    VUR_ASSERT(is_clear(poll->psyche, "psyche"));
    // No timeout is given in the words, so 500 is the default the parser fills in.
    VUR_ASSERT(equals(poll->timeout, 500));
}

VUR_CHECK(parse_poll_all_flags) {
    // Both positionals are spelled out and the flags follow them. Setting all three at once also
    // shows that they do not exclude each other.
    const auto parsed = parse({"poll", "myid", "listen", "--setup", "--live", "--psyche"});
    const Poll* poll = nullptr;
    VUR_ASSERT(take(parsed, poll, "expected Poll, got "));
    VUR_ASSERT(equals(poll->id, "myid"));
    VUR_ASSERT(equals(poll->mode, "listen"));
    VUR_ASSERT(is_set(poll->setup, "setup"));
    VUR_ASSERT(is_set(poll->live, "live"));
    VUR_ASSERT(is_set(poll->psyche, "psyche"));
    VUR_ASSERT(equals(poll->timeout, 500));
}

VUR_CHECK(parse_poll_session_id) {
    // The option takes the word after it as its value, so that word must not end up as the second
    // positional.
    const auto parsed = parse({"poll", "myid", "--session-id", "abc-123-uuid"});
    const Poll* poll = nullptr;
    VUR_ASSERT(take(parsed, poll, "expected Poll, got "));
    VUR_ASSERT(equals(poll->id, "myid"));
    VUR_ASSERT(equals(poll->session_id, "abc-123-uuid"));
}

// ---------------------------------------------------------------------------
// doctor

VUR_CHECK(parse_doctor) {
    // A flag left out reads as false rather than as absent, which is why it is checked with
    // `is_clear` and not against `std::nullopt`.
    const auto parsed = parse({"doctor"});
    const Doctor* doctor = nullptr;
    VUR_ASSERT(take(parsed, doctor, "expected Doctor, got "));
    VUR_ASSERT(is_clear(doctor->fix, "fix"));
}

VUR_CHECK(parse_doctor_fix) {
    const auto parsed = parse({"doctor", "--fix"});
    const Doctor* doctor = nullptr;
    VUR_ASSERT(take(parsed, doctor, "expected Doctor, got "));
    VUR_ASSERT(is_set(doctor->fix, "fix"));
}

// ---------------------------------------------------------------------------
// send and its hidden alias deliver

VUR_CHECK(parse_send) {
    const auto parsed = parse({"send", "target", "from"});
    const Send* send = nullptr;
    VUR_ASSERT(take(parsed, send, "expected Send, got "));
    VUR_ASSERT(equals(send->target, "target"));
    VUR_ASSERT(equals(send->from, "from"));
    // `equals` deduces its type from the field alone and converts the expected value to it, which
    // is what lets `std::nullopt` or a plain literal stand on the right.
    VUR_ASSERT(equals(send->reply_to, std::nullopt));
    VUR_ASSERT(is_clear(send->deferred, "deferred"));
}

VUR_CHECK(parse_send_without_from) {
    const auto parsed = parse({"send", "target"});
    const Send* send = nullptr;
    VUR_ASSERT(take(parsed, send, "expected Send, got "));
    VUR_ASSERT(equals(send->target, "target"));
    // A missing sender is an absent value and not an empty string; the two would compare unequal
    // here.
    VUR_ASSERT(equals(send->from, std::nullopt));
    VUR_ASSERT(equals(send->reply_to, std::nullopt));
    VUR_ASSERT(is_clear(send->deferred, "deferred"));
}

VUR_CHECK(parse_send_with_reply_to) {
    // "myid" belongs to the option, so `from` has to stay absent. If the value were also counted
    // as a positional, it would show up there.
    const auto parsed = parse({"send", "target", "--reply-to", "myid"});
    const Send* send = nullptr;
    VUR_ASSERT(take(parsed, send, "expected Send with --reply-to, got "));
    VUR_ASSERT(equals(send->target, "target"));
    VUR_ASSERT(equals(send->from, std::nullopt));
    VUR_ASSERT(equals(send->reply_to, "myid"));
    VUR_ASSERT(is_clear(send->deferred, "deferred"));
}

VUR_CHECK(parse_send_deferred) {
    // The flag comes after both positionals and must change neither of them; `reply_to` stays
    // absent, since deferring does not imply a reply address.
    const auto parsed = parse({"send", "target", "from", "--deferred"});
    const Send* send = nullptr;
    VUR_ASSERT(take(parsed, send, "expected Send with --deferred, got "));
    VUR_ASSERT(equals(send->target, "target"));
    VUR_ASSERT(equals(send->from, "from"));
    VUR_ASSERT(equals(send->reply_to, std::nullopt));
    VUR_ASSERT(is_set(send->deferred, "deferred"));
}

VUR_CHECK(parse_deliver_alias) {
    // The alias has no variant of its own: it must produce the same Send, with the same fields, as
    // `send` does. Any other variant fails with the text given to `take`, followed by the
    // rendering of the command that came back.
    const auto parsed = parse({"deliver", "target", "from"});
    const Send* send = nullptr;
    VUR_ASSERT(take(parsed, send, "expected Send (via deliver alias), got "));
    VUR_ASSERT(equals(send->target, "target"));
    VUR_ASSERT(equals(send->from, "from"));
    VUR_ASSERT(equals(send->reply_to, std::nullopt));
    VUR_ASSERT(is_clear(send->deferred, "deferred"));
}

// ---------------------------------------------------------------------------
// ring and its hidden alias ask

VUR_CHECK(parse_ring) {
    const auto parsed = parse({"ring", "target", "from"});
    const Ring* ring = nullptr;
    VUR_ASSERT(take(parsed, ring, "expected Ring, got "));
    VUR_ASSERT(equals(ring->target, "target"));
    VUR_ASSERT(equals(ring->from, "from"));
}

VUR_CHECK(parse_ring_without_from) {
    // As with `send`, the sender may be left out and is then absent, while the target is still
    // filled from the first word.
    const auto parsed = parse({"ring", "target"});
    const Ring* ring = nullptr;
    VUR_ASSERT(take(parsed, ring, "expected Ring, got "));
    VUR_ASSERT(equals(ring->target, "target"));
    VUR_ASSERT(equals(ring->from, std::nullopt));
}

VUR_CHECK(parse_ask_alias) {
    // The alias must land in the Ring variant with its words in the same order as for `ring`.
    const auto parsed = parse({"ask", "target", "from"});
    const Ring* ring = nullptr;
    VUR_ASSERT(take(parsed, ring, "expected Ring (via ask alias), got "));
    VUR_ASSERT(equals(ring->target, "target"));
    VUR_ASSERT(equals(ring->from, "from"));
}

// ---------------------------------------------------------------------------
// reply: deprecated, still parsed

VUR_CHECK(parse_reply_deprecated) {
    const auto parsed = parse({"reply", "sender", "myid"});
    const Reply* reply = nullptr;
    VUR_ASSERT(take(parsed, reply, "expected Reply (deprecated), got "));
    // The two positionals are told apart by order only: the first is the sender and the second is
    // `my_id`. The words differ, so swapped fields would fail.
    VUR_ASSERT(equals(reply->sender, "sender"));
    VUR_ASSERT(equals(reply->my_id, "myid"));
}

// ---------------------------------------------------------------------------
// list

VUR_CHECK(parse_list) {
    const auto parsed = parse({"list"});
    // `matches` compares the whole command at once, so it needs no pointer into the result. Naming
    // the three flags in the pattern keeps the expected values visible and makes a set flag fail
    // as surely as another variant.
    VUR_ASSERT(matches(parsed, List{.all = false, .offline = false, .here = false}));
}

// ---------------------------------------------------------------------------
// stop

VUR_CHECK(parse_stop_id) {
    const auto parsed = parse({"stop", "myid"});
    const Stop* stop = nullptr;
    VUR_ASSERT(take(parsed, stop, "expected Stop, got "));
    VUR_ASSERT(equals(stop->id, "myid"));
    VUR_ASSERT(is_clear(stop->all, "all"));
}

VUR_CHECK(parse_stop_all) {
    // With `--all` the id may be left out, and it must then be absent rather than take the flag as
    // its text.
    const auto parsed = parse({"stop", "--all"});
    const Stop* stop = nullptr;
    VUR_ASSERT(take(parsed, stop, "expected Stop, got "));
    VUR_ASSERT(equals(stop->id, std::nullopt));
    VUR_ASSERT(is_set(stop->all, "all"));
}

// ---------------------------------------------------------------------------
// cleanup-session

VUR_CHECK(parse_cleanup_session) {
    // The session id is optional, so the bare subcommand is accepted and the field comes back
    // absent.
    const auto parsed = parse({"cleanup-session"});
    const CleanupSession* cleanup = nullptr;
    VUR_ASSERT(take(parsed, cleanup, "expected CleanupSession, got "));
    VUR_ASSERT(equals(cleanup->session_id, std::nullopt));
}

VUR_CHECK(parse_cleanup_session_with_id) {
    const auto parsed = parse({"cleanup-session", "sess123"});
    const CleanupSession* cleanup = nullptr;
    VUR_ASSERT(take(parsed, cleanup, "expected CleanupSession, got "));
    VUR_ASSERT(equals(cleanup->session_id, "sess123"));
}

// ---------------------------------------------------------------------------
// gsd-setup

VUR_CHECK(parse_gsd_setup) {
    const auto parsed = parse({"gsd-setup"});
    // The pattern is a value-initialised GsdSetup, so both the variant and whatever its rendering
    // shows must agree with the parse.
    VUR_ASSERT(matches(parsed, GsdSetup{}));
}

// ---------------------------------------------------------------------------
// reboot

VUR_CHECK(parse_reboot) {
    const auto parsed = parse({"reboot", "myid"});
    const Reboot* reboot = nullptr;
    VUR_ASSERT(take(parsed, reboot, "expected Reboot, got "));
    VUR_ASSERT(equals(reboot->id, "myid"));
}

VUR_CHECK(parse_reboot_without_id) {
    // The bare subcommand is accepted too; the missing id is reported as absent and is not refused
    // by the parser.
    const auto parsed = parse({"reboot"});
    const Reboot* reboot = nullptr;
    VUR_ASSERT(take(parsed, reboot, "expected Reboot, got "));
    VUR_ASSERT(equals(reboot->id, std::nullopt));
}

// ---------------------------------------------------------------------------
// stash

VUR_CHECK(parse_stash) {
    const auto parsed = parse({"stash", "myid"});
    const Stash* stash = nullptr;
    VUR_ASSERT(take(parsed, stash, "expected Stash, got "));
    VUR_ASSERT(equals(stash->id, "myid"));
    // This field is optional text and not a flag, so leaving the word out gives `std::nullopt`
    // where a flag would give false.
    VUR_ASSERT(equals(stash->has_psyche, std::nullopt));
}

VUR_CHECK(parse_stash_with_psyche) {
    const auto parsed = parse({"stash", "myid", "has_psyche"});
    const Stash* stash = nullptr;
    VUR_ASSERT(take(parsed, stash, "expected Stash, got "));
    VUR_ASSERT(equals(stash->id, "myid"));
    VUR_ASSERT(equals(stash->has_psyche, "has_psyche")); // the word itself, as the second positional
}

// ---------------------------------------------------------------------------
// session-resume

VUR_CHECK(parse_session_resume) {
    const auto parsed = parse({"session-resume"});
    VUR_ASSERT(matches(parsed, SessionResume{}));
}

// ---------------------------------------------------------------------------
// live

VUR_CHECK(parse_live_start) {
    const auto parsed = parse({"live", "start", "waffle"});
    const live::Start* start = nullptr;
    // The result is nested: the outer command must be `Live`, and the command inside it must be
    // `live::Start`. `take_live` checks both levels, and a miss at either one fails with the
    // rendering of the whole command.
    VUR_ASSERT(take_live(parsed, start, "expected Live Start, got "));
    VUR_ASSERT(equals(start->id, "waffle"));
    VUR_ASSERT(equals(start->period, std::nullopt)); // absent, not a default number
}

VUR_CHECK(parse_live_start_period) {
    const auto parsed = parse({"live", "start", "waffle", "--period", "600"});
    const live::Start* start = nullptr;
    VUR_ASSERT(take_live(parsed, start, "expected Live Start, got "));
    VUR_ASSERT(equals(start->id, "waffle"));
    // The word "600" has to arrive as a number, since it is compared with an integer and not with
    // text.
    VUR_ASSERT(equals(start->period, 600));
}

VUR_CHECK(parse_live_stop) {
    const auto parsed = parse({"live", "stop", "myid"});
    // `live::Stop` is a different type from the top-level `Stop`, though both have an id and an
    // `all` flag. The variant is picked by type, so mixing up the two would fail even with equal
    // fields.
    const live::Stop* stop = nullptr;
    VUR_ASSERT(take_live(parsed, stop, "expected Live Stop, got "));
    VUR_ASSERT(equals(stop->id, "myid"));
    VUR_ASSERT(is_clear(stop->all, "all"));
}

VUR_CHECK(parse_live_stop_all) {
    const auto parsed = parse({"live", "stop", "--all"});
    const live::Stop* stop = nullptr;
    VUR_ASSERT(take_live(parsed, stop, "expected Live Stop, got "));
    VUR_ASSERT(equals(stop->id, std::nullopt));
    VUR_ASSERT(is_set(stop->all, "all"));
}

VUR_CHECK(parse_live_list) {
    const auto parsed = parse({"live", "list"});
    const live::List* list = nullptr;
    // A List with any flag set is as wrong as another variant.
    VUR_ASSERT(take_live(parsed, list, "expected Live List, got ",
                         live::List{.all = false, .offline = false, .here = false}));
}

VUR_CHECK(parse_live_commune) {
    // Here the words fill `self_id`, an optional field; the check after this one covers leaving it
    // out.
    const auto parsed = parse({"live", "commune", "selfid"});
    const live::Commune* commune = nullptr;
    VUR_ASSERT(take_live(parsed, commune, "expected Live Commune, got "));
    VUR_ASSERT(equals(commune->self_id, "selfid"));
}

VUR_CHECK(parse_live_commune_no_id) {
    const auto parsed = parse({"live", "commune"});
    const live::Commune* commune = nullptr;
    VUR_ASSERT(take_live(parsed, commune, "expected Live Commune, got "));
    VUR_ASSERT(equals(commune->self_id, std::nullopt));
}

VUR_CHECK(parse_live_amend_signoff) {
    const auto parsed = parse({"live", "amend-signoff", "zorvo", "extra", "work", "done"});
    const live::AmendSignoff* amend = nullptr;
    VUR_ASSERT(take_live(parsed, amend, "expected Live AmendSignoff, got "));
    VUR_ASSERT(equals(amend->self_id, "zorvo"));
    // The first word after the subcommand goes to `self_id`, and each later word becomes one
    // element of the message. The words stay separate and in order, so joining them into "extra
    // work done" would fail.
    VUR_ASSERT(equals(amend->message, {"extra", "work", "done"}));
}

VUR_CHECK(parse_live_pulse_wait) {
    // The number is a bare positional here, unlike the `--period` option of `start` and `revive`,
    // and must still arrive as a number.
    const auto parsed = parse({"live", "pulse-wait", "120"});
    const live::PulseWait* pulse_wait = nullptr;
    VUR_ASSERT(take_live(parsed, pulse_wait, "expected Live PulseWait, got "));
    VUR_ASSERT(equals(pulse_wait->seconds, 120));
}

VUR_CHECK(parse_live_list_psyches) {
    const auto parsed = parse({"live", "list-psyches"});
    const live::ListPsyches* list_psyches = nullptr;
    // Only the variant is checked: the pointer is needed to tell `take_live` which type to look
    // for and is not read afterwards.
    VUR_ASSERT(take_live(parsed, list_psyches, "expected Live ListPsyches, got "));
}

VUR_CHECK(parse_live_context_save) {
    const auto parsed = parse({"live", "context-save", "selfid", "summary", "text"});
    const live::ContextSave* context_save = nullptr;
    VUR_ASSERT(take_live(parsed, context_save, "expected Live ContextSave, got "));
    VUR_ASSERT(equals(context_save->self_id, "selfid"));
    // The words after the id are collected into a list in the same way as the message of
    // `amend-signoff`, so two words give two elements.
    VUR_ASSERT(equals(context_save->summary, {"summary", "text"}));
}

VUR_CHECK(parse_live_psyche_download) {
    const auto parsed = parse({"live", "psyche-download", "selfid"});
    const live::PsycheDownload* download = nullptr;
    VUR_ASSERT(take_live(parsed, download, "expected Live PsycheDownload, got "));
    VUR_ASSERT(equals(download->self_id, "selfid"));
}

VUR_CHECK(parse_live_clear_psyche) {
    const auto parsed = parse({"live", "clear-psyche", "selfid"});
    const live::ClearPsyche* clear = nullptr;
    VUR_ASSERT(take_live(parsed, clear, "expected Live ClearPsyche, got "));
    VUR_ASSERT(equals(clear->self_id, "selfid"));
}

VUR_CHECK(parse_live_revive) {
    const auto parsed = parse({"live", "revive", "myid"});
    const live::Revive* revive = nullptr;
    VUR_ASSERT(take_live(parsed, revive, "expected Live Revive, got "));
    VUR_ASSERT(equals(revive->id, "myid"));
    // As for `live start`, an omitted period is absent, which lets later code tell "not given"
    // from a chosen number.
    VUR_ASSERT(equals(revive->period, std::nullopt));
}

VUR_CHECK(parse_live_revive_period) {
    const auto parsed = parse({"live", "revive", "myid", "--period", "300"});
    const live::Revive* revive = nullptr;
    VUR_ASSERT(take_live(parsed, revive, "expected Live Revive, got "));
    VUR_ASSERT(equals(revive->id, "myid"));
    VUR_ASSERT(equals(revive->period, 300));
}

// ---------------------------------------------------------------------------
// refusal

VUR_CHECK(reject_unknown_subcommand) {
    // A temporary is fine here, because `refused` reads the result and keeps no pointer into it.
    // The text appears only if the parse is wrongly accepted.
    VUR_ASSERT(refused(parse({"foobar"}), "unknown subcommand 'foobar' should fail to parse"));
}

// ---------------------------------------------------------------------------
// The registry

// Every line up to here that starts a check holds an entry, in source order.
template <unsigned... Line> consteval auto checks_on_lines(std::integer_sequence<unsigned, Line...>) {
    // The pack expands to one candidate per line number from 0 upwards, mostly the empty entries
    // of the primary template.
    constexpr std::array<Entry, sizeof...(Line)> candidates{CheckAt<Line>::entry...};
    // The count has to be a constant expression because it is the size of the array returned;
    // hence two passes, one to count and one to copy.
    constexpr auto count = static_cast<std::size_t>(
        std::ranges::count_if(candidates, [](const Entry& entry) { return entry.check != nullptr; }));
    // Both passes use the same test for a null `check`, so the copy fills `found` exactly. A
    // looser test in the copy would write past its end, which stops the build since this runs at
    // compile time.
    std::array<Entry, count> found{};
    std::ranges::copy_if(candidates, found.begin(), [](const Entry& entry) { return entry.check != nullptr; });
    return found;
}

// The array comes in by value, so the sort works on a copy and returns it. A name that is a prefix
// of another comes first: `parse_live_start` precedes `parse_live_start_period`. `parse_ask_alias`
// opens the list and `reject_unknown_subcommand` closes it.
consteval auto sorted_by_name(auto entries) {
    std::ranges::sort(entries, {}, &Entry::name); // string_view order compares bytes
    return entries;
}

// The sequence runs from 0 to one less than this line's number, so a check written below this
// point would compile but never be registered. New checks belong above.
constexpr auto checks = sorted_by_name(checks_on_lines(std::make_integer_sequence<unsigned, __LINE__>{}));

} // namespace

// The span views the constant array above, which lives as long as the program; the registered
// tests keep references to its entries, so a span over a local copy would leave them dangling.
std::span<const Entry> vur::cli_parse::registry() {
    return checks;
}
