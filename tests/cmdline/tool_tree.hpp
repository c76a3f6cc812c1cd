// The tool tree the engine's tests share: a small parcel-moving grammar,
// a reading of everything a match holds, and rows of lines with what each
// should give.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "vur/cmdline/check.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/text.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"
#include "words.hpp"

#include "common_reading.hpp"

namespace vur::test::tool {

using vur::cmdline::Action;
using vur::cmdline::Flag;
using vur::cmdline::I64;
using vur::cmdline::ParseErrorKind;
using vur::cmdline::Path;
using vur::cmdline::Text;
using vur::cmdline::U32;
using vur::cmdline::U64;
using vur::cmdline::kind_of;
using Kind = ParseErrorKind;


inline vur::cmdline::ArgRef flag(vur::cmdline::CommandRef& cmd, std::string_view id, char short_name, std::string_view long_name) {
    vur::cmdline::ArgRef a = cmd.arg(id);
    a.flag().short_name(short_name).long_name(long_name);
    return a;
}

// Matches, with a refusal written out in `style` against the same tree.
inline std::expected<vur::cmdline::Matches, vur::cmdline::ParseError> match_shown(const vur::cmdline::Tree& t,
                                                                            vur::cmdline::Words words,
                                                                            const vur::cmdline::Style& style = {}) {
    auto m = vur::cmdline::match(t, words);
    // What the common path takes, it reads as the full match does.
    if (const auto both = common_reading::read_both(t, words)) {
        EXPECT_EQ(both->full.value_or("(refused)"), both->common) << "the common path's reading";
        EXPECT_EQ(both->full_whence.value_or("(refused)"), both->common_whence) << "the common path's match";
    }
    if (!m) return std::unexpected(vur::cmdline::format(m.error(), t, style));
    return std::move(*m);
}

inline constexpr std::string_view dry_run_conflicts[] = {"force"};

// tool [-v] [-c FILE] <COMMAND>
//   send|transmit (hidden: xmit) <to> <items>... [options]
//   exec <program> [args]...            (args take everything after the first)
//   queue [-a] <list|flush [--now]>
//   status                              (takes nothing)
//   setup [name] [--mode M]             (help when given nothing)
//   num <big:u64> [small:u32] [-o OFFSET:i64]
//   zdebug (hidden; hidden alias zdbg)
inline void build(vur::cmdline::Tree& t) {
    auto root = t.root("tool");
    root.about("Moves parcels between depots.").version("1.2.3").subcommand_required().arg_required_else_help();
    flag(root, "verbose", 'v', "verbose").help("Say more about what happens");
    root.arg("config").short_name('c').long_name("config").kind<Path>().value_name("FILE").help(
        "Read settings from FILE");

    auto send = root.subcommand("send");
    send.about("Send parcels to someone").visible_alias("transmit").hidden_alias("xmit");
    send.arg("to").required().help("Who receives them");
    send.arg("items").required().one_or_more().help("What to send");
    send.arg("reply-to").long_name("reply-to").value_name("ADDRESS").help("Where answers go");
    send.arg("name").short_name('N').long_name("name").help("Label on the parcel");
    send.arg("count").short_name('n').long_name("count").kind<U64>().default_value("500").help(
        "Copies to send");
    send.arg("limit").short_name('l').long_name("limit").kind<U32>().help("Stop after this many");
    flag(send, "all", 'a', "all");
    flag(send, "bulk", 'b', "bulk");
    flag(send, "dry-run", 0, "dry-run").conflicts_with_all(dry_run_conflicts);
    flag(send, "force", 'f', "force");
    send.arg("tag").short_name('t').long_name("tag").action(Action::Append).help("Tag to attach; repeatable");
    send.arg("secret-knob").long_name("secret-knob").hide();

    auto exec = root.subcommand("exec");
    exec.about("Run a program at the depot");
    exec.arg("program").required();
    exec.arg("args").trailing();

    auto queue = root.subcommand("queue");
    queue.about("Look after the queue").subcommand_required();
    flag(queue, "all", 'a', "all");
    queue.subcommand("list").about("List waiting parcels");
    auto flush = queue.subcommand("flush");
    flush.about("Send everything waiting");
    flag(flush, "now", 0, "now");

    root.subcommand("status").about("Show the depot status");

    auto setup = root.subcommand("setup");
    setup.about("Set up a depot").arg_required_else_help();
    setup.arg("name");
    setup.arg("mode").long_name("mode").default_value("fast");

    auto num = root.subcommand("num");
    num.about("Take two numbers");
    num.arg("big").required().kind<U64>();
    num.arg("small").kind<U32>();
    num.arg("offset").short_name('o').long_name("offset").kind<I64>().help("Signed shift");

    root.subcommand("zdebug").hide().hidden_alias("zdbg");
}

inline std::string printable(std::string_view s) {
    std::string out;
    vur::cmdline::append_printable(out, s);
    return out;
}

inline std::string shown(std::span<const std::string> argv) {
    std::string out;
    for (const std::string& w : argv) out += "[" + printable(w) + "] ";
    return out;
}

// Everything a match holds, read back through ArgMatches in declaration
// order: "id=value" for values, "id" for a flag that is set, "id=[a,b]" for
// lists and "[name]" for the subcommand, followed by its own values. Absent
// values and unset flags leave no token.
inline std::string dump(vur::cmdline::Matches& m) {
    const vur::cmdline::Tree& t = m.tree();
    std::string out;
    auto put = [&](const std::string& token) {
        if (!out.empty()) out += ' ';
        out += token;
    };
    vur::cmdline::ArgMatches level = m.root();
    vur::cmdline::Index cmd = 0;
    for (;;) {
        t.for_each_arg(cmd, [&](vur::cmdline::Index, const vur::cmdline::ArgNode& a) {
            const std::string id(a.id);
            if (a.kind == &kind_of<Flag>) {
                if (level.remove_one<Flag>(id).value_or(false)) put(id);
            } else if (a.kind == &kind_of<Text>) {
                if (t.many(a)) {
                    if (auto list = level.remove_many<Text>(id)) {
                        std::string s = id + "=[";
                        bool first = true;
                        for (std::string_view v : list) {
                            if (!first) s += ',';
                            first = false;
                            s += v;
                        }
                        put(s + "]");
                    }
                } else if (auto v = level.remove_one<Text>(id)) {
                    put(id + "=" + std::string(*v));
                }
            } else if (a.kind == &kind_of<Path>) {
                if (auto v = level.remove_one<Path>(id)) put(id + "=" + std::string(*v));
            } else if (a.kind == &kind_of<U64>) {
                if (auto v = level.remove_one<U64>(id)) put(id + "=" + std::to_string(*v));
            } else if (a.kind == &kind_of<U32>) {
                if (auto v = level.remove_one<U32>(id)) put(id + "=" + std::to_string(*v));
            } else if (a.kind == &kind_of<I64>) {
                if (auto v = level.remove_one<I64>(id)) put(id + "=" + std::to_string(*v));
            }
        });
        auto sub = level.remove_subcommand();
        if (!sub) break;
        put("[" + std::string(sub->name) + "]");
        cmd = t.find_subcommand(cmd, sub->name);
        level = sub->matches;
    }
    return out;
}

// Rows are constant data: views of literals, so that a table costs the
// compiler a layout rather than code that builds strings and vectors.
struct Outcome {
    std::optional<Kind> kind;    // none: accepted
    std::string_view values{};   // the dump of an accepted vector
    std::string_view present{};  // in the refusal's message
    std::string_view absent{};   // nowhere in the refusal's message
};

inline constexpr Outcome ok(std::string_view values) { return {std::nullopt, values}; }
inline constexpr Outcome refused(Kind kind, std::string_view present = {}, std::string_view absent = {}) {
    return {kind, {}, present, absent};
}

struct Row {
    vur::test::Words args; // after the program name
    Outcome want;
};

inline void expect_error_layout(const std::string& m) {
    EXPECT_TRUE(m.starts_with("error: ")) << m;
    // A refused value shows no usage, as clap shows none; the rest do.
    const bool value = m.starts_with("error: invalid value") || m.starts_with("error: a value is required");
    EXPECT_EQ(m.find("\n\nUsage: ") != std::string::npos, !value) << m;
    EXPECT_TRUE(m.ends_with("\n\nFor more information, try '--help'.")) << m;
}

// No word, however malformed, reaches the message raw: it stays valid UTF-8
// without control characters other than line breaks.
inline void expect_clean_text(const std::string& m) {
    EXPECT_TRUE(vur::cmdline::is_valid_utf8(m)) << printable(m);
    for (char c : m)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) {
            ADD_FAILURE() << "control character in: " << printable(m);
            break;
        }
}

inline void check(const Row& row, std::string_view program = "tool") {
    std::vector<std::string> argv{std::string(program)};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(shown(argv));
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    const Outcome& want = row.want;
    if (!want.kind) {
        ASSERT_TRUE(m.has_value()) << to_string(m.error().kind) << "\n" << m.error().message;
        EXPECT_EQ(dump(*m), want.values);
        return;
    }
    ASSERT_FALSE(m.has_value()) << "accepted as: " << dump(*m);
    const std::string& msg = m.error().message;
    EXPECT_EQ(to_string(m.error().kind), to_string(*want.kind)) << msg;
    if (!vur::cmdline::is_informational(*want.kind)) expect_error_layout(msg);
    expect_clean_text(msg);
    if (!want.present.empty()) {
        EXPECT_NE(msg.find(want.present), std::string::npos) << msg;
    }
    if (!want.absent.empty()) {
        EXPECT_EQ(msg.find(want.absent), std::string::npos) << msg;
    }
}

inline void check_all(std::span<const Row> rows) {
    for (const Row& row : rows) check(row);
}

} // namespace vur::test::tool
