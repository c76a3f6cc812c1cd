#include "vur/cmdline/format.hpp"

#include <string>
#include <utility>

#include "vur/cmdline/help.hpp"
#include "vur/cmdline/text.hpp"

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
    case ValueFault::OutOfRange: return "number outside the range accepted";
    }
    return "";
}

namespace {

class Writer {
public:
    Writer(const Refusal& r, const Tree& tree, const Style& style)
        : r_(r), t_(tree), ctx_{&tree, display_name(r.program, tree.command(0).name), style} {}

    ParseError write() {
        switch (r_.reason) {
        case Reason::HelpRequested:
        case Reason::HelpOnEmpty: return {r_.kind(), render_help(ctx_, r_.command)};
        case Reason::VersionRequested: return {r_.kind(), render_version(ctx_, r_.command)};
        default: break;
        }
        std::string text;
        text_of(text);
        std::string tip;
        tip_of(tip);
        return layout(text, tip);
    }

private:
    void styled(std::string& out, Tone tone, std::string_view text) { append_styled(out, ctx_.style, tone, text); }
    // A word from the argument vector: shown so that it cannot steer the terminal.
    void outside(std::string& out, Tone tone, std::string_view word) {
        std::string shown;
        append_printable(shown, word);
        styled(out, tone, shown);
    }
    void arg(std::string& out, Tone tone, Index a) { styled(out, tone, arg_display(t_.arg(a))); }

    void text_of(std::string& m) {
        switch (r_.reason) {
        case Reason::UnknownSubcommand:
            m += "unrecognized subcommand '";
            outside(m, Tone::Invalid, r_.word);
            m += "'";
            break;
        case Reason::UnexpectedWord:
            m += "unexpected argument '";
            if (r_.letter != 0) styled(m, Tone::Invalid, std::string{'-', r_.letter});
            else outside(m, Tone::Invalid, r_.word);
            m += "' found";
            break;
        case Reason::MissingValue:
            m += "a value is required for '";
            arg(m, Tone::Literal, r_.arg);
            m += "' but none was supplied";
            break;
        case Reason::InvalidValue:
            m += "invalid value '";
            outside(m, Tone::Invalid, r_.word);
            m += "' for '";
            arg(m, Tone::Literal, r_.arg);
            m += "': ";
            m += fault_text(r_.fault);
            break;
        case Reason::ValueForFlag:
            m += "unexpected value '";
            outside(m, Tone::Invalid, r_.word);
            m += "' for '";
            arg(m, Tone::Literal, r_.arg);
            m += "' found; no more were expected";
            break;
        case Reason::Repeated:
            m += "the argument '";
            arg(m, Tone::Literal, r_.arg);
            m += "' cannot be used multiple times";
            break;
        case Reason::Conflict:
            m += "the argument '";
            arg(m, Tone::Literal, r_.other);
            m += "' cannot be used with '";
            arg(m, Tone::Literal, r_.arg);
            m += "'";
            break;
        case Reason::RequiredMissing:
            m += "the following required arguments were not provided:";
            for (Index a : r_.missing) {
                m += "\n  ";
                arg(m, Tone::Valid, a);
            }
            break;
        case Reason::RequiredGroupMissing: {
            const GroupNode& group = t_.group(r_.group);
            std::string names = group_display(t_, r_.command, group);
            if (names.empty()) names = "<" + std::string(group.id) + ">"; // every member hidden
            m += "the following required arguments were not provided:\n  ";
            styled(m, Tone::Valid, names);
            break;
        }
        case Reason::SubcommandMissing: {
            m += "'";
            styled(m, Tone::Literal, command_path(ctx_, r_.command));
            m += "' requires a subcommand but one was not provided";
            // The subcommands help lists, and nothing when it lists none.
            if (!t_.lists_subcommands(r_.command)) break;
            m += "\n  [subcommands: ";
            bool first = true;
            t_.for_each_sub(r_.command, [&](Index s, const CommandNode& sub) {
                if (!t_.listed(s)) return;
                if (!std::exchange(first, false)) m += ", ";
                styled(m, Tone::Valid, sub.name);
            });
            m += "]";
            break;
        }
        case Reason::HelpRequested:
        case Reason::HelpOnEmpty:
        case Reason::VersionRequested: break;
        }
    }

    void tip_of(std::string& tip) {
        switch (r_.tip) {
        case Tip::None: break;
        case Tip::SimilarSubcommand:
            tip += "a similar subcommand exists: '";
            styled(tip, Tone::Valid, r_.suggestion);
            tip += "'";
            break;
        case Tip::SimilarArgument:
            tip += "a similar argument exists: '";
            styled(tip, Tone::Valid, "--" + std::string(r_.suggestion));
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
            std::string use(r_.tip_word);
            use += " --";
            use += r_.suggestion;
            styled(tip, Tone::Valid, use);
            tip += "' exists";
            break;
        }
        case Tip::SubcommandAfterDashDash:
            tip += "subcommand '";
            outside(tip, Tone::Valid, r_.tip_word);
            tip += "' exists; to use it, remove the '";
            styled(tip, Tone::Valid, "--");
            tip += "' before it";
            break;
        case Tip::WithEquals: {
            tip += "to pass '";
            outside(tip, Tone::Valid, r_.tip_word);
            tip += "' as the value, use '";
            std::string use;
            append_printable(use, r_.typed);
            use += '=';
            append_printable(use, r_.tip_word);
            styled(tip, Tone::Valid, use);
            tip += "'";
            break;
        }
        }
    }

    ParseError layout(std::string_view text, std::string_view tip) {
        std::string m;
        m.reserve(text.size() + tip.size() + 96);
        styled(m, Tone::Error, "error:");
        m += ' ';
        m += text;
        if (!tip.empty()) {
            m += "\n\n  ";
            styled(m, Tone::Tip, "tip:");
            m += ' ';
            m += tip;
        }
        m += "\n\n";
        styled(m, Tone::Header, "Usage:");
        m += ' ';
        styled(m, Tone::Literal, render_usage(ctx_, r_.command));
        // Where help can be asked for: the command's first help argument,
        // else its help subcommand; without either, nowhere to point.
        std::string ask;
        t_.for_each_arg(r_.command, [&](Index, const ArgNode& a) {
            if (a.action != Action::Help || !ask.empty()) return;
            ask = a.long_name.empty() ? std::string{'-', a.short_name} : "--" + std::string(a.long_name);
        });
        if (const Index h = t_.command(r_.command).help_sub; ask.empty() && h != none) ask = t_.command(h).name;
        if (!ask.empty()) {
            m += "\n\nFor more information, try '";
            styled(m, Tone::Literal, ask);
            m += "'.";
        }
        return {r_.kind(), std::move(m)};
    }

    const Refusal& r_;
    const Tree& t_;
    Context ctx_;
};

} // namespace

ParseError format(const Refusal& refusal, const Tree& tree, const Style& style) {
    return Writer(refusal, tree, style).write();
}

} // namespace vur::cmdline
