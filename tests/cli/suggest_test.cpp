// Which name a mistyped or cut-short word is offered: the rule on its own,
// over a list of names; what a tree's hidden names and aliases are kept out
// of; and what vur users see, through the public parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/suggest.hpp"
#include "vur/cmdline/tree.hpp"

namespace {

using Kind = vur::cli::ParseErrorKind;
using vur::cmdline::closest;

// ---- the rule ------------------------------------------------------------------------

constexpr std::string_view names[] = {
    "send",  "setup",    "start",           "stop",        "status",  "list",      "list-working", "live",
    "patch", "register", "cleanup-session", "clear-cache", "install", "uninstall", "help",
};

struct Offer {
    const char* word;
    const char* offered; // "" when nothing is
};

constexpr Offer offers[] = {
    // A swap of neighbours, a slip, a byte too many or too few.
    {"sned", "send"},
    {"stpo", "stop"},
    {"lsit", "list"},
    {"lists", "list"},
    {"hlep", "help"},
    {"satus", "status"},
    {"unintsall", "uninstall"},
    {"registr", "register"},
    {"cleanup-sesion", "cleanup-session"},
    // Two edits only from 8 bytes; in a shorter word they leave too little of it.
    {"list-wroknig", "list-working"},
    {"unistlal", "uninstall"},
    {"isntlal", ""}, // two from "install"
    {"fetch", ""},   // two from "patch"
    {"stash", ""},   // two from "start"
    {"stahs", ""},   // two from "status"
    // The start of a name, from three bytes.
    {"cleanup", "cleanup-session"},
    {"clean", "cleanup-session"},
    {"list-w", "list-working"},
    {"regis", "register"},
    {"uni", "uninstall"},
    {"instal", "install"}, // and one edit from it
    // A start is what was being typed: it wins over a name one edit away.
    {"list-", "list-working"}, // not "list"
    {"stat", "status"},        // not "start"
    // Among starts, the name nearest to the whole word.
    {"lis", "list"}, // not "list-working"
    // Equally near: nothing, whichever comes first.
    {"sta", ""},   // starts "start" and "status"
    {"cle", ""},   // starts "cleanup-session" and "clear-cache"
    {"clea", ""},  // likewise
    {"lix", ""},   // one from "list" and from "live"
    {"stup", ""},  // one from "stop" and from "setup"
    // Too little to go on, and nothing like any name.
    {"s", ""},
    {"st", ""},
    {"li", ""},
    {"zzz", ""},
    {"xyz", ""},
    {"", ""},
    // A name is never offered for itself.
    {"help", ""},
    {"send", ""},
};

void PrintTo(const Offer& row, std::ostream* os) { *os << '"' << row.word << '"'; }

class Closest : public testing::TestWithParam<Offer> {};

TEST_P(Closest, OffersTheNameMeantOrNothing) {
    const Offer& row = GetParam();
    EXPECT_EQ(closest(row.word, names), row.offered);
    // Nor does the order of the names matter.
    std::vector<std::string_view> reversed(std::rbegin(names), std::rend(names));
    EXPECT_EQ(closest(row.word, reversed), row.offered) << "names in reverse order";
}

INSTANTIATE_TEST_SUITE_P(Suggest, Closest, testing::ValuesIn(offers),
                         [](const testing::TestParamInfo<Offer>& info) {
                             std::string name = std::to_string(info.index) + "_";
                             for (const char* c = info.param.word; *c != 0; ++c)
                                 name += (*c >= 'a' && *c <= 'z') ? *c : '_';
                             return name;
                         });

TEST(Suggest, NameGivenTwiceIsNoChoice) {
    constexpr std::string_view twice[] = {"send", "send"};
    EXPECT_EQ(closest("sned", twice), "send");
    EXPECT_EQ(closest("sned", std::span<const std::string_view>()), "");
}

// A word is compared only up to a fixed length, so a huge word costs no
// more than a short one; up to that length the rule holds.
TEST(Suggest, LongWordsUpToTheBoundOnly) {
    const std::string name(100, 'a');
    const std::string_view candidates[] = {name};
    const std::size_t bound = vur::cmdline::max_suggestion_word;
    EXPECT_EQ(closest(std::string(bound, 'a'), candidates), name);
    EXPECT_EQ(closest(std::string(bound + 1, 'a'), candidates), "");
    EXPECT_EQ(closest(std::string(std::size_t{1} << 20, 'a'), candidates), "");

    const std::string near = std::string(bound - 1, 'a') + 'b';
    const std::string_view near_names[] = {near};
    EXPECT_EQ(closest(std::string(bound, 'a'), near_names), near); // one edit
}

TEST(Suggest, EditDistanceIsCapped) {
    EXPECT_EQ(vur::cmdline::edit_distance("sned", "send", 1), 1u);
    EXPECT_EQ(vur::cmdline::edit_distance("send", "send", 1), 0u);
    EXPECT_EQ(vur::cmdline::edit_distance("abcd", "wxyz", 1), 2u);
    EXPECT_EQ(vur::cmdline::edit_distance("ab", "abcdef", 2), 3u);
    const std::string big(65, 'a');
    EXPECT_EQ(vur::cmdline::edit_distance(big, big, 2), 3u); // beyond the bound: not compared
}

// The distance is counted only near the diagonal, and given up once a row
// is beyond the cap: against the whole table, for every pair of words of
// up to five letters of three, and every cap that matters.
TEST(Suggest, EditDistanceAsTheWholeTableCountsIt) {
    const auto whole = [](std::string_view a, std::string_view b) {
        std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
        for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
        for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i)
            for (std::size_t j = 1; j <= b.size(); ++j) {
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        return d[a.size()][b.size()];
    };
    std::vector<std::string> words{""};
    for (std::size_t from = 0; from < words.size(); ++from)
        if (words[from].size() < 5)
            for (char c : {'a', 'b', 'c'}) words.push_back(words[from] + c);
    for (const std::string& a : words)
        for (const std::string& b : words)
            for (std::size_t cap = 0; cap <= 3; ++cap)
                ASSERT_EQ(vur::cmdline::edit_distance(a, b, cap), std::min(whole(a, b), cap + 1))
                    << a << " / " << b << " within " << cap;
}

// Names the word has bytes enough of are the only ones counted: the choice
// is the one counting every name would make, for every word of three to six
// letters of four against names of those letters.
TEST(Suggest, SkippingNamesChangesNoChoice) {
    const auto counted = [](std::string_view word, std::span<const std::string_view> names) {
        const std::size_t cap = word.size() < 8 ? 1 : 2;
        std::string_view best;
        std::pair<bool, std::size_t> best_rank{true, cap + 1};
        bool tied = false;
        for (std::string_view c : names) {
            if (c == word) continue;
            const std::pair<bool, std::size_t> rank{!c.starts_with(word), vur::cmdline::edit_distance(word, c, cap)};
            if (rank.first && rank.second > cap) continue;
            if (rank < best_rank) best = c, best_rank = rank, tied = false;
            else if (rank == best_rank && c != best) tied = true;
        }
        return tied ? std::string_view() : best;
    };
    const std::string_view names[] = {"abc", "abd", "bad", "dcba", "cabd", "aabb", "abcd", "badc", "ddd", "bcda"};
    std::vector<std::string> words{""};
    for (std::size_t from = 0; from < words.size(); ++from)
        if (words[from].size() < 6)
            for (char c : {'a', 'b', 'c', 'd'}) words.push_back(words[from] + c);
    for (const std::string& w : words) {
        if (w.size() < 3) continue;
        ASSERT_EQ(closest(w, names), counted(w, names)) << w;
    }
}

// The words of `line`, split at spaces, after the program's name.
std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words{"vur"};
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.emplace_back(line.substr(0, space));
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    return words;
}

// ---- hidden names and aliases, in a tree -----------------------------------------------

// tool <send|transmit (alias), xmit (hidden alias)> [--reply-to] [--secret-knob (hidden)]
//      zdebug (hidden)
void build(vur::cmdline::Tree& t) {
    auto root = t.root("tool");
    root.subcommand_required();
    auto send = root.subcommand("send");
    send.visible_alias("transmit").hidden_alias("xmit");
    send.arg("reply-to").long_name("reply-to");
    send.arg("secret-knob").long_name("secret-knob").hide();
    root.subcommand("zdebug").hide();
}

struct TreeOffer {
    const char* line; // the words after the program's name
    const char* tip;  // the tip's text, or nullptr for no tip
};

TEST(SuggestInTree, HiddenNamesAndAliasesAreNeverOffered) {
    constexpr TreeOffer rows[] = {
        {"sedn", "a similar subcommand exists: 'send'"},
        {"transmi", nullptr},
        {"tarnsmit", nullptr},
        {"xmi", nullptr},
        {"zde", nullptr},
        {"zdebgu", nullptr},
        {"hepl", "a similar subcommand exists: 'help'"},
        {"help sedn", "a similar subcommand exists: 'send'"},
        {"help zde", nullptr},
        {"send --reply", "a similar argument exists: '--reply-to'"},
        {"send --secret", nullptr},
        {"send --secret-knb", nullptr},
        {"send --hel", "a similar argument exists: '--help'"},
    };
    vur::cmdline::Tree t;
    build(t);
    for (const TreeOffer& row : rows) {
        const std::vector<std::string> words = words_of(row.line);
        auto m = vur::cmdline::match(t, std::span<const std::string>(words));
        ASSERT_FALSE(m) << row.line;
        const std::string message = vur::cmdline::format(m.error(), t, {}).message;
        if (row.tip) EXPECT_NE(message.find(std::string("tip: ") + row.tip), std::string::npos) << message;
        else EXPECT_EQ(message.find("similar"), std::string::npos) << message;
    }
}

// Every name is a candidate, however many a command has: the suggestion for
// the last of 200 subcommands, options and possible values.
TEST(SuggestInTree, EveryNameOfALargeCommandIsACandidate) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back("name" + std::to_string(1000 + i));
    std::vector<vur::cmdline::PossibleValue> values;
    for (const std::string& n : names) values.emplace_back(n);
    vur::cmdline::Tree t;
    auto root = t.root("p");
    for (const std::string& n : names) root.subcommand(n);
    auto sub = root.subcommand("opts");
    for (const std::string& n : names) sub.arg(n).long_name(n).flag();
    sub.arg("pick").long_name("pick").possible_values(values);
    const struct {
        std::vector<std::string> words;
        const char* tip;
    } rows[] = {
        {{"p", "name1199x"}, "a similar subcommand exists: 'name1199'"},
        {{"p", "opts", "--name1199x"}, "a similar argument exists: '--name1199'"},
        {{"p", "opts", "--pick", "name1199x"}, "a similar value exists: 'name1199'"},
    };
    for (const auto& row : rows) {
        auto m = vur::cmdline::match(t, std::span<const std::string>(row.words));
        ASSERT_FALSE(m) << row.words.back();
        const std::string message = vur::cmdline::format(m.error(), t, {}).message;
        EXPECT_NE(message.find(std::string("tip: ") + row.tip), std::string::npos) << message;
    }
}

// ---- what vur users see -----------------------------------------------------------------

std::string refusal_of(const std::vector<std::string>& words, Kind kind) {
    auto r = vur::cli::try_parse_args(std::span<const std::string>(words));
    if (r) {
        ADD_FAILURE() << "accepted";
        return {};
    }
    EXPECT_EQ(r.error().kind, kind) << r.error().message;
    return r.error().message;
}

struct VurOffer {
    const char* line; // the words after "vur"
    Kind kind;
    const char* tip; // the tip's text, or nullptr for no tip
};

constexpr Kind sub = Kind::UnrecognizedSubcommand;
constexpr Kind arg = Kind::UnexpectedArgument;

constexpr VurOffer vur_offers[] = {
    // Misspelled.
    {"sned", sub, "a similar subcommand exists: 'send'"},
    {"doctro", sub, "a similar subcommand exists: 'doctor'"},
    {"hlep", sub, "a similar subcommand exists: 'help'"},
    {"cleanup-sesion", sub, "a similar subcommand exists: 'cleanup-session'"},
    {"plugin-sesion-strat", sub, "a similar subcommand exists: 'plugin-session-start'"},
    {"live strat", sub, "a similar subcommand exists: 'start'"},
    {"live list-psyhces", sub, "a similar subcommand exists: 'list-psyches'"},
    {"list --ofline", arg, "a similar argument exists: '--offline'"},
    {"send x --reply-ot", arg, "a similar argument exists: '--reply-to'"},
    // Cut short.
    {"cleanup", sub, "a similar subcommand exists: 'cleanup-session'"},
    {"list-work", sub, "a similar subcommand exists: 'list-working'"},
    {"list-", sub, "a similar subcommand exists: 'list-working'"},
    {"lis", sub, "a similar subcommand exists: 'list'"},
    {"sess", sub, "a similar subcommand exists: 'session-resume'"},
    {"live pick", sub, "a similar subcommand exists: 'pick-spec'"},
    {"live sig", sub, "a similar subcommand exists: 'signoff'"}, // visible under live
    {"live cle", sub, "a similar subcommand exists: 'clear-psyche'"},
    {"live pulse", sub, "a similar subcommand exists: 'pulse-wait'"},
    {"list --off", arg, "a similar argument exists: '--offline'"},
    {"list --her", arg, "a similar argument exists: '--here'"},
    {"poll x --pulse", arg, "a similar argument exists: '--pulse-interval'"},
    {"--vers", arg, "a similar argument exists: '--version'"},
    {"live --hel", arg, "a similar argument exists: '--help'"},
    // Through `help`, as without it.
    {"help sned", sub, "a similar subcommand exists: 'send'"},
    {"help cleanup", sub, "a similar subcommand exists: 'cleanup-session'"},
    {"help live strat", sub, "a similar subcommand exists: 'start'"},
    {"help zzz", sub, nullptr},
    {"help send x", sub, nullptr}, // send has no subcommands
    // Nothing obviously meant.
    {"x", sub, nullptr},
    {"s", sub, nullptr},
    {"st", sub, nullptr},
    {"zzz", sub, nullptr},
    {"lix", sub, nullptr}, // "list" or "live"?
    {"live stash", sub, nullptr}, // two edits from "start" in five bytes
    {"list --a", arg, nullptr},
    {"list --al", arg, nullptr},
    {"--help=yes", arg, nullptr}, // not '--help' for '--help'
    // Hidden names and aliases: never offered, even in part.
    {"_psy", sub, nullptr},
    {"_psyche-wraper", sub, nullptr},
    {"_echo", sub, nullptr},
    {"hook", sub, nullptr},
    {"hook-chek", sub, nullptr},
    {"stas", sub, nullptr},
    {"version", sub, nullptr},
    {"delive", sub, nullptr},
    {"delivr", sub, nullptr},
    {"aks", sub, nullptr},
};

void PrintTo(const VurOffer& row, std::ostream* os) { *os << "vur " << row.line; }

class VurOffers : public testing::TestWithParam<VurOffer> {};

TEST_P(VurOffers, TipOrNone) {
    const VurOffer& row = GetParam();
    const std::string message = refusal_of(words_of(row.line), row.kind);
    if (row.tip) EXPECT_NE(message.find(std::string("\n  tip: ") + row.tip + "\n"), std::string::npos) << message;
    else EXPECT_EQ(message.find("similar"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Suggest, VurOffers, testing::ValuesIn(vur_offers),
                         [](const testing::TestParamInfo<VurOffer>& info) {
                             std::string name = std::to_string(info.index) + "_";
                             for (const char* c = info.param.line; *c != 0; ++c)
                                 name += (*c >= 'a' && *c <= 'z') ? *c : '_';
                             return name;
                         });

// Every cut-short or mistyped form of a hidden name or an alias, wherever
// the tree has one: the tip never names it.
TEST(VurSuggest, NoFormOfAHiddenNameOrAliasIsOffered) {
    std::pmr::monotonic_buffer_resource memory;
    const vur::cmdline::Tree t = vur::cli::make_vur_tree(&memory);
    std::size_t checked = 0;
    auto visit = [&](auto&& self, vur::cmdline::Index cmd, std::vector<std::string> path) -> void {
        auto try_forms = [&](std::string_view name) {
            std::vector<std::string> forms;
            for (std::size_t n = 1; n < name.size(); ++n) forms.emplace_back(name.substr(0, n));
            for (std::size_t i = 0; i + 1 < name.size(); ++i) {
                std::string swapped(name);
                std::swap(swapped[i], swapped[i + 1]);
                forms.push_back(swapped);
            }
            for (const std::string& form : forms) {
                std::vector<std::string> words = path;
                words.push_back(form);
                auto r = vur::cli::try_parse_args(std::span<const std::string>(words));
                if (r) continue; // the form is a name of its own
                EXPECT_EQ(r.error().message.find("exists: '" + std::string(name) + "'"), std::string::npos)
                    << r.error().message;
                ++checked;
            }
        };
        t.for_each_sub(cmd, [&](vur::cmdline::Index s, const vur::cmdline::CommandNode& node) {
            if (node.hidden) try_forms(node.name);
            t.for_each_alias(s, [&](const vur::cmdline::AliasNode& alias) { try_forms(alias.name); });
            std::vector<std::string> deeper = path;
            deeper.emplace_back(node.name);
            self(self, s, deeper);
        });
    };
    visit(visit, 0, {"vur"});
    EXPECT_GT(checked, 0u);
}

// `help NAME...` refuses an unknown name exactly as the command line
// without `help` does, and shows a nested command's help like --help.
TEST(VurSuggest, HelpSubcommandIsLikeTheRest) {
    const char* unknown[] = {"sned", "live strat", "live zzz", "cleanup"};
    for (const char* line : unknown) {
        const std::string plain = refusal_of(words_of(line), sub);
        EXPECT_EQ(refusal_of(words_of(std::string("help ") + line), sub), plain) << line;
    }
    EXPECT_EQ(refusal_of(words_of("help live start"), Kind::HelpRequested),
              refusal_of(words_of("live start --help"), Kind::HelpRequested));
    EXPECT_EQ(refusal_of(words_of("help live"), Kind::HelpRequested),
              refusal_of(words_of("live --help"), Kind::HelpRequested));
}

// A huge word or a long tail of unknown words: the first word decides, and
// the answer comes at once.
TEST(VurSuggest, HugeWordsAndVectors) {
    EXPECT_EQ(refusal_of(words_of(std::string(std::size_t{1} << 20, 'c')), sub).find("similar"), std::string::npos);
    EXPECT_EQ(refusal_of(words_of("cleanup" + std::string(std::size_t{1} << 20, 'x')), sub).find("similar"),
              std::string::npos);
    std::vector<std::string> many = words_of("cleanup");
    many.resize(100'001, "sned");
    EXPECT_NE(refusal_of(many, sub).find("'cleanup-session'"), std::string::npos);
}

} // namespace
