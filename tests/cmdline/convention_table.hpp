// The table in which the engine's convention tests are written: a row is a
// small tree, an argument vector, and what must come of it (accepted with a
// given match, refused with a kind and text, or a defect of the tree).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

#include "common_reading.hpp"

namespace convention_table {

using vur::cmdline::Flag;
using vur::cmdline::Text;
using vur::cmdline::Tree;
using Kind = vur::cmdline::ParseErrorKind;
using Build = void (*)(Tree&);

enum class Is : std::uint8_t { Accepted, Refused, Defect };
struct Outcome {
    Is is;
    Kind kind{};
};
constexpr Outcome accepted{Is::Accepted};
constexpr Outcome defect{Is::Defect};
constexpr Outcome refused(Kind kind) { return {Is::Refused, kind}; }

struct Case {
    std::string_view convention; // what a user expects
    Build tree;
    std::string_view line;       // the words, the program's name first, between single spaces
    Outcome outcome;
    // Accepted: what the match holds (see dump). Refused: a part of the
    // message, or all of it when `whole`. Defect: a part of the report.
    std::string_view text;
    std::string_view absent = {}; // nowhere in the message
    bool whole = false;
};

inline std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        const std::size_t space = line.find(' ', at);
        words.push_back(line.substr(at, space - at));
        if (space == std::string_view::npos) return words;
        at = space + 1;
    }
}

// What a match holds, command by command: "id" for a flag given, "id=value"
// or "id=[a,b]" for values, "[name]" for a subcommand and "[name external]"
// for an external one, followed by its words.
inline std::string dump(vur::cmdline::Matches& m) {
    const Tree& t = m.tree();
    std::string out;
    auto put = [&](std::string_view token) {
        if (!out.empty()) out += ' ';
        out += token;
    };
    vur::cmdline::ArgMatches level = m.root();
    vur::cmdline::Index command = 0;
    for (;;) {
        t.for_each_arg(command, [&](vur::cmdline::Index, const vur::cmdline::ArgNode& a) {
            if (a.kind->flag) {
                if (level.remove_one<Flag>(a.id).value_or(false)) put(a.id);
                return;
            }
            const auto values = level.remove_many<Text>(a.id);
            if (!values) return;
            std::string token(a.id);
            token += '=';
            if (values.size() > 1) token += '[';
            for (std::string_view v : values) token += std::string(v) + ',';
            if (!token.ends_with('=')) token.pop_back();
            if (values.size() > 1) token += ']';
            put(token);
        });
        auto sub = level.remove_subcommand();
        if (!sub) return out;
        if (sub->matches.has_external_values()) {
            put("[" + std::string(sub->name) + " external]");
            const auto words = sub->matches.remove_external_values();
            for (std::string_view w : words) put(w);
            return out;
        }
        command = t.find_subcommand(command, sub->name);
        put("[" + std::string(sub->name) + "]");
        level = sub->matches;
    }
}

inline void check(const Case& c) {
    SCOPED_TRACE(std::string(c.convention) + ": " + std::string(c.line));
    Tree t;
    c.tree(t);
    const std::vector<std::string_view> words = words_of(c.line);
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    // What the common path takes, it reads as the full match does.
    if (const auto both = common_reading::read_both(t, vur::cmdline::Words(std::span<const std::string_view>(words)))) {
        EXPECT_EQ(both->full.value_or("(refused)"), both->common) << "the common path's reading";
        EXPECT_EQ(both->full_whence.value_or("(refused)"), both->common_whence) << "the common path's match";
    }
    if (c.outcome.is == Is::Accepted) {
        ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
        EXPECT_EQ(dump(*m), c.text);
        return;
    }
    ASSERT_FALSE(m.has_value()) << "accepted as: " << dump(*m);
    const vur::cmdline::ParseError e = vur::cmdline::format(m.error(), t);
    EXPECT_EQ(to_string(e.kind), to_string(c.outcome.kind)) << e.message;
    if (c.whole) {
        EXPECT_EQ(e.message, c.text);
    } else {
        EXPECT_NE(e.message.find(c.text), std::string::npos) << e.message;
    }
    if (!c.absent.empty()) {
        EXPECT_EQ(e.message.find(c.absent), std::string::npos) << e.message;
    }
}

// Every row of `cases` that is not a defect, checked as a user expects it.
inline void check_rows(std::span<const Case> cases) {
    for (const Case& c : cases)
        if (c.outcome.is != Is::Defect) check(c);
}

// Every defect row: matching its tree stops the program with its report.
inline void check_defects(std::span<const Case> cases) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        if (c.outcome.is != Is::Defect) continue;
        SCOPED_TRACE(c.convention);
        Tree t;
        c.tree(t);
        const std::vector<std::string_view> words = words_of(c.line);
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words))),
                     std::string(c.text));
    }
}

} // namespace convention_table
