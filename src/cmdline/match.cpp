#include <array>
#include <string>

#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/values.hpp"

namespace vur::cmdline {

using detail::Level;
using detail::Slot;
using detail::Value;

std::size_t ValueList::size() const {
    std::size_t n = 0;
    for (Index i = first_; i != none; i = values_[i].next) ++n;
    return n;
}

// ---- matching -----------------------------------------------------------------

class Matcher {
public:
    Matcher(const Tree& tree, Words words, const Style& style, Matches& out)
        : t_(tree), w_(words), out_(out),
          ctx_{&tree, display_name(words.empty() ? std::string_view() : words[0], tree.command(0).name), style} {
        out_.levels_.reserve(4);
        out_.slots_.reserve(32);
        // Every word is at most one value, defaults aside: one block, never regrown.
        out_.values_.reserve(words.size() + 16);
    }

    std::optional<ParseError> run();

private:
    using Result = std::optional<ParseError>;

    Result enter_level(Index cmd);
    Result finish_level();
    Result check_groups(const Level& lv);
    Result long_option(std::string_view word);
    Result short_cluster(std::string_view word);
    Result positional(std::string_view word);
    Result help_subcommand();
    Result occur(Index slot);
    Result add_value(Index slot, std::string_view text);
    Result take_option_value(Index slot, std::string_view shown_word);
    Result unexpected(std::string_view word, std::string_view tip);

    Level& level() { return out_.levels_.back(); }
    Slot& slot_at(Index s) { return out_.slots_[s]; }
    const ArgNode& arg_of(Index s) { return t_.arg(out_.slots_[s].arg); }
    Index find_slot_long(std::string_view name);
    Index find_slot_short(char c);
    Index next_positional_slot();
    bool has_visible_positional_left();
    ParseError error(ParseErrorKind kind, std::string_view text, std::string_view tip = {}) {
        return make_error(ctx_, cmd_, kind, text, tip);
    }
    std::string printable(std::string_view word) {
        std::string s;
        append_printable(s, word);
        return s;
    }

    const Tree& t_;
    Words w_;
    Matches& out_;
    Context ctx_;
    Index cmd_ = 0;
    std::size_t pos_ = 1;
    Index positional_cursor_ = 0; // next slot offset to look at for positionals
    Index trailing_slot_ = none;  // a trailing list that has begun
    Index many_slot_ = none;      // a one-or-more positional that has begun
    bool options_ended_ = false;
};

std::optional<ParseError> Matcher::run() {
    if (auto e = enter_level(0)) return e;
    for (;;) {
        if (pos_ >= w_.size()) return finish_level();
        const std::string_view word = w_[pos_];
        if (trailing_slot_ != none) {
            if (auto e = add_value(trailing_slot_, word)) return e;
            ++pos_;
            continue;
        }
        if (!options_ended_ && word == "--") {
            options_ended_ = true;
            ++pos_;
            continue;
        }
        if (!options_ended_ && word.size() > 2 && word[0] == '-' && word[1] == '-') {
            if (auto e = long_option(word)) return e;
            ++pos_;
            continue;
        }
        if (!options_ended_ && word.size() > 1 && word[0] == '-') {
            if (auto e = short_cluster(word)) return e;
            ++pos_;
            continue;
        }
        const CommandNode& c = t_.command(cmd_);
        if (!options_ended_ && many_slot_ == none && (c.first_sub != none || c.external_subcommands)) {
            if (c.first_sub != none && word == "help") return help_subcommand();
            const Index sub = t_.find_subcommand(cmd_, word);
            if (sub != none) {
                if (auto e = finish_level()) return e;
                level().sub_level = static_cast<Index>(out_.levels_.size());
                level().sub_name = t_.command(sub).name;
                ++pos_;
                if (auto e = enter_level(sub)) return e;
                continue;
            }
            if (next_positional_slot() == none) {
                if (c.external_subcommands && is_valid_utf8(word)) {
                    if (auto e = finish_level()) return e;
                    Level ext;
                    Index last = none;
                    for (std::size_t i = pos_ + 1; i < w_.size(); ++i) {
                        const auto v = static_cast<Index>(out_.values_.size());
                        out_.values_.push_back({w_[i], 0, none});
                        if (last == none) ext.external_first = v;
                        else out_.values_[last].next = v;
                        last = v;
                    }
                    level().sub_level = static_cast<Index>(out_.levels_.size());
                    level().sub_name = word;
                    out_.levels_.push_back(ext);
                    return std::nullopt;
                }
                std::string text = "unrecognized subcommand '";
                append_styled(text, ctx_.style, Tone::Invalid, printable(word));
                text += "'";
                std::string tip;
                std::array<std::string_view, 64> names{};
                std::size_t n = 0;
                t_.for_each_sub(cmd_, [&](Index, const CommandNode& s) {
                    if (!s.hidden && n < names.size()) names[n++] = s.name;
                });
                const std::string_view near = closest(word, std::span(names.data(), n));
                if (!near.empty()) {
                    tip = "a similar subcommand exists: '";
                    append_styled(tip, ctx_.style, Tone::Valid, near);
                    tip += "'";
                }
                return error(ParseErrorKind::UnrecognizedSubcommand, text, tip);
            }
        }
        if (auto e = positional(word)) return e;
        ++pos_;
    }
}

std::optional<ParseError> Matcher::enter_level(Index cmd) {
    cmd_ = cmd;
    Level lv;
    lv.command = cmd;
    lv.first_slot = static_cast<Index>(out_.slots_.size());
    t_.for_each_arg(cmd, [&](Index a, const ArgNode&) { out_.slots_.push_back(Slot{a}); });
    lv.slot_count = static_cast<Index>(out_.slots_.size()) - lv.first_slot;
    out_.levels_.push_back(lv);
    positional_cursor_ = 0;
    trailing_slot_ = none;
    many_slot_ = none;
    options_ended_ = false;
    if (t_.command(cmd).arg_required_else_help && pos_ >= w_.size())
        return ParseError{ParseErrorKind::HelpOnEmptyCommand, render_help(ctx_, cmd)};
    return std::nullopt;
}

std::optional<ParseError> Matcher::finish_level() {
    Level& lv = level();
    // Words that gave the command nothing ("--" alone) count as no words.
    if (t_.command(cmd_).arg_required_else_help && lv.sub_level == none && pos_ >= w_.size()) {
        bool given = false;
        for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count && !given; ++s)
            given = slot_at(s).occurrences != 0;
        if (!given) return ParseError{ParseErrorKind::HelpOnEmptyCommand, render_help(ctx_, cmd_)};
    }
    std::string missing;
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
        const ArgNode& a = arg_of(s);
        if (slot_at(s).occurrences != 0) continue;
        if (a.has_default) {
            const Converted c = convert(a.kind, a.default_value);
            if (c.fault != ValueFault::None) defect("a default that its value kind refuses, argument", a.id);
            const auto v = static_cast<Index>(out_.values_.size());
            out_.values_.push_back({a.default_value, c.number, none});
            slot_at(s).first = slot_at(s).last = v;
        } else if (a.required) {
            missing += "\n  ";
            append_styled(missing, ctx_.style, Tone::Valid, arg_display(a));
        }
    }
    if (!missing.empty())
        return error(ParseErrorKind::RequiredArgumentMissing,
                     "the following required arguments were not provided:" + missing);
    const CommandNode& c = t_.command(cmd_);
    if (auto e = check_groups(lv)) return e;
    if (c.subcommand_required && lv.sub_level == none && pos_ >= w_.size()) {
        std::string text = "'";
        append_styled(text, ctx_.style, Tone::Literal, command_path(ctx_, cmd_));
        text += "' requires a subcommand but one was not provided\n  [subcommands: ";
        bool first = true;
        t_.for_each_sub(cmd_, [&](Index, const CommandNode& s) {
            if (s.hidden) return;
            if (!first) text += ", ";
            first = false;
            append_styled(text, ctx_.style, Tone::Valid, s.name);
        });
        text += "]";
        return error(ParseErrorKind::SubcommandMissing, text);
    }
    return std::nullopt;
}

// A group that takes one member at most, or needs one at least. Groups that
// allow several members and need none (the usual case) cost nothing here.
std::optional<ParseError> Matcher::check_groups(const Level& lv) {
    for (Index g = t_.command(cmd_).first_group; g != none; g = t_.group(g).next) {
        const GroupNode& group = t_.group(g);
        if (group.multiple && !group.required) continue;
        Index first = none;
        for (std::string_view member : group.members)
            for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
                if (arg_of(s).id != member || slot_at(s).occurrences == 0) continue;
                if (first == none) {
                    first = s;
                } else if (!group.multiple) {
                    std::string text = "the argument '";
                    append_styled(text, ctx_.style, Tone::Literal, arg_display(arg_of(first)));
                    text += "' cannot be used with '";
                    append_styled(text, ctx_.style, Tone::Literal, arg_display(arg_of(s)));
                    text += "'";
                    return error(ParseErrorKind::ConflictingArguments, text);
                }
            }
        if (group.required && first == none) {
            std::string names;
            for (std::string_view member : group.members) {
                const Index a = t_.find_arg(cmd_, member);
                if (a == none) continue;
                if (!names.empty()) names += '|';
                names += arg_display(t_.arg(a));
            }
            std::string text = "the following required arguments were not provided:\n  ";
            append_styled(text, ctx_.style, Tone::Valid, "<" + names + ">");
            return error(ParseErrorKind::RequiredArgumentMissing, text);
        }
    }
    return std::nullopt;
}

Index Matcher::find_slot_long(std::string_view name) {
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
        if (!arg_of(s).long_name.empty() && arg_of(s).long_name == name) return s;
    return none;
}

Index Matcher::find_slot_short(char c) {
    // 0 stands for "no short name": a NUL in a word must not pick such an argument.
    if (c == 0) return none;
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
        if (arg_of(s).short_name == c) return s;
    return none;
}

Index Matcher::next_positional_slot() {
    const Level& lv = level();
    for (Index k = positional_cursor_; k < lv.slot_count; ++k) {
        const Index s = lv.first_slot + k;
        if (arg_of(s).positional()) {
            positional_cursor_ = k; // slots before k hold no positional still open
            return s;
        }
    }
    positional_cursor_ = lv.slot_count;
    return none;
}

std::optional<ParseError> Matcher::unexpected(std::string_view word, std::string_view tip) {
    std::string text = "unexpected argument '";
    append_styled(text, ctx_.style, Tone::Invalid, printable(word));
    text += "' found";
    return error(ParseErrorKind::UnexpectedArgument, text, tip);
}

std::optional<ParseError> Matcher::occur(Index s) {
    Slot& slot = slot_at(s);
    const ArgNode& a = arg_of(s);
    if (slot.occurrences != 0 && a.action != Action::Append && !a.positional()) {
        std::string text = "the argument '";
        append_styled(text, ctx_.style, Tone::Literal, arg_display(a));
        text += "' cannot be used multiple times";
        return error(ParseErrorKind::ConflictingArguments, text);
    }
    if (slot.occurrences++ != 0) return std::nullopt;
    // Conflicts hold both ways, and only between arguments given explicitly.
    const Level& lv = level();
    for (Index o = lv.first_slot; o < lv.first_slot + lv.slot_count; ++o) {
        if (o == s || slot_at(o).occurrences == 0) continue;
        const ArgNode& other = arg_of(o);
        bool clash = false;
        t_.for_each_conflict(a, [&](std::string_view id) { clash |= id == other.id; });
        t_.for_each_conflict(other, [&](std::string_view id) { clash |= id == a.id; });
        if (clash) {
            std::string text = "the argument '";
            append_styled(text, ctx_.style, Tone::Literal, arg_display(other));
            text += "' cannot be used with '";
            append_styled(text, ctx_.style, Tone::Literal, arg_display(a));
            text += "'";
            return error(ParseErrorKind::ConflictingArguments, text);
        }
    }
    return std::nullopt;
}

std::optional<ParseError> Matcher::add_value(Index s, std::string_view word) {
    const ArgNode& a = arg_of(s);
    const Converted c = convert(a.kind, word);
    if (c.fault != ValueFault::None) {
        std::string text = "invalid value '";
        append_styled(text, ctx_.style, Tone::Invalid, printable(word));
        text += "' for '";
        append_styled(text, ctx_.style, Tone::Literal, arg_display(a));
        text += "': ";
        text += describe(c.fault);
        return error(ParseErrorKind::ValueRejected, text);
    }
    Slot& slot = slot_at(s);
    const auto v = static_cast<Index>(out_.values_.size());
    out_.values_.push_back({word, c.number, none});
    if (slot.last == none) slot.first = v;
    else out_.values_[slot.last].next = v;
    slot.last = v;
    return std::nullopt;
}

// The value of an option given without '=': the next word, unless that is
// missing or looks like an option (a value that begins with '-' can still be
// given as --name=-value).
std::optional<ParseError> Matcher::take_option_value(Index s, std::string_view shown_word) {
    const ArgNode& a = arg_of(s);
    const bool has_next = pos_ + 1 < w_.size();
    const std::string_view next = has_next ? w_[pos_ + 1] : std::string_view();
    if (!has_next || (next.size() > 1 && next[0] == '-')) {
        std::string text = "a value is required for '";
        append_styled(text, ctx_.style, Tone::Literal, arg_display(a));
        text += "' but none was supplied";
        std::string tip;
        if (has_next) {
            tip = "to pass '";
            append_styled(tip, ctx_.style, Tone::Valid, printable(next));
            tip += "' as the value, use '";
            append_styled(tip, ctx_.style, Tone::Valid, printable(shown_word) + "=" + printable(next));
            tip += "'";
        }
        return error(ParseErrorKind::ValueRejected, text, tip);
    }
    ++pos_;
    if (auto e = add_value(s, next)) return e;
    if (a.one_or_more)
        while (pos_ + 1 < w_.size() && !(w_[pos_ + 1].size() > 1 && w_[pos_ + 1][0] == '-')) {
            ++pos_;
            if (auto e = add_value(s, w_[pos_])) return e;
        }
    return std::nullopt;
}

std::optional<ParseError> Matcher::long_option(std::string_view word) {
    const std::string_view body = word.substr(2);
    const std::size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    const CommandNode& c = t_.command(cmd_);
    const Index s = name.empty() ? none : find_slot_long(name);
    if (s == none && eq == std::string_view::npos) {
        if (name == "help") return ParseError{ParseErrorKind::HelpRequested, render_help(ctx_, cmd_)};
        if (name == "version" && !c.version.empty())
            return ParseError{ParseErrorKind::VersionRequested, render_version(ctx_, cmd_)};
    }
    if (s == none) {
        std::string tip;
        std::array<std::string_view, 64> names{};
        std::size_t n = 0;
        const Level& lv = level();
        for (Index o = lv.first_slot; o < lv.first_slot + lv.slot_count && n + 2 < names.size(); ++o)
            if (!arg_of(o).hidden && !arg_of(o).long_name.empty()) names[n++] = arg_of(o).long_name;
        names[n++] = "help";
        if (!c.version.empty()) names[n++] = "version";
        const std::string_view near = name.empty() ? std::string_view() : closest(name, std::span(names.data(), n));
        if (!near.empty()) {
            tip = "a similar argument exists: '";
            append_styled(tip, ctx_.style, Tone::Valid, "--" + std::string(near));
            tip += "'";
        } else if (next_positional_slot() != none) {
            tip = "to pass '";
            append_styled(tip, ctx_.style, Tone::Valid, printable(word));
            tip += "' as a value, use '";
            append_styled(tip, ctx_.style, Tone::Valid, "-- " + printable(word));
            tip += "'";
        }
        // "--name=value" is reported as "--name"; "--=x" has no name to show.
        return unexpected(eq == std::string_view::npos || name.empty() ? word : word.substr(0, eq + 2), tip);
    }
    const ArgNode& a = arg_of(s);
    if (auto e = occur(s)) return e;
    if (!a.takes_value()) {
        if (eq != std::string_view::npos) {
            std::string text = "unexpected value '";
            append_styled(text, ctx_.style, Tone::Invalid, printable(body.substr(eq + 1)));
            text += "' for '";
            append_styled(text, ctx_.style, Tone::Literal, arg_display(a));
            text += "' found; no more were expected";
            return error(ParseErrorKind::ValueRejected, text);
        }
        return std::nullopt;
    }
    if (eq != std::string_view::npos) return add_value(s, body.substr(eq + 1));
    return take_option_value(s, word);
}

std::optional<ParseError> Matcher::short_cluster(std::string_view word) {
    const CommandNode& c = t_.command(cmd_);
    for (std::size_t i = 1; i < word.size(); ++i) {
        const char ch = word[i];
        const Index s = find_slot_short(ch);
        if (s == none) {
            if (ch == 'h') return ParseError{ParseErrorKind::HelpRequested, render_help(ctx_, cmd_)};
            if (ch == 'V' && !c.version.empty())
                return ParseError{ParseErrorKind::VersionRequested, render_version(ctx_, cmd_)};
            const unsigned char u = static_cast<unsigned char>(ch);
            const bool plain = u > 0x20 && u < 0x7F;
            std::string tip;
            if (i == 1 && next_positional_slot() != none) {
                tip = "to pass '";
                append_styled(tip, ctx_.style, Tone::Valid, printable(word));
                tip += "' as a value, use '";
                append_styled(tip, ctx_.style, Tone::Valid, "-- " + printable(word));
                tip += "'";
            }
            return unexpected(plain ? std::string{'-', ch} : std::string(word), tip);
        }
        const ArgNode& a = arg_of(s);
        if (auto e = occur(s)) return e;
        if (!a.takes_value()) {
            if (i + 1 < word.size() && word[i + 1] == '=') {
                std::string text = "unexpected value '";
                append_styled(text, ctx_.style, Tone::Invalid, printable(word.substr(i + 2)));
                text += "' for '";
                append_styled(text, ctx_.style, Tone::Literal, arg_display(a));
                text += "' found; no more were expected";
                return error(ParseErrorKind::ValueRejected, text);
            }
            continue;
        }
        std::string_view rest = word.substr(i + 1);
        if (!rest.empty() && rest[0] == '=') return add_value(s, rest.substr(1));
        if (!rest.empty()) return add_value(s, rest);
        return take_option_value(s, word.substr(0, i + 1));
    }
    return std::nullopt;
}

std::optional<ParseError> Matcher::positional(std::string_view word) {
    Index s = many_slot_;
    if (s == none) {
        s = next_positional_slot();
        if (s == none) return unexpected(word, {});
        ++positional_cursor_;
    }
    const ArgNode& a = arg_of(s);
    if (auto e = occur(s)) return e;
    if (auto e = add_value(s, word)) return e;
    if (a.trailing) trailing_slot_ = s;
    else if (a.many()) many_slot_ = s;
    return std::nullopt;
}

std::optional<ParseError> Matcher::help_subcommand() {
    Index target = cmd_;
    for (std::size_t i = pos_ + 1; i < w_.size(); ++i) {
        const Index sub = t_.find_subcommand(target, w_[i]);
        if (sub == none) {
            cmd_ = target;
            std::string text = "unrecognized subcommand '";
            append_styled(text, ctx_.style, Tone::Invalid, printable(w_[i]));
            text += "'";
            return error(ParseErrorKind::UnrecognizedSubcommand, text);
        }
        target = sub;
    }
    return ParseError{ParseErrorKind::HelpRequested, render_help(ctx_, target)};
}

std::expected<Matches, ParseError> match(const Tree& tree, Words words, const Style& style,
                                         std::pmr::memory_resource* memory) {
#ifndef NDEBUG
    check_tree(tree);
#endif
    Matches out(tree, memory);
    Matcher m(tree, words, style, out);
    if (auto e = m.run()) return std::unexpected(std::move(*e));
    return out;
}

// ---- reading ------------------------------------------------------------------

detail::Level& ArgMatches::level() const noexcept { return m_->levels_[level_]; }

std::optional<std::string_view> ArgMatches::subcommand_name() const noexcept {
    const Level& lv = level();
    if (lv.sub_level == none || lv.sub_removed) return std::nullopt;
    return lv.sub_name;
}

std::optional<SubcommandMatch> ArgMatches::remove_subcommand() noexcept {
    Level& lv = level();
    if (lv.sub_level == none || lv.sub_removed) return std::nullopt;
    lv.sub_removed = true;
    return SubcommandMatch{lv.sub_name, ArgMatches(*m_, lv.sub_level)};
}

bool ArgMatches::has_external_values() const noexcept {
    const Level& lv = level();
    return lv.command == none && !lv.external_removed;
}

std::optional<ValueList> ArgMatches::remove_external_values() noexcept {
    Level& lv = level();
    if (lv.command != none || lv.external_removed) return std::nullopt;
    lv.external_removed = true;
    return ValueList(m_->values_.data(), lv.external_first);
}

detail::Slot& ArgMatches::slot(std::string_view id, ValueKind kind) const {
    const Level& lv = level();
    const Tree& t = *m_->tree_;
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
        Slot& slot = m_->slots_[s];
        const ArgNode& a = t.arg(slot.arg);
        if (a.id != id) continue;
        if (a.kind != kind) defect("reading as another kind than declared the argument", id);
        return slot;
    }
    defect("reading an undeclared argument id", id);
}

bool ArgMatches::given(std::string_view id) const {
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
        if (m_->tree_->arg(m_->slots_[s].arg).id == id) return m_->slots_[s].occurrences != 0;
    defect("reading an undeclared argument id", id);
}

namespace {
std::optional<Value> take_one(Slot& slot, const std::pmr::vector<Value>& values) {
    if (slot.removed || slot.first == none) return std::nullopt;
    slot.removed = true;
    return values[slot.first];
}
} // namespace

std::optional<std::string_view> ArgMatches::remove_text(std::string_view id) {
    if (auto v = take_one(slot(id, ValueKind::Text), m_->values_)) return v->text;
    return std::nullopt;
}
std::optional<std::string_view> ArgMatches::remove_path(std::string_view id) {
    if (auto v = take_one(slot(id, ValueKind::Path), m_->values_)) return v->text;
    return std::nullopt;
}
std::optional<std::uint64_t> ArgMatches::remove_u64(std::string_view id) {
    if (auto v = take_one(slot(id, ValueKind::U64), m_->values_)) return v->number;
    return std::nullopt;
}
std::optional<std::uint32_t> ArgMatches::remove_u32(std::string_view id) {
    if (auto v = take_one(slot(id, ValueKind::U32), m_->values_)) return static_cast<std::uint32_t>(v->number);
    return std::nullopt;
}
std::optional<bool> ArgMatches::remove_flag(std::string_view id) {
    Slot& s = slot(id, ValueKind::Flag);
    if (s.removed) return std::nullopt;
    s.removed = true;
    return s.occurrences != 0;
}
std::optional<ValueList> ArgMatches::remove_texts(std::string_view id) {
    Slot& s = slot(id, ValueKind::Text);
    if (s.removed || s.first == none) return std::nullopt;
    s.removed = true;
    return ValueList(m_->values_.data(), s.first);
}

} // namespace vur::cmdline
