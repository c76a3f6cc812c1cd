// libFuzzer target: the input draws a command tree built at run time, with
// every setting the builder has and hostile ids and texts, then an
// environment and the words to match against it. A tree the check finds
// defective (find_defect) is skipped: the check must refuse it, so that a
// tree it passes never stops the program later. On a tree that passes,
// matching, reading back every argument of the matched path, formatting a
// refusal, help, usage, version, the completion scripts and the manual page
// must neither stop nor show a raw control character or invalid UTF-8.
//
// Input layout: a stream of choices read front to back, each a byte (past
// the end, 0):
//   texts       bit 0: the tree's texts hostile, or only ones that show as
//               they are.
//   operations  each a byte and its operands: add a subcommand, an argument
//               or a group; choose the command, argument or group that the
//               next setters change; one setter of that argument, group or
//               command (fuzz/corpus/tree holds examples). A byte of 0xF0
//               or above, or the end of the input, ends the tree.
//   style       bit 7 colour, bit 6 wrap at twice bits 0..5 columns.
//   environment a count, then each entry: a variable the tree reads with a
//               value, or any text.
//   words       a count, then element 0 and each word: a name or value the
//               tree knows, one with "=" and a value, two values joined by
//               a delimiter, a cluster of short names, a prefix of a long
//               name, or any text.
// Texts are drawn from a list of hostile ones (controls, bidirectional
// overrides, invalid UTF-8, '=', empty, very long) or taken from the input.
//
// A broken invariant is named on standard error with the text at fault, and
// stops the run with __builtin_trap, which libFuzzer reports as a crash and
// keeps the input.
#include <algorithm>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/fast.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"
#include "invariants.hpp"

namespace {

namespace cl = vur::cmdline;
using cl::Action;
using cl::Index;
using cl::PossibleValue;

// A broken invariant: says which, and shows the text at fault with every
// byte outside printable ASCII as \xNN, then stops.
void require(bool ok, std::string_view what = {}, std::string_view text = {}) {
    if (ok) return;
    std::string shown;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            shown += c;
        } else if (b == '\n') {
            shown += "\\n\n";
        } else {
            constexpr char hex[] = "0123456789abcdef";
            shown += "\\x";
            shown += hex[b >> 4];
            shown += hex[b & 15];
        }
    }
    std::fprintf(stderr, "\ntree_fuzzer: %.*s\n%s\n", static_cast<int>(what.size()), what.data(), shown.c_str());
    __builtin_trap();
}

// ---- bounds: what keeps one run short and linear -------------------------------

constexpr std::size_t max_operations = 160;
constexpr std::size_t max_commands = 8; // the program's own, the generated help ones aside
constexpr std::size_t max_depth = 4;
constexpr std::size_t max_args = 28;
constexpr std::size_t max_groups = 6;
constexpr std::size_t max_list = 4;
constexpr std::size_t max_raw_text = 48;
constexpr std::size_t max_env = 6;
constexpr std::size_t max_words = 16;

// ---- the input ----------------------------------------------------------------------

class Source {
public:
    explicit Source(std::span<const std::uint8_t> data) noexcept : data_(data) {}
    bool empty() const noexcept { return at_ >= data_.size(); }
    std::uint8_t byte() noexcept { return at_ < data_.size() ? data_[at_++] : 0; }
    bool bit() noexcept { return (byte() & 1) != 0; }
    // A number below `n` (n at most 256), 0 when n is 0.
    std::size_t below(std::size_t n) noexcept { return n == 0 ? 0 : byte() % n; }
    std::string_view bytes(std::size_t n) noexcept {
        n = std::min(n, data_.size() - std::min(at_, data_.size()));
        const std::string_view s(reinterpret_cast<const char*>(data_.data()) + at_, n);
        at_ += n;
        return s;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

// Texts that break a layout or a terminal, and plain ones to be names.
constexpr std::string_view hostile[] = {
    "", "a", "b", "c", "x", "go", "name", "fast", "slow", "value", "FILE", "Options", "a b", "a=b", "=", "=x",
    "-", "--", "-x", "--x", " ", "\t", "tab\there", "line\nbreak", "two\n\nparas", "cr\rret", "\x1b[31mred\x1b[0m",
    "\x1b]0;title\x07", "\x07", "\x08", "\x7f", std::string_view("nul\0in", 6), "\xc2\x85", "\xc2\x9b" "31m", "\xe2\x80\xae" "olleh",
    "\xe2\x80\xaa", "\xe2\x81\xa6" "x" "\xe2\x81\xa9", "\xe2\x80\x8b", "\xe2\x80\xa8", "\xef\xbb\xbf", "\xff", "\xc3\x28",
    "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80",
    "\\", "\\u{1b}", "'", "\"", "$(id)", "`id`", "${x}", ".TH x", "'\\\" x", "\\fB", ":", ";", ",", "%s%n", "[x]",
    "<x>", "{a,b}", "*", "1", "0", "-1", "7", "255", "300", "18446744073709551616", "yes", "off",
};

// A caller's enum as a kind, which brings its names as possible values.
enum class Speed : std::uint8_t { Fast, Slow, Warp };
constexpr std::string_view slow_aliases[] = {"s", "lazy"};
constexpr PossibleValue speed_names[] = {PossibleValue("fast").help("Quick"), PossibleValue("slow").alias_list(slow_aliases),
                                         PossibleValue("warp").hide()};
constexpr Speed speed_values[] = {Speed::Fast, Speed::Slow, Speed::Warp};
using SpeedKind = cl::Enum<speed_names, speed_values>;
using Small = cl::Bounded<std::int32_t, -3, 7>;

// The texts the tree is given, owned here while it is built, then
// overwritten and released: the tree must have copied every one of them.
// Deques, so that a text or list stays where it is as others are added.
struct Owned {
    std::deque<std::string> texts;
    std::deque<std::vector<std::string_view>> lists;
    std::deque<std::vector<PossibleValue>> values;
    std::deque<std::vector<cl::DefaultIf>> defaults;
    std::deque<std::vector<std::pair<std::string_view, std::string_view>>> pairs;
    std::deque<std::vector<char32_t>> letters;

    std::string_view keep(std::string_view s) { return texts.emplace_back(s); }

    void overwrite() {
        static constexpr std::string_view gone = "\x01gone";
        for (std::string& t : texts) std::ranges::fill(t, '#');
        for (auto& l : lists) std::ranges::fill(l, gone);
        for (auto& l : values) std::ranges::fill(l, PossibleValue(gone).help(gone));
        for (auto& l : defaults) std::ranges::fill(l, cl::DefaultIf::equals(gone, gone, gone));
        for (auto& l : pairs) std::ranges::fill(l, std::pair(gone, gone));
        for (auto& l : letters) std::ranges::fill(l, '#');
    }
    void release() {
        texts.clear();
        lists.clear();
        values.clear();
        defaults.clear();
        pairs.clear();
        letters.clear();
        texts.shrink_to_fit();
        lists.shrink_to_fit();
        values.shrink_to_fit();
        defaults.shrink_to_fit();
        pairs.shrink_to_fit();
        letters.shrink_to_fit();
    }
};

// Bidirectional embeddings, overrides and isolates: U+202A..U+202E, U+2066..U+2069.
bool has_bidi_controls(std::string_view s) {
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        if (s[i] != '\xe2') continue;
        const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
        if ((b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9)) return true;
    }
    return false;
}

bool plain_safe(std::string_view s) {
    return vur::invariants::valid_utf8(s) && !vur::invariants::has_terminal_controls(s) && !has_bidi_controls(s);
}

// Text as a terminal shows it: the SGR sequences a coloured style adds are
// the only escapes, and apart from them nothing acts on a terminal.
bool shows_safely(std::string_view s, bool color) {
    if (!color) return plain_safe(s);
    std::string bare;
    return vur::invariants::without_colour(s, bare) && plain_safe(bare);
}

// A text: mostly one of the list, else bytes of the input, or a long one.
// Unless `hostile`, one that shows safely: its other bytes become '?'.
std::string_view draw_text(Source& in, Owned& own, bool hostile_texts) {
    const std::uint8_t b = in.byte();
    std::string t;
    if (b < 0xC0) {
        t = hostile[b % std::size(hostile)];
    } else if (b < 0xF8) {
        t = in.bytes(b % max_raw_text);
    } else {
        const std::string_view unit = hostile[in.below(std::size(hostile))];
        const std::size_t n = 200 + (b & 7) * 60;
        while (t.size() < n) t += unit.empty() ? std::string_view("w ") : unit;
    }
    if (!hostile_texts && !plain_safe(t))
        for (char& c : t)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return own.keep(t);
}

// Characters past ASCII too: letters of two, three and four bytes, and
// some that the check refuses (a combining mark, a no-break space, a
// surrogate, a value past Unicode).
constexpr char32_t short_letters[] = {'a', 'b', 'c', 'd', 'e', 'f', 'x', 'y', 'z', 'n', 'q', 'v', 'S', 'T', 'h', 'V',
                                      'H', '1', '-', '=', ' ', '\x7f', '\x01', U'\u00e9', U'\u00df', U'\u4e2d',
                                      U'\U0001F600', U'\u0301', U'\u00a0', 0xD800, 0x110000};
char32_t draw_letter(Source& in) {
    const std::uint8_t b = in.byte();
    if (b >= 0xF0) return in.byte(); // any code point below 256
    return short_letters[b % std::size(short_letters)];
}

constexpr char delimiters[] = {',', ':', ';', ' ', '=', '-', 'a', '\t', '\xff'};
constexpr std::int64_t bounds[] = {INT64_MIN, -300, -5, -1, 0, 1, 3, 7, 9, 255, 4294967295, INT64_MAX};
constexpr std::uint16_t counts[] = {0, 1, 1, 2, 3, cl::open_count};

// ---- drawing the tree ---------------------------------------------------------------

struct CommandAt {
    cl::CommandRef ref;
    std::size_t depth;
    std::vector<std::string_view> ids; // of its arguments and groups, as drawn
};

class Draw {
public:
    Draw(cl::Tree& tree, Source& in, Owned& own, bool hostile_texts)
        : tree_(tree), in_(in), own_(own), hostile_(hostile_texts) {}

    void run() {
        auto root = tree_.root(cl::Command(id_text("prog")).about(text()));
        commands_.push_back({root, 0, {}});
        for (std::size_t op = 0; op < max_operations && !in_.empty(); ++op) {
            const std::uint8_t b = in_.byte();
            if (b >= 0xF0) return;
            switch (b % 8) {
            case 0: add_subcommand(); break;
            case 1: add_arg(); break;
            case 2: add_group(); break;
            case 3: current_ = in_.below(commands_.size()); break;
            case 4:
            case 5: set_arg(); break;
            case 6: set_group(); break;
            case 7: set_command(); break;
            }
        }
    }

private:
    std::string_view text() { return draw_text(in_, own_, hostile_); }
    // A help template: placeholders, stray braces and texts, in any order.
    std::string_view help_template() {
        static constexpr std::string_view parts[] = {
            "{name}", "{bin}", "{version}", "{author}", "{author-with-newline}", "{author-section}", "{about}",
            "{about-with-newline}", "{about-section}", "{usage-heading}", "{usage}", "{all-args}", "{options}",
            "{positionals}", "{subcommands}", "{tab}", "{before-help}", "{after-help}", "{", "}", "{x", "\n"};
        std::string layout;
        for (std::size_t n = in_.below(12); n > 0; --n) {
            const std::size_t pick = in_.below(std::size(parts) + 1);
            layout += pick < std::size(parts) ? parts[pick] : text();
        }
        return own_.keep(layout);
    }
    // A fresh id or name most of the time (`stem` and a number), else any text.
    std::string_view id_text(std::string_view stem) {
        const std::uint8_t b = in_.byte();
        if (b < 0xD0) return own_.keep(std::string(stem) + std::to_string(serial_++ % 64));
        return text();
    }
    // An id of the current command most of the time, else any text.
    std::string_view some_id() {
        const auto& ids = commands_[current_].ids;
        const std::uint8_t b = in_.byte();
        if (b < 0xE0 && !ids.empty()) return ids[b % ids.size()];
        return text();
    }
    std::span<const std::string_view> id_list() {
        auto& l = own_.lists.emplace_back();
        for (std::size_t n = 1 + in_.below(max_list); n > 0; --n) l.push_back(some_id());
        return l;
    }
    std::span<const std::string_view> text_list() {
        auto& l = own_.lists.emplace_back();
        for (std::size_t n = in_.below(max_list + 1); n > 0; --n) l.push_back(text());
        return l;
    }
    std::span<const std::pair<std::string_view, std::string_view>> pair_list(bool value_first) {
        auto& l = own_.pairs.emplace_back();
        for (std::size_t n = 1 + in_.below(max_list); n > 0; --n) {
            const std::string_view id = some_id(), value = text();
            l.push_back(value_first ? std::pair(value, id) : std::pair(id, value));
        }
        return l;
    }
    std::span<const char32_t> letter_list() {
        auto& l = own_.letters.emplace_back();
        for (std::size_t n = 1 + in_.below(max_list); n > 0; --n) l.push_back(draw_letter(in_));
        return l;
    }
    std::span<const PossibleValue> possible_list() {
        auto& l = own_.values.emplace_back();
        for (std::size_t n = 1 + in_.below(max_list); n > 0; --n) {
            PossibleValue v(text());
            const std::uint8_t how = in_.byte();
            if (how & 1) v = v.help(text());
            if (how & 2) v = v.alias_list(text_list());
            if (how & 4) v = v.hide();
            l.push_back(v);
        }
        return l;
    }
    std::span<const cl::DefaultIf> default_list() {
        auto& l = own_.defaults.emplace_back();
        for (std::size_t n = 1 + in_.below(max_list); n > 0; --n) {
            const std::string_view id = some_id();
            switch (in_.below(5)) {
            case 0: l.push_back(cl::DefaultIf::equals(id, text(), text())); break;
            case 1: l.push_back(cl::DefaultIf::present(id, text())); break;
            case 2: l.push_back(cl::DefaultIf::none_if(id, text())); break;
            case 3: {
                const std::string_view value = text();
                l.push_back(cl::DefaultIf::equals(id, value, text_list()));
                break;
            }
            default: l.push_back(cl::DefaultIf::present(id, text_list())); break;
            }
        }
        return l;
    }
    std::int64_t bound() { return bounds[in_.below(std::size(bounds))]; }
    std::uint16_t count() { return counts[in_.below(std::size(counts))]; }

    CommandAt& cmd() { return commands_[current_]; }

    void add_subcommand() {
        const std::size_t parent = in_.below(commands_.size());
        if (commands_.size() >= max_commands || commands_[parent].depth + 1 >= max_depth) return;
        cl::Command c(id_text("sub"));
        const std::uint8_t how = in_.byte();
        if (how & 1) c.about(text());
        if (how & 2) c.short_flag(draw_letter(in_));
        if (how & 4) c.long_flag(id_text("flag"));
        if (how & 8) c.hide();
        if (how & 16) c.version(text());
        auto ref = commands_[parent].ref.subcommand(c);
        commands_.push_back({ref, commands_[parent].depth + 1, {}});
        current_ = commands_.size() - 1;
    }

    void add_arg() {
        if (args_.size() >= max_args) return;
        const std::string_view id = id_text("arg");
        cl::Arg a(id);
        const std::uint8_t how = in_.byte();
        if (how & 1) a.long_name(id_text("long"));
        if (how & 2) a.short_name(draw_letter(in_));
        if (how & 4) a.help(text());
        if (how & 8) a.flag();
        if (how & 16) a.value_name(text());
        args_.push_back({cmd().ref.arg(a), current_});
        cmd().ids.push_back(id);
        current_arg_ = args_.size() - 1;
    }

    void add_group() {
        if (groups_.size() >= max_groups) return;
        const std::string_view id = id_text("group");
        cl::Group g(id);
        if (in_.bit()) g.members(id_list());
        groups_.push_back({cmd().ref.group(g), current_});
        cmd().ids.push_back(id);
        current_group_ = groups_.size() - 1;
    }

    void set_arg() {
        if (args_.empty()) return;
        const std::uint8_t pick = in_.byte();
        if (pick & 0x80) current_arg_ = in_.below(args_.size());
        // The argument's command is the current one: its relations name its ids.
        current_ = args_[current_arg_].command;
        cl::ArgRef& a = args_[current_arg_].ref;
        switch (in_.below(69)) {
        case 0: a.long_name(text()); break;
        case 1: a.short_name(draw_letter(in_)); break;
        case 2: a.value_name(text()); break;
        case 3: a.help(text()); break;
        case 4: a.long_help(text()); break;
        case 5: a.required(in_.bit()); break;
        case 6:
            switch (in_.below(10)) {
            case 0: a.kind<cl::Text>(); break;
            case 1: a.kind<cl::Path>(); break;
            case 2: a.kind<cl::U32>(); break;
            case 3: a.kind<cl::U64>(); break;
            case 4: a.kind<cl::I64>(); break;
            case 5: a.kind<cl::Boolish>(); break;
            case 6: a.kind<SpeedKind>(); break;
            case 7: a.kind<Small>(); break;
            case 8: a.kind<cl::Counter>(); break;
            default: a.flag(); break;
            }
            break;
        case 7: {
            constexpr Action actions[] = {Action::Set,      Action::Append, Action::SetTrue,  Action::SetFalse, Action::Count,
                                          Action::Help,     Action::Version, Action::HelpShort, Action::HelpLong};
            a.action(actions[in_.below(std::size(actions))]);
            break;
        }
        case 8: a.default_value(text()); break;
        case 9: a.conflicts_with_all(id_list()); break;
        case 10: a.one_or_more(in_.bit()); break;
        case 11: a.trailing(in_.bit()); break;
        case 12: a.hide(in_.bit()); break;
        case 13: a.exclusive(in_.bit()); break;
        case 14: a.global(in_.bit()); break;
        case 15: a.num_args(count()); break;
        case 16: {
            const std::uint16_t lo = count();
            a.num_args(lo, count());
            break;
        }
        case 17: a.value_names(text_list()); break;
        case 18: a.possible_values(possible_list()); break;
        case 19: a.overrides_with(some_id()); break;
        case 20: a.overrides_with_all(id_list()); break;
        case 21: {
            const std::int64_t lo = bound();
            a.range(lo, bound());
            break;
        }
        case 22: a.range_from(bound()); break;
        case 23: a.range_to(bound()); break;
        case 24: a.value_delimiter(delimiters[in_.below(std::size(delimiters))]); break;
        case 25: a.value_terminator(text()); break;
        case 26: a.default_missing_value(text()); break;
        case 27: a.require_equals(in_.bit()); break;
        case 28: a.allow_hyphen_values(in_.bit()); break;
        case 29: a.env(in_.bit() ? id_text("VAR_") : text()); break;
        case 30: a.hide_env_values(in_.bit()); break;
        case 31: a.hide_env(in_.bit()); break;
        case 32: a.hide_possible_values(in_.bit()); break;
        case 33: a.ignore_case(in_.bit()); break;
        case 34: a.default_value_ifs(default_list()); break;
        case 35: a.help_heading(text()); break;
        case 36: a.display_order(static_cast<std::int32_t>(in_.byte()) - 8); break;
        case 37: a.next_line_help(in_.bit()); break;
        case 38: a.hide_short_help(in_.bit()); break;
        case 39: a.hide_long_help(in_.bit()); break;
        case 40: a.requires_arg(some_id()); break;
        case 41: a.requires_all(id_list()); break;
        case 42: a.conflicts_with(some_id()); break;
        case 43: a.alias(id_text("alias")); break;
        case 44: a.visible_alias(id_text("alias")); break;
        case 45: a.aliases(text_list(), in_.bit()); break;
        case 46: a.visible_aliases(text_list()); break;
        case 47: a.short_alias(draw_letter(in_)); break;
        case 48: a.visible_short_alias(draw_letter(in_)); break;
        case 49: a.short_aliases(letter_list(), in_.bit()); break;
        case 50: a.visible_short_aliases(letter_list()); break;
        case 51: a.group(some_id()); break;
        case 52: a.groups(id_list()); break;
        case 53: {
            const std::string_view value = text();
            a.requires_if(value, some_id());
            break;
        }
        case 54: a.requires_ifs(pair_list(true)); break;
        case 55: {
            const std::string_view id = some_id();
            a.required_if_eq(id, text());
            break;
        }
        case 56: a.required_if_eq_any(pair_list(false)); break;
        case 57: a.required_if_eq_all(pair_list(false)); break;
        case 58: a.required_unless_present(some_id()); break;
        case 59: a.required_unless_present_any(id_list()); break;
        case 60: a.required_unless_present_all(id_list()); break;
        case 61: a.kind(cl::kind_of<cl::Text>).action(Action::Append); break;
        case 62: a.num_args(0, 1).default_missing_value(text()); break;
        case 64: a.hide_default_value(in_.bit()); break;
        case 65: a.default_values(text_list()); break;
        case 66: a.num_args(0, count()).default_missing_values(text_list()); break;
        case 67: a.index(static_cast<std::uint16_t>(in_.below(4))); break;
        case 68: a.default_values_ifs(default_list()); break;
        default: a.allow_hyphen_values().num_args(1, cl::open_count).value_terminator(text()); break;
        }
    }

    void set_group() {
        if (groups_.empty()) return;
        if (in_.byte() & 0x80) current_group_ = in_.below(groups_.size());
        current_ = groups_[current_group_].command;
        cl::GroupRef& g = groups_[current_group_].ref;
        switch (in_.below(6)) {
        case 0: g.multiple(in_.bit()); break;
        case 1: g.required(in_.bit()); break;
        case 2: g.members(id_list()); break;
        case 3: g.requires_arg(some_id()); break;
        case 4: g.requires_all(id_list()); break;
        default: g.conflicts_with(some_id()); break;
        }
    }

    void set_command() {
        cl::CommandRef& c = cmd().ref;
        switch (in_.below(49)) {
        case 0: c.about(text()); break;
        case 1: c.version(text()); break;
        case 2: c.long_version(text()); break;
        case 3: c.hide(in_.bit()); break;
        case 4: c.subcommand_required(in_.bit()); break;
        case 5: c.arg_required_else_help(in_.bit()); break;
        case 6: c.disable_help_flag(in_.bit()); break;
        case 7: c.disable_version_flag(in_.bit()); break;
        case 8: c.disable_help_subcommand(in_.bit()); break;
        case 9: c.args_override_self(in_.bit()); break;
        case 10:
            c.allow_external_subcommands(in_.bit());
            if (in_.bit()) c.external_subcommand_kind<cl::Text>();
            break;
        case 11: c.long_about(text()); break;
        case 12: c.before_help(text()); break;
        case 13: c.before_long_help(text()); break;
        case 14: c.after_help(text()); break;
        case 15: c.after_long_help(text()); break;
        case 16: c.next_help_heading(text()); break;
        case 17: c.display_order(static_cast<std::int32_t>(in_.byte()) - 8); break;
        case 18: c.next_line_help(in_.bit()); break;
        case 19: c.propagate_version(in_.bit()); break;
        case 20: c.infer_subcommands(in_.bit()); break;
        case 21: c.infer_long_args(in_.bit()); break;
        case 22: c.short_flag(draw_letter(in_)); break;
        case 23: c.long_flag(text()); break;
        case 24: c.multicall(in_.bit()); break;
        case 25: c.subcommand_help_heading(text()); break;
        case 26: c.subcommand_value_name(text()); break;
        case 27: c.next_display_order(static_cast<std::int32_t>(in_.byte()) - 8); break;
        case 28: c.next_display_order_none(); break;
        case 29: c.args_conflicts_with_subcommands(in_.bit()); break;
        case 30: c.subcommand_negates_reqs(in_.bit()); break;
        case 31: c.subcommand_precedence_over_arg(in_.bit()); break;
        case 32: c.alias(id_text("als")); break;
        case 33: c.visible_alias(id_text("als")); break;
        case 34: c.hidden_alias(text()); break;
        case 35: c.aliases(text_list()); break;
        case 36: c.visible_aliases(text_list()); break;
        case 37: c.version(id_text("1.")).propagate_version(); break;
        case 38: c.about(text()).long_about(text()).after_help(text()); break;
        case 40: c.override_usage(text()); break;
        case 41: c.override_help(text()); break;
        case 43: c.help_template(help_template()); break;
        case 44: c.author(text()); break;
        case 45: c.display_name(text()); break;
        case 46: c.bin_name(text()); break;
        case 47: c.flatten_help(in_.bit()); break;
        case 48: c.help_expected(in_.bit()); break;
        case 42: {
            // One of the command's own arguments, or its generated help or
            // version, changed in place from now on; mut_arg stops on an id
            // the command does not declare, so only a declared one is asked for.
            const std::uint8_t b = in_.byte();
            const auto& ids = cmd().ids;
            const std::string_view id = b % 4 == 0 || ids.empty() ? std::string_view("help")
                                        : b % 4 == 1            ? std::string_view("version")
                                                                : ids[in_.below(ids.size())];
            if (args_.size() >= max_args || tree_.find_own_arg(c.index(), id) == cl::none) break;
            args_.push_back({c.mut_arg(id), current_});
            current_arg_ = args_.size() - 1;
            break;
        }
        default: c.subcommand_required().arg_required_else_help(); break;
        }
    }

    cl::Tree& tree_;
    Source& in_;
    Owned& own_;
    bool hostile_;
    std::vector<CommandAt> commands_;
    // Each with the index in commands_ of the command that declares it.
    template <class Ref> struct Declared {
        Ref ref;
        std::size_t command;
    };
    std::vector<Declared<cl::ArgRef>> args_;
    std::vector<Declared<cl::GroupRef>> groups_;
    std::size_t current_ = 0, current_arg_ = 0, current_group_ = 0;
    unsigned serial_ = 0;
};

// Every text the tree holds, in one string: what the tree says, whatever
// became of the texts it was built from.
std::string fingerprint(const cl::Tree& t) {
    std::string out;
    const auto put = [&](std::string_view s) {
        out += std::to_string(s.size());
        out += ':';
        out += s;
    };
    const auto put_all = [&](std::span<const std::string_view> l) {
        out += '[';
        for (std::string_view s : l) put(s);
        out += ']';
    };
    const cl::TreeSize n = t.size();
    for (Index i = 0; i < n.commands; ++i) {
        const cl::CommandNode& c = t.command(i);
        const cl::CommandSettings& o = t.settings(c);
        for (std::string_view s : {c.name, c.about, c.version, o.long_about, o.before_help, o.before_long_help,
                                   o.after_help, o.after_long_help, o.next_heading, o.long_version, o.long_flag,
                                   o.subcommand_heading, o.subcommand_value_name, o.override_usage, o.override_help,
                                   o.help_template, o.author, o.display_name, o.bin_name})
            put(s);
    }
    for (Index i = 0; i < n.args; ++i) {
        const cl::ArgNode& a = t.arg(i);
        const cl::ValueSettings& vs = t.values(a);
        const cl::HelpLayout& l = t.layout(a);
        for (std::string_view s : {a.id, a.long_name, a.help, a.default_value, vs.override_id, vs.terminator,
                                   vs.default_missing, vs.env, l.value_name, l.long_help, l.help_heading})
            put(s);
        put_all(a.conflicts);
        put_all(vs.value_names);
        put_all(vs.overrides);
        put_all(vs.default_values);
        put_all(vs.default_missing_values);
        for (const PossibleValue& v : vs.possible) {
            put(v.name);
            put(v.help_text);
            put_all(v.aliases);
        }
        for (const cl::DefaultIf& d : vs.defaults_if) {
            put(d.arg);
            put(d.value);
            put(d.default_value);
            put_all(d.default_values);
        }
    }
    for (Index i = 0; i < n.groups; ++i) {
        put(t.group(i).id);
        put_all(t.group(i).members);
    }
    for (Index i = 0; i < n.aliases; ++i) put(t.alias(i).name);
    for (Index i = 0; i < n.relations; ++i) {
        put(t.relation(i).id);
        put(t.relation(i).value);
    }
    return out;
}

// ---- checks of what is shown ----------------------------------------------------------

void check_refusal(const cl::Refusal& r, const cl::Tree& t, const cl::Style& style) {
    for (const cl::Style s : {cl::Style{style.width, false}, cl::Style{style.width, true}}) {
        const cl::ParseError e = cl::format(r, t, s);
        require(e.kind == r.kind(), "a refusal formatted as another kind");
        // Help laid out by a template may place nothing that is there.
        const bool templated = (r.reason == cl::Reason::HelpRequested || r.reason == cl::Reason::HelpOnEmpty) &&
                               !t.settings(t.command(r.command)).help_template.empty();
        require(!e.message.empty() || templated, "an empty refusal");
        require(shows_safely(e.message, s.color), "a refusal shows a control character", e.message);
        const cl::ParseError kind_only = cl::format(r, t, s, {.error_context = false});
        require(kind_only.kind == r.kind(), "a refusal by its kind formatted as another kind");
        require(!kind_only.message.empty() || templated, "an empty refusal by its kind");
    }
}

// ---- reading a match back -------------------------------------------------------------

bool env_set(std::span<const std::string_view> env, std::string_view name) {
    return std::ranges::any_of(env, [&](std::string_view e) {
        return e.size() > name.size() && e.starts_with(name) && e[name.size()] == '=';
    });
}

struct Reader {
    const cl::Tree& t;
    std::span<const std::string_view> env;
    const cl::Style& style;
    std::string_view stray; // a word the user typed, refused as a subcommand

    void check_source(cl::ArgMatches& m, const cl::ArgNode& a, std::optional<cl::ValueSource> source) const {
        require(m.given(a.id) == (source == cl::ValueSource::CommandLine), "given, and a source other than the command line", a.id);
        if (source == cl::ValueSource::Environment)
            require(t.values(a).has_env && env_set(env, t.values(a).env), "from a variable not set", a.id);
    }

    // clap's indices: one a value, rising; a flag holds one.
    void check_indices(cl::ArgMatches& m, const cl::ArgNode& a, std::size_t values) const {
        const std::vector<std::size_t> at = m.indices_of(a.id);
        require(std::ranges::adjacent_find(at, std::greater_equal<>()) == at.end(), "indices not rising", a.id);
        require(m.index_of(a.id) == (at.empty() ? std::nullopt : std::optional<std::size_t>(at.front())),
                "index_of not the first of indices_of", a.id);
        if (m.value_source(a.id) == cl::ValueSource::CommandLine) require(at.size() == values, "an index missing", a.id);
    }

    template <class K> void flag(cl::ArgMatches& m, const cl::ArgNode& a) const {
        const auto source = m.value_source(a.id);
        require(source.has_value(), "a flag without a source", a.id);
        check_source(m, a, source);
        check_indices(m, a, 1);
        const auto value = m.template remove_one<K>(a.id);
        require(value.has_value(), "a flag without a value", a.id);
        if constexpr (std::is_same_v<K, cl::Counter>) {
            if (source == cl::ValueSource::CommandLine) require(*value >= 1, "a count given and 0", a.id);
        }
        require(!m.template remove_one<K>(a.id).has_value(), "a flag read twice", a.id);
    }

    template <class K> void values(cl::ArgMatches& m, const cl::ArgNode& a) const {
        const cl::ValueSettings& vs = t.values(a);
        const auto source = m.value_source(a.id);
        check_source(m, a, source);
        const auto list = m.template remove_many<K>(a.id);
        require(source.has_value() || list.empty(), "values without a source", a.id);
        check_indices(m, a, list.size());
        for (const auto v : list) {
            using T = typename K::type;
            if constexpr (std::is_same_v<T, std::string_view>) {
                if (!vs.possible.empty()) {
                    require(std::ranges::any_of(vs.possible, [&](const PossibleValue& p) { return p.accepts(v, vs.ignore_case); }),
                            "a value none of the possible ones", v);
                }
                if constexpr (std::is_same_v<K, cl::Text>) require(vur::invariants::valid_utf8(v), "a text value not UTF-8", v);
                if constexpr (std::is_same_v<K, cl::Path>) require(!v.empty(), "an empty path", a.id);
            } else if constexpr (std::is_same_v<K, SpeedKind>) {
                require(std::ranges::find(speed_values, v) != std::end(speed_values), "an enum value none of its values", a.id);
            } else if constexpr (std::is_same_v<K, Small>) {
                require(v >= -3 && v <= 7, "a bounded value beyond its bounds", a.id);
            } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
                if (vs.ranged) require(vs.in_range(*a.kind, static_cast<std::uint64_t>(v)), "a value outside the range", a.id);
            }
        }
        require(m.template remove_many<K>(a.id).empty() && !m.template remove_one<K>(a.id).has_value(), "values read twice", a.id);
        if (!source) check_refusal(m.no_value(a.id), t, style);
    }

    void arg(cl::ArgMatches& m, const cl::ArgNode& a) const {
        if (a.informational()) return; // answered, never stored
        const cl::KindInfo* k = a.kind;
        if (k == &cl::kind_of<cl::Counter>) flag<cl::Counter>(m, a);
        else if (k == &cl::kind_of<cl::Flag>) flag<cl::Flag>(m, a);
        else if (k == &cl::kind_of<cl::Boolish>) values<cl::Boolish>(m, a);
        else if (k == &cl::kind_of<cl::U32>) values<cl::U32>(m, a);
        else if (k == &cl::kind_of<cl::U64>) values<cl::U64>(m, a);
        else if (k == &cl::kind_of<cl::I64>) values<cl::I64>(m, a);
        else if (k == &cl::kind_of<SpeedKind>) values<SpeedKind>(m, a);
        else if (k == &cl::kind_of<Small>) values<Small>(m, a);
        else if (k == &cl::kind_of<cl::Path>) values<cl::Path>(m, a);
        else if (k == &cl::kind_of<cl::Text>) values<cl::Text>(m, a);
        else require(false, "a kind this target does not draw", a.id);
    }

    // An external subcommand declares nothing: read as any subcommand of the
    // command it stands under, it finds nothing, and refuses its own name.
    void external(cl::ArgMatches& m, std::string_view name, Index under) const {
        require(t.find_subcommand(under, name) == cl::none, "an external subcommand named as a subcommand", name);
        // Read as the kind the command gives them: Text ones are UTF-8.
        if (t.settings(t.command(under)).external_kind == &cl::kind_of<cl::Text>) {
            for (std::string_view w : m.remove_external_values<cl::Text>())
                require(vur::invariants::valid_utf8(w), "an external word read as text not UTF-8", name);
            require(!m.has_external_values() && m.remove_external_values<cl::Text>().empty(), "external words read twice", name);
        } else {
            for (std::string_view w : m.remove_external_values()) (void)w;
            require(!m.has_external_values() && m.remove_external_values().empty(), "external words read twice", name);
        }
        t.for_each_sub(under, [&](Index s, const cl::CommandNode&) {
            t.for_each_arg(s, [&](Index, const cl::ArgNode& a) {
                require(!m.given(a.id) && !m.value_source(a.id).has_value(), "an external subcommand holds", a.id);
                require(!m.remove_one<cl::Text>(a.id).has_value() && m.remove_many<cl::Flag>(a.id).empty(),
                        "an external subcommand holds", a.id);
                const cl::Refusal r = m.no_value(a.id);
                require(r.kind() == cl::ParseErrorKind::UnrecognizedSubcommand, "an external's missing value not refused as unknown", a.id);
                check_refusal(r, t, style);
            });
        });
        require(!m.remove_subcommand().has_value(), "an external subcommand with a subcommand", name);
    }

    // What validation promised of an accepted level: a required argument
    // has a value unless something waives requirements here (an exclusive
    // argument given, a subcommand where it negates them, or any conflict:
    // an argument that conflicts with one present is not required), and two
    // arguments given on the command line do not conflict unless one
    // overrides the other. Read before the values are.
    void relations(cl::ArgMatches& m, Index command) const {
        const cl::CommandNode& c = t.command(command);
        bool waived = m.subcommand_name().has_value() && (c.subcommand_negates_reqs || c.args_conflicts_with_subcommands);
        t.for_each_arg(command, [&](Index, const cl::ArgNode& a) {
            // An exclusive argument present, from the line or the environment, needs nothing else.
            const auto source = m.value_source(a.id);
            waived |= (a.exclusive && source && *source != cl::ValueSource::Default) || !a.conflicts.empty();
            t.for_each_relation(a.first_relation, [&](const cl::RelationNode& r) { waived |= r.kind == cl::RelationKind::ConflictsWith; });
        });
        for (Index g = c.first_group; g != cl::none; g = t.group(g).next)
            t.for_each_relation(t.group(g).first_relation, [&](const cl::RelationNode& r) { waived |= r.kind == cl::RelationKind::ConflictsWith; });
        t.for_each_own_arg(command, [&](Index, const cl::ArgNode& a) {
            if (a.informational() || a.global) return;
            // The other members of a group that takes one conflict with it too.
            bool grouped = false;
            for (Index g = c.first_group; g != cl::none; g = t.group(g).next)
                t.for_each_member(command, t.group(g), [&](std::string_view id) { grouped |= id == a.id; });
            // One tied by an override to an argument given counts as given (clap's rule).
            bool excused = false;
            if (a.required && !waived && !grouped)
                t.for_each_arg(command, [&](Index, const cl::ArgNode& b) {
                    if (&b == &a || b.informational()) return;
                    if (!t.values(a).overridden_by(b.id) && !t.values(b).overridden_by(a.id)) return;
                    const auto source = m.value_source(b.id); // present: from the line or the environment
                    excused |= source && *source != cl::ValueSource::Default;
                });
            if (a.required && !waived && !grouped && !excused)
                require(m.value_source(a.id).has_value(), "an accepted match without a required argument", a.id);
            if (!m.given(a.id)) return;
            const auto apart = [&](std::string_view other) {
                const Index o = t.find_own_arg(command, other);
                if (o == cl::none || t.arg(o).global) return; // a group
                if (t.values(a).overridden_by(other) || t.values(t.arg(o)).overridden_by(a.id)) return;
                require(!m.given(other), "an accepted match with two arguments that conflict", a.id);
            };
            for (std::string_view id : a.conflicts) apart(id);
            t.for_each_relation(a.first_relation, [&](const cl::RelationNode& r) {
                if (r.kind == cl::RelationKind::ConflictsWith) apart(r.id);
            });
        });
    }

    // Every argument of every command on the matched path, with its kind.
    void all(cl::Matches& matches) const {
        cl::ArgMatches level = matches.root();
        Index command = 0;
        for (;;) {
            relations(level, command);
            // The ids held are those with a source; any given makes the level's arguments present.
            const std::vector<std::string_view> ids = level.ids();
            bool present = false;
            // A help or version argument holds a value only from its environment variable.
            t.for_each_arg(command, [&](Index, const cl::ArgNode& a) {
                const auto source = level.value_source(a.id);
                present |= source == cl::ValueSource::CommandLine || source == cl::ValueSource::Environment;
                if (a.informational()) return;
                require(source.has_value() == (std::ranges::count(ids, a.id) == 1), "ids() and value_source disagree", a.id);
            });
            require(level.args_present() == present, "args_present and the sources disagree");
            t.for_each_arg(command, [&](Index, const cl::ArgNode& a) { arg(level, a); });
            const auto name = level.subcommand_name();
            auto sub = level.remove_subcommand();
            require(name.has_value() == sub.has_value(), "a subcommand name without its matches");
            if (!sub) {
                check_refusal(level.no_subcommand(), t, style);
                check_refusal(level.unknown_subcommand(stray), t, style);
                return;
            }
            require(sub->name == *name && !level.remove_subcommand().has_value(), "a subcommand read twice", *name);
            if (sub->external) {
                external(sub->matches, sub->name, command);
                return;
            }
            command = t.find_subcommand(command, sub->name);
            require(command != cl::none && t.command(command).role == cl::CommandRole::Run, "a matched subcommand not in the tree", sub->name);
            level = sub->matches;
        }
    }
};

// ---- everything shown from the tree ---------------------------------------------------

void check_texts(const cl::Tree& t, std::string_view bin, const cl::Style& style) {
    const cl::Context ctx{&t, bin, style};
    t.for_each_command([&](Index c, const cl::CommandNode& node) {
        for (const cl::HelpForm form : {cl::HelpForm::Short, cl::HelpForm::Long}) {
            const std::string help = cl::render_help(ctx, c, form);
            // A template may place nothing that is there ("{author}" without one).
            require(!help.empty() || !t.settings(node).help_template.empty(), "an empty help");
            require(shows_safely(help, style.color), "help shows a control character", help);
            const std::string version = cl::render_version(ctx, c, form);
            require(shows_safely(version, style.color), "a version shows a control character", version);
        }
        (void)cl::has_long_help(t, c);
        const std::string path = cl::command_path(ctx, c);
        require(!path.empty() && shows_safely(path, style.color), "a command path shows a control character", path);
        const std::string usage = cl::render_usage(ctx, c);
        require(!usage.empty(), "an empty usage");
        require(shows_safely(usage, style.color), "a usage shows a control character", usage);
    });
    const std::string_view root = t.command(0).name;
    const std::string_view name = cl::safe_bin_name(root) ? root : std::string_view("prog");
    for (const cl::Shell shell : {cl::Shell::Bash, cl::Shell::Zsh, cl::Shell::Fish}) {
        const auto script = cl::completion_script(t, shell, name, "PROG_COMPLETE");
        require(script.has_value() && !script->empty(), "no completion script");
        require(plain_safe(*script), "a completion script holds a control character", *script);
    }
    const cl::ManItem items[] = {{root, t.command(0).about}};
    const cl::ManPageInfo info{.name = root, .date = "2027-01-03", .source = t.command(0).version,
                               .description = t.settings(t.command(0)).long_about, .exit_status = items, .environment = items};
    const std::string page = cl::manual_page(t, info);
    require(!page.empty() && plain_safe(page), "the manual page holds a control character", page);
}

// ---- words and environment ------------------------------------------------------------

// What the tree answers to, gathered from the tree itself.
struct Vocabulary {
    std::vector<std::string> names;  // "--long", "-s", subcommand names and aliases, flags of subcommands
    std::vector<std::string> longs;  // long names without dashes, for prefixes
    std::vector<std::string> shorts; // short names as typed, without '-', for clusters
    std::vector<std::string> values; // possible values, terminators, defaults
    std::vector<std::string> vars;   // environment variables read
};

Vocabulary vocabulary_of(const cl::Tree& t) {
    Vocabulary v;
    t.for_each_command([&](Index c, const cl::CommandNode& node) {
        v.names.emplace_back(node.name);
        t.for_each_alias(c, [&](const cl::AliasNode& a) { v.names.emplace_back(a.name); });
        const cl::CommandSettings& o = t.settings(node);
        if (o.short_flag != 0) v.names.push_back(cl::short_word(o.short_flag));
        if (!o.long_flag.empty()) v.names.push_back("--" + std::string(o.long_flag));
        t.for_each_own_arg(c, [&](Index, const cl::ArgNode& a) {
            if (!a.long_name.empty()) {
                v.names.push_back("--" + std::string(a.long_name));
                v.longs.emplace_back(a.long_name);
            }
            if (a.short_name != 0) {
                v.names.push_back(cl::short_word(a.short_name));
                v.shorts.push_back(v.names.back().substr(1));
            }
            t.for_each_relation(a.first_relation, [&](const cl::RelationNode& r) {
                if (r.kind == cl::RelationKind::Alias) v.names.push_back("--" + std::string(r.id));
                if (r.kind == cl::RelationKind::ShortAlias) v.shorts.push_back(cl::short_word(r.short_name).substr(1));
                if (!r.value.empty()) v.values.emplace_back(r.value);
            });
            const cl::ValueSettings& vs = t.values(a);
            for (const PossibleValue& p : vs.possible) {
                v.values.emplace_back(p.name);
                for (std::string_view alias : p.aliases) v.values.emplace_back(alias);
            }
            if (!vs.terminator.empty()) v.values.emplace_back(vs.terminator);
            for (std::string_view d : t.defaults(a)) v.values.emplace_back(d);
            if (vs.has_env) v.vars.emplace_back(vs.env);
        });
    });
    for (std::string_view w : {"--", "-", "help", "--help", "-h", "-V", "--version", "-1", "0", "7", "yes", "fast", "s"})
        v.values.emplace_back(w);
    return v;
}

std::string draw_value(Source& in, const Vocabulary& v, Owned& scratch) {
    // The words and the environment are the user's: always hostile.
    const std::uint8_t b = in.byte();
    if (b < 0xA0 && !v.values.empty()) return v.values[b % v.values.size()];
    return std::string(draw_text(in, scratch, true));
}

std::string draw_word(Source& in, const Vocabulary& v, Owned& scratch) {
    const std::uint8_t b = in.byte();
    if (b < 0x60 && !v.names.empty()) return v.names[in.below(v.names.size())];
    if (b < 0x78 && !v.names.empty()) return v.names[in.below(v.names.size())] + "=" + draw_value(in, v, scratch);
    if (b < 0x98) return draw_value(in, v, scratch);
    if (b < 0xA0) { // a list in one word, for a delimiter to split
        std::string w = draw_value(in, v, scratch);
        w += delimiters[in.below(std::size(delimiters))];
        return w + draw_value(in, v, scratch);
    }
    if (b < 0xB0 && !v.shorts.empty()) {
        std::string w = "-";
        for (std::size_t n = 1 + in.below(4); n > 0; --n) w += v.shorts[in.below(v.shorts.size())];
        if (in.bit()) w += draw_value(in, v, scratch);
        return w;
    }
    if (b < 0xC0 && !v.longs.empty()) {
        const std::string& l = v.longs[in.below(v.longs.size())];
        return "--" + l.substr(0, in.below(l.size() + 1));
    }
    return std::string(draw_text(in, scratch, true));
}

} // namespace

// What a match says of each level, as its readers see it: the subcommand,
// the ids in clap's order, and per argument whether it was given, whence
// and at which indices. Values follow from the indices.
std::string provenance(cl::Matches& m) {
    const cl::Tree& t = m.tree();
    std::string out;
    cl::ArgMatches level = m.root();
    for (cl::Index cmd = 0;;) {
        out += level.args_present() ? "{present" : "{";
        for (std::string_view id : level.ids()) out += " " + std::string(id);
        out += "}";
        t.for_each_own_arg(cmd, [&](cl::Index, const cl::ArgNode& a) {
            out += " " + std::string(a.id);
            if (const auto source = level.value_source(a.id)) out += "@" + std::to_string(static_cast<int>(*source));
            if (level.given(a.id)) out += "+";
            for (std::size_t i : level.indices_of(a.id)) out += ":" + std::to_string(i);
        });
        auto sub = level.remove_subcommand();
        if (!sub || sub->external) return out;
        out += " [" + std::string(sub->name) + "]";
        cmd = t.find_subcommand(cmd, sub->name);
        level = sub->matches;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return -1; // a longer input draws no more than a short one
    Source in(std::span<const std::uint8_t>(data, size));

    // Bit 0 of the first byte: hostile texts in the tree, or only ones that
    // show as they are (the common case, which escaping must leave alone).
    const bool hostile_texts = (in.byte() & 1) != 0;
    cl::Tree tree;
    std::string before;
    {
        Owned own;
        Draw(tree, in, own, hostile_texts).run();
        // The tree copied every text: overwritten, then released (where
        // AddressSanitizer watches), they change nothing it holds.
        before = fingerprint(tree);
        own.overwrite();
        require(fingerprint(tree) == before, "the tree changed with the texts it was given");
        own.release();
    }
    // A defective tree is the check's to refuse; one it passes must never
    // stop the program from here on.
    if (cl::find_defect(tree)) return 0;
    tree.mark_verified();

    const std::uint8_t shown = in.byte();
    const cl::Style style{(shown & 0x40) ? std::size_t{(shown & 0x3Fu) * 2u} : 0, (shown & 0x80) != 0};

    const Vocabulary vocabulary = vocabulary_of(tree);
    Owned scratch; // texts drawn for the words, copied into them
    std::vector<std::string> entries;
    for (std::size_t n = in.below(max_env + 1); n > 0; --n) {
        const std::uint8_t b = in.byte();
        if (b < 0xC0 && !vocabulary.vars.empty())
            entries.push_back(vocabulary.vars[b % vocabulary.vars.size()] + "=" + draw_value(in, vocabulary, scratch));
        else entries.emplace_back(draw_text(in, scratch, true));
    }
    std::vector<std::string> words;
    words.push_back(in.bit() || vocabulary.names.empty() ? std::string(draw_text(in, scratch, true))
                                                         : vocabulary.names[in.below(vocabulary.names.size())]);
    for (std::size_t n = in.below(max_words + 1); n > 0; --n) words.push_back(draw_word(in, vocabulary, scratch));
    const std::vector<std::string_view> entry_views(entries.begin(), entries.end());
    const cl::Environment env{std::span<const std::string_view>(entry_views)};

    auto matched = cl::match(tree, cl::Words(std::span<const std::string>(words)), env);
    // The common path, laid out for this tree, takes only what the full
    // match accepts, and makes the same match of it.
    {
        const cl::fast::TreeLayout layout(tree);
        if (auto common = cl::detail::match_common(tree, layout.layout(), cl::Words(std::span<const std::string>(words)))) {
            require(matched.has_value(), "the common path took a line the full match refuses");
            auto again = cl::match(tree, cl::Words(std::span<const std::string>(words)), env);
            const std::string full = provenance(*again);
            require(provenance(*common) == full, "the common path matched a line otherwise", full);
        }
    }
    if (matched) Reader{tree, entry_views, style, words.back()}.all(*matched);
    else check_refusal(matched.error(), tree, style);

    check_texts(tree, cl::display_name(words[0], "prog"), style);
    require(fingerprint(tree) == before, "matching or showing changed the tree");
    return 0;
}
