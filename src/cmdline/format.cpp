#include "vur/cmdline/format.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "vur/cmdline/argument_files.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/text.hpp"
#include "values.hpp"

namespace vur::cmdline {

std::string_view fault_text(ValueFault fault) noexcept {
    switch (fault) {
    case ValueFault::None: return "";
    case ValueFault::EmptyNumber: return "cannot parse integer from empty string";
    case ValueFault::InvalidDigit: return "invalid digit found in string";
    case ValueFault::TooLarge: return "number too large to fit in target type";
    case ValueFault::TooSmall: return "number too small to fit in target type";
    case ValueFault::EmptyPath: return "a path must not be empty";
    case ValueFault::InvalidUtf8: return "invalid UTF-8 was detected";
    case ValueFault::NotBoolean: return "value was not a boolean";
    // A range the refusal can state is stated instead (see text_of).
    case ValueFault::OutOfRange: return "number outside the range accepted";
    // A kind that refuses so says why itself (see reason_of).
    case ValueFault::Refused: return "the value was refused";
    }
    return "";
}

namespace {

class Writer {
public:
    Writer(const Refusal& r, const Tree& tree, const Style& style)
        : r_(r), t_(tree),
          ctx_{&tree, tree.command(0).multicall ? std::string_view() : display_name(r.program, tree.command(0).name), style,
               r.env ? &*r.env : nullptr},
          command_(r.path.empty() ? r.command : by_path(tree, r.path)) {}

    ParseError write() {
        switch (r_.reason) {
        case Reason::HelpRequested:
        case Reason::HelpOnEmpty:
            return {r_.kind(), render_help(ctx_, r_.command,
                                           r_.long_form && has_long_help(t_, r_.command) ? HelpForm::Long : HelpForm::Short)};
        case Reason::VersionRequested:
            return {r_.kind(), render_version(ctx_, r_.command, r_.long_form ? HelpForm::Long : HelpForm::Short)};
        default: break;
        }
        std::string tip;
        tip_of(tip);
        return layout(tip);
    }

private:
    void styled(std::string& out, Tone tone, std::string_view text) { append_styled(out, ctx_.style, tone, text); }
    // A word from the argument vector: shown so that it cannot steer the terminal.
    void outside(std::string& out, Tone tone, std::string_view word) {
        if (!ctx_.style.color) {
            append_printable(out, word);
            return;
        }
        std::string shown;
        append_printable(shown, word);
        styled(out, tone, shown);
    }
    void arg(std::string& out, Tone tone, Index a) { styled(out, tone, arg_display(t_, t_.arg(a))); }
    // An argument a conflict names, quoted, and where its value came from
    // when that was its environment variable: the user did not type it.
    void quoted(std::string& out, Index a, std::uint64_t bit) {
        out += "'";
        arg(out, Tone::Literal, a);
        out += "'";
        source(out, a, bit);
    }
    void source(std::string& out, Index a, std::uint64_t bit) {
        if ((r_.from_environment & bit) == 0) return;
        out += " (from the environment variable ";
        append_printable(out, t_.values(t_.arg(a)).env);
        out += ")";
    }
    // A name from the tree (a tree built at run time may hold texts from
    // elsewhere): escaped as the help shows it.
    void tree_text(std::string& out, Tone tone, std::string_view prefix, std::string_view name) {
        std::string shown(prefix);
        append_printable(shown, name);
        styled(out, tone, shown);
    }
    // A group every member of which is hidden: by its id.
    static std::string hidden_group(const GroupNode& group) {
        std::string s = "<";
        append_printable(s, group.id);
        return s + ">";
    }

    // "\n  [possible values: a, b]" when the argument lists any; a flag's
    // variable, which help lists none for, takes `true` and `false`.
    void possible_values(std::string& m) {
        const ArgNode& a = t_.arg(r_.arg);
        if (a.kind->flag && a.action != Action::Count) {
            m += "\n  [possible values: ";
            m += flag_words[0];
            m += ", ";
            m += flag_words[1];
            m += ']';
            return;
        }
        if (!a.extended()) return;
        const std::string list = possible_values_display(t_, a);
        if (list.empty()) return;
        m += "\n  ";
        m += list;
    }
    const ArgNode& arg_of_refusal() const { return t_.arg(r_.arg); }
    // Why `kind` refused the word: in its own words when it has them (a
    // program's, shown so that they cannot steer the terminal), else the
    // fault's.
    void reason_of(std::string& m, const KindInfo* kind) {
        if (r_.fault == ValueFault::Refused && kind != nullptr && kind->reason != nullptr) [[unlikely]]
            append_printable(m, kind->reason(r_.word));
        else m += fault_text(r_.fault);
    }
    static void number(std::string& m, std::uint64_t n) { m += std::to_string(n); }

    void text_of(std::string& m) {
        switch (r_.reason) {
        case Reason::UnknownSubcommand:
            m += "unrecognized subcommand '";
            outside(m, Tone::Invalid, r_.word);
            m += "'";
            break;
        case Reason::UnexpectedWord:
            m += "unexpected argument '";
            if (r_.letter != 0) styled(m, Tone::Invalid, short_word(r_.letter));
            else outside(m, Tone::Invalid, r_.word);
            m += "' found";
            break;
        case Reason::NotPossible:
            // An empty word is no value at all, as clap words it.
            if (!r_.word.empty()) {
                m += "invalid value '";
                outside(m, Tone::Invalid, r_.word);
                m += "' for '";
                arg(m, Tone::Literal, r_.arg);
                m += "'";
                possible_values(m);
                break;
            }
            [[fallthrough]];
        case Reason::MissingValue:
            m += "a value is required for '";
            arg(m, Tone::Literal, r_.arg);
            m += "' but none was supplied";
            possible_values(m);
            break;
        case Reason::NoEquals:
            m += "equal sign is needed when assigning values to '";
            arg(m, Tone::Literal, r_.arg);
            m += "'";
            break;
        case Reason::InvalidValue:
            // A word of an external subcommand, which no argument holds.
            if (r_.arg == none) [[unlikely]] {
                if (r_.fault == ValueFault::InvalidUtf8) {
                    m += "invalid UTF-8 was detected in one or more arguments";
                    break;
                }
                m += "invalid value '";
                outside(m, Tone::Invalid, r_.word);
                m += "' for the words of '";
                outside(m, Tone::Literal, r_.tip_word);
                m += "': ";
                reason_of(m, t_.settings(t_.command(r_.command)).external_kind);
                break;
            }
            m += "invalid value '";
            outside(m, Tone::Invalid, r_.word);
            m += "' for '";
            arg(m, Tone::Literal, r_.arg);
            m += "': ";
            // The argument's range, or its integer kind's bounds; a kind of
            // the program's own that knows no bounds says so in words.
            if (r_.fault == ValueFault::OutOfRange &&
                (t_.values(t_.arg(r_.arg)).ranged || t_.arg(r_.arg).kind->numeric != Numeric::None)) {
                append_printable(m, r_.word);
                m += " is not in ";
                m += range_display(t_, t_.arg(r_.arg));
            } else {
                reason_of(m, t_.arg(r_.arg).kind);
            }
            break;
        case Reason::ValueForFlag:
            m += "unexpected value '";
            outside(m, Tone::Invalid, r_.word);
            m += "' for '";
            arg(m, Tone::Literal, r_.arg);
            m += "' found; no more were expected";
            break;
        case Reason::WrongValueCount:
            number(m, t_.arity(arg_of_refusal()).min);
            m += " values required for '";
            arg(m, Tone::Literal, r_.arg);
            m += "' but ";
            number(m, r_.given);
            m += r_.given > 1 ? " were provided" : " was provided";
            break;
        case Reason::TooFewValues:
            number(m, t_.arity(arg_of_refusal()).min);
            m += " values required by '";
            arg(m, Tone::Literal, r_.arg);
            m += "'; only ";
            number(m, r_.given);
            m += r_.given > 1 ? " were provided" : " was provided";
            break;
        case Reason::Repeated:
            m += "the argument '";
            arg(m, Tone::Literal, r_.arg);
            m += "' cannot be used multiple times";
            break;
        case Reason::Conflict:
            m += "the argument ";
            quoted(m, r_.other, Refusal::other_bit);
            if (r_.partners.empty()) {
                m += " cannot be used with ";
                quoted(m, r_.arg, Refusal::arg_bit);
                break;
            }
            m += " cannot be used with:";
            for (std::size_t i = 0; i < r_.partners.size(); ++i) {
                m += "\n  ";
                arg(m, Tone::Literal, r_.partners[i]);
                source(m, r_.partners[i], Refusal::partner_bit(i));
            }
            break;
        case Reason::SubcommandConflict:
            m += "the subcommand '";
            outside(m, Tone::Invalid, r_.word);
            m += r_.partners.size() == 1 ? "' cannot be used with '" : "' cannot be used with:";
            for (Index a : r_.partners) {
                if (r_.partners.size() > 1) m += "\n  ";
                arg(m, Tone::Literal, a);
            }
            if (r_.partners.size() == 1) m += "'";
            break;
        case Reason::Exclusive:
            m += "the argument ";
            quoted(m, r_.arg, Refusal::arg_bit);
            m += " cannot be used with one or more of the other specified arguments";
            break;
        case Reason::RequiredMissing: {
            // Options, then groups, then positionals; as validation lists
            // them, a positional is one that must be given, whatever its
            // declaration says (a typed reading shows it as declared).
            m += "the following required arguments were not provided:";
            for (Index a : r_.missing) {
                if (t_.arg(a).positional()) continue;
                m += "\n  ";
                arg(m, Tone::Valid, a);
            }
            for (Index g : r_.missing_groups) {
                const GroupNode& group = t_.group(g);
                std::string names = group_display(t_, r_.command, group);
                if (names.empty()) names = hidden_group(group);
                m += "\n  ";
                styled(m, Tone::Valid, names);
            }
            for (Index a : r_.missing) {
                if (!t_.arg(a).positional()) continue;
                ArgNode needed = t_.arg(a);
                needed.required |= r_.as_needed;
                m += "\n  ";
                styled(m, Tone::Valid, arg_display(t_, needed));
            }
            break;
        }
        case Reason::ReadValueMissing:
            m += "the following required argument was not provided: ";
            outside(m, Tone::Valid, r_.word);
            break;
        case Reason::ReadSubcommandMissing: m += "a subcommand is required but one was not provided"; break;
        case Reason::ReadSubcommandUnknown:
            m += "the subcommand '";
            outside(m, Tone::Invalid, r_.word);
            m += "' wasn't recognized";
            break;
        case Reason::SubcommandMissing: {
            m += "'";
            styled(m, Tone::Literal, command_path(ctx_, r_.command));
            m += "' requires a subcommand but one was not provided";
            // The subcommands help lists, and nothing when it lists none.
            // Every name that chooses one, as clap lists them: each
            // subcommand, hidden ones too, with its aliases after it.
            if (t_.command(r_.command).first_sub == none) break;
            m += "\n  [subcommands: ";
            bool first = true;
            t_.for_each_sub(r_.command, [&](Index s, const CommandNode& sub) {
                if (!std::exchange(first, false)) m += ", ";
                tree_text(m, Tone::Valid, {}, sub.name);
                t_.for_each_alias(s, [&](const AliasNode& alias) {
                    if (alias.form != AliasForm::Name) return;
                    m += ", ";
                    tree_text(m, Tone::Valid, {}, alias.name);
                });
            });
            m += "]";
            break;
        }
        case Reason::ArgumentFileUnreadable:
        case Reason::ArgumentFileTooDeep:
        case Reason::ArgumentFileCycle:
        case Reason::ArgumentFileOpenQuote:
        case Reason::ArgumentFilesTooMany: argument_file(m); break;
        case Reason::HelpRequested:
        case Reason::HelpOnEmpty:
        case Reason::VersionRequested: break;
        }
    }

    // Out of line, and reached only by a match that reads argument files.
    [[gnu::noinline]] void argument_file(std::string& m) {
        if (r_.reason == Reason::ArgumentFilesTooMany) {
            m += "more than ";
            number(m, max_argument_files);
            m += " argument files to read, at '";
            outside(m, Tone::Invalid, r_.word);
            m += "'";
            return;
        }
        m += r_.reason == Reason::ArgumentFileUnreadable ? "cannot read the argument file '" : "the argument file '";
        outside(m, Tone::Invalid, r_.word);
        switch (r_.reason) {
        case Reason::ArgumentFileTooDeep:
            m += "' is named more than ";
            number(m, max_argument_file_depth);
            m += " files deep";
            break;
        case Reason::ArgumentFileCycle: m += "' names itself"; break;
        case Reason::ArgumentFileOpenQuote: m += "' ends inside a quote"; break;
        default: m += "'"; break;
        }
    }

    void tip_of(std::string& tip) {
        switch (r_.tip) {
        case Tip::None: break;
        case Tip::SimilarSubcommand:
            tip += "a similar subcommand exists: '";
            tree_text(tip, Tone::Valid, {}, r_.suggestion);
            tip += "'";
            break;
        case Tip::SimilarValue:
            tip += "a similar value exists: '";
            tree_text(tip, Tone::Valid, {}, r_.suggestion);
            tip += "'";
            break;
        case Tip::SimilarArgument:
            tip += "a similar argument exists: '";
            tree_text(tip, Tone::Valid, "--", r_.suggestion);
            tip += "'";
            break;
        case Tip::DashDash: {
            tip += "to pass '";
            outside(tip, Tone::Valid, r_.tip_word);
            tip += "' as a value, use '";
            std::string use = "-- ";
            append_printable(use, r_.tip_word);
            styled(tip, Tone::Valid, use);
            tip += "'";
            break;
        }
        case Tip::SubcommandArgument: {
            tip += "'";
            std::string use;
            append_printable(use, r_.tip_word);
            use += " --";
            append_printable(use, r_.suggestion);
            styled(tip, Tone::Valid, use);
            tip += "' exists";
            break;
        }
        case Tip::SimilarArguments:
        case Tip::SimilarSubcommands: {
            tip += r_.tip == Tip::SimilarArguments ? "some similar arguments exist: " : "some similar subcommands exist: ";
            bool first = true;
            for (std::string_view name : r_.candidates) {
                if (!std::exchange(first, false)) tip += ", ";
                tip += "'";
                tree_text(tip, Tone::Valid, r_.tip == Tip::SimilarArguments ? "--" : "", name);
                tip += "'";
            }
            break;
        }
        case Tip::SubcommandAfterDashDash:
            tip += "subcommand '";
            outside(tip, Tone::Valid, r_.tip_word);
            tip += "' exists; to use it, remove the '";
            styled(tip, Tone::Valid, "--");
            tip += "' before it";
            break;
        }
    }

    // The refusal's text goes straight into the message, which has room
    // for the usual one: one allocation, the message's own.
    ParseError layout(std::string_view tip) {
        std::string m;
        m.reserve(tip.size() + 192);
        styled(m, Tone::Error, "error:");
        m += ' ';
        text_of(m);
        if (!tip.empty()) {
            m += "\n\n  ";
            styled(m, Tone::Tip, "tip:");
            m += ' ';
            m += tip;
        }
        // A refused value shows no usage, as clap shows none; a refusal with
        // arguments in play shows them; the rest the command's usage.
        // Nor does a refused argument file: nothing was matched.
        if (r_.reason != Reason::InvalidValue && r_.reason != Reason::NotPossible && r_.reason != Reason::MissingValue &&
            r_.kind() != ParseErrorKind::ArgumentFileRefused) {
            m += "\n\n";
            styled(m, Tone::Header, "Usage:");
            m += ' ';
            const std::vector<Index> in_play = arguments_in_play();
            styled(m, Tone::Literal,
                   in_play.empty() ? render_usage(ctx_, command_) : render_usage_in_play(ctx_, command_, in_play));
        }
        // Where help can be asked for: the command's first help argument,
        // else its help subcommand; without either, nowhere to point.
        std::string ask;
        t_.for_each_arg(command_, [&](Index, const ArgNode& a) {
            if (!shows_help(a.action) || !ask.empty()) return;
            ask = a.long_name.empty() ? short_word(a.short_name) : "--";
            if (is_plain_ascii(a.long_name)) ask += a.long_name;
            else append_printable(ask, a.long_name);
        });
        if (const Index h = t_.command(command_).help_sub; ask.empty() && h != none) append_printable(ask, t_.command(h).name);
        if (!ask.empty()) {
            m += "\n\nFor more information, try '";
            styled(m, Tone::Literal, ask);
            m += "'.";
        }
        return {r_.kind(), std::move(m)};
    }

    // What a refusal's usage shows beside the required arguments, as clap
    // chooses it: for an unknown long option, those given and the one it
    // is like; for what is missing, those given and the missing ones; for
    // a value a flag cannot take, those given and the flag; for a conflict,
    // those given but the partners it names. Empty: the command's own usage.
    std::vector<Index> arguments_in_play() const {
        std::vector<Index> in_play;
        const auto add = [&](Index a) {
            if (a != none && std::ranges::find(in_play, a) == in_play.end()) in_play.push_back(a);
        };
        switch (r_.reason) {
        case Reason::UnexpectedWord:
            if (!r_.unknown_long) return {};
            in_play = r_.in_play;
            if (r_.tip == Tip::SimilarArgument)
                t_.for_each_arg(command_, [&](Index a, const ArgNode& node) {
                    if (node.long_name == r_.suggestion) add(a);
                });
            return in_play;
        case Reason::RequiredMissing:
            in_play = r_.in_play;
            for (Index a : r_.missing) add(a);
            return in_play;
        case Reason::ValueForFlag:
            in_play = r_.in_play;
            add(r_.arg);
            return in_play;
        case Reason::Conflict:
            // Those given but the partners the refusal names.
            for (Index a : r_.in_play)
                if (r_.partners.empty() ? a != r_.arg : std::ranges::find(r_.partners, a) == r_.partners.end()) add(a);
            return in_play;
        default: return {};
        }
    }

    // The command named by `path` in `tree`, as far as the tree has it.
    static Index by_path(const Tree& tree, const std::vector<std::string_view>& path) {
        Index c = 0;
        for (std::string_view name : path) {
            const Index sub = tree.find_subcommand(c, name);
            if (sub == none) break;
            c = sub;
        }
        return c;
    }

    const Refusal& r_;
    const Tree& t_;
    Context ctx_;
    Index command_; // whose usage is shown
};

} // namespace

// The Writer is a temporary, so the references it holds are needed no longer than this call.
ParseError format(const Refusal& refusal, const Tree& tree, const Style& style) {
    return Writer(refusal, tree, style).write();
}

// As clap's ErrorKind names each kind, one reason after another mapped to
// the kind clap gives it.
std::string_view kind_text(Reason reason) noexcept {
    switch (reason) {
    case Reason::HelpRequested:
    case Reason::HelpOnEmpty:
    case Reason::VersionRequested: return {};
    case Reason::UnknownSubcommand:
    case Reason::ReadSubcommandUnknown: return "unrecognized subcommand";
    case Reason::UnexpectedWord: return "unexpected argument found";
    case Reason::MissingValue:
    case Reason::NotPossible: return "one of the values isn't valid for an argument";
    case Reason::InvalidValue: return "invalid value for one of the arguments";
    case Reason::NoEquals: return "equal is needed when assigning values to one of the arguments";
    case Reason::ValueForFlag: return "unexpected value for an argument found";
    case Reason::TooFewValues: return "more values required for an argument";
    case Reason::WrongValueCount: return "too many or too few values for an argument";
    case Reason::Repeated:
    case Reason::Conflict:
    case Reason::Exclusive:
    case Reason::SubcommandConflict: return "an argument cannot be used with one or more of the other specified arguments";
    case Reason::RequiredMissing:
    case Reason::ReadValueMissing: return "one or more required arguments were not provided";
    case Reason::SubcommandMissing:
    case Reason::ReadSubcommandMissing: return "a subcommand is required but one was not provided";
    // clap reads no argument files: these words are the engine's own.
    case Reason::ArgumentFileUnreadable:
    case Reason::ArgumentFileTooDeep:
    case Reason::ArgumentFileCycle:
    case Reason::ArgumentFileOpenQuote:
    case Reason::ArgumentFilesTooMany: return "an argument file could not be expanded";
    }
    return {};
}

ParseError format(const Refusal& refusal, const Tree& tree, const Style& style, const FormatOptions& options) {
    if (options.error_context || is_informational(refusal.kind())) return format(refusal, tree, style);
    std::string m;
    append_styled(m, style, Tone::Error, "error:");
    m += ' ';
    m += kind_text(refusal.reason);
    return {refusal.kind(), std::move(m)};
}

} // namespace vur::cmdline
