// A command's help laid out by its help template: reached only through the
// settings of a command that has one (CommandSetters::help_template).
#include <string>
#include <string_view>

#include "help_parts.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

namespace {

// Appends what `tag` stands for and returns true; false for a word that
// names no part, which then stays as written.
bool append_tag(std::string& out, const Context& ctx, Index cmd, HelpForm form, std::string_view tag) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    const CommandSettings& s = t.settings(c);
    const bool long_form = form == HelpForm::Long;
    const auto either = [](std::string_view first, std::string_view second) { return first.empty() ? second : first; };
    const std::string_view about = long_form ? either(s.long_about, c.about) : c.about;
    // A text with what goes before and after it, nothing when it is empty.
    const auto text = [&](std::string_view before, std::string_view value, std::string_view after) {
        if (value.empty()) return;
        out += before;
        append_help_text(out, ctx, value);
        out += after;
    };
    if (tag == "name") out += version_name(t, cmd);
    else if (tag == "bin") out += version_name(t, cmd, false);
    else if (tag == "version") append_printable_lines(out, either(c.version, s.long_version));
    else if (tag == "author") text({}, s.author, {});
    else if (tag == "author-with-newline") text({}, s.author, "\n");
    else if (tag == "author-section") text("\n", s.author, "\n");
    else if (tag == "about") text({}, about, {});
    else if (tag == "about-with-newline") text({}, about, "\n");
    else if (tag == "about-section") text("\n", about, "\n");
    else if (tag == "usage-heading") append_styled(out, ctx.style, Tone::Header, "Usage:");
    else if (tag == "usage") append_styled(out, ctx.style, Tone::Literal, render_usage(ctx, cmd));
    else if (tag == "tab") out += "  ";
    else if (tag == "before-help") text({}, long_form ? either(s.before_long_help, s.before_help) : s.before_help, "\n\n");
    else if (tag == "after-help") text("\n\n", long_form ? either(s.after_long_help, s.after_help) : s.after_help, {});
    else if (tag == "options") append_help_rows(out, ctx, cmd, form, HelpPart::Options);
    else if (tag == "positionals") append_help_rows(out, ctx, cmd, form, HelpPart::Positionals);
    else if (tag == "subcommands") append_help_rows(out, ctx, cmd, form, HelpPart::Subcommands);
    else if (tag == "all-args") {
        // The sections as the default layout shows them, without the empty
        // line it puts before the first.
        const std::size_t start = out.size();
        append_help_rows(out, ctx, cmd, form, HelpPart::AllArgs);
        if (out.compare(start, 2, "\n\n") == 0) out.erase(start, 2);
    } else {
        return false;
    }
    return true;
}

std::string render_template(const Context& ctx, Index cmd, HelpForm form) {
    const std::string_view layout = ctx.tree->settings(ctx.tree->command(cmd)).help_template;
    std::string out;
    // The template's own words, escaped as the program's other texts are.
    const auto literal = [&](std::string_view words) { append_printable_lines(out, words); };
    std::size_t at = 0;
    while (at < layout.size()) {
        const std::size_t open = layout.find('{', at);
        literal(layout.substr(at, open - at));
        if (open == std::string_view::npos) break;
        // A brace that no '}' closes before the next '{' stays as written.
        const std::size_t close = layout.find_first_of("{}", open + 1);
        if (close == std::string_view::npos || layout[close] == '{') {
            literal(layout.substr(open, close - open));
            at = close;
            continue;
        }
        const std::string_view tag = layout.substr(open + 1, close - open - 1);
        if (!append_tag(out, ctx, cmd, form, tag)) literal(layout.substr(open, close - open + 1));
        at = close + 1;
    }
    // As the default layout's: no blank space before the first word or after the last.
    const std::size_t first = out.find_first_not_of(" \n");
    if (first == std::string::npos) return {};
    out.erase(0, first);
    out.erase(out.find_last_not_of(" \n") + 1);
    return out;
}

} // namespace

// Reached only from a command with a help template, through its settings.
const detail::TemplateOps detail::template_ops{&render_template};

} // namespace vur::cmdline
