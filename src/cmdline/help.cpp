#include "vur/cmdline/help.hpp"

#include <algorithm>
#include <vector>

#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

std::string_view display_name(std::string_view argv0, std::string_view fallback) noexcept {
    const std::size_t slash = argv0.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
    // A name that would need escaping could steer the terminal or hide what
    // surrounds it: the program's own name is shown instead.
    if (last.empty() || !is_printable(last)) return fallback;
    return last;
}

namespace {

std::string_view shown_value_name(const ArgNode& a) { return a.value_name.empty() ? a.id : a.value_name; }

bool in_required_group(const Tree& t, Index cmd, const ArgNode& a) {
    for (Index g = t.command(cmd).first_group; g != none; g = t.group(g).next)
        if (t.group(g).required)
            for (std::string_view member : t.group(g).members)
                if (member == a.id) return true;
    return false;
}

// Appends `text` wrapped so that no line passes `width` columns, every line
// after the first indented by `indent` columns. The first line starts at
// column `start`. A width of 0 leaves the text as it is.
void append_wrapped(std::string& out, std::string_view text, std::size_t start, std::size_t indent, std::size_t width) {
    if (width == 0 || start + columns(text) <= width) {
        out += text;
        return;
    }
    std::size_t col = start;
    bool line_has_word = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t j = text.find(' ', i);
        if (j == std::string_view::npos) j = text.size();
        const std::string_view word = text.substr(i, j - i);
        const std::size_t w = columns(word);
        if (line_has_word && col + 1 + w > width) {
            out += '\n';
            out.append(indent, ' ');
            col = indent;
            line_has_word = false;
        }
        if (line_has_word) {
            out += ' ';
            ++col;
        }
        out += word;
        col += w;
        line_has_word = true;
        i = j;
    }
}

struct Row {
    std::string left; // plain text, for the width
    std::string_view right;
    std::string extra; // appended after the help, e.g. "[default: x]"
};

void append_rows(std::string& out, const Context& ctx, std::string_view header, const std::vector<Row>& rows,
                 std::size_t left_width) {
    if (rows.empty()) return;
    out += "\n\n";
    append_styled(out, ctx.style, Tone::Header, header);
    const std::size_t width = ctx.style.width;
    const std::size_t help_col = 2 + left_width + 2;
    // A help column squeezed too narrow reads worse than help on lines of its own.
    const bool next_line = width != 0 && width < help_col + 30;
    for (const Row& r : rows) {
        out += "\n  ";
        append_styled(out, ctx.style, Tone::Literal, r.left);
        std::string help(r.right);
        if (!r.extra.empty()) {
            if (!help.empty()) help += ' ';
            help += r.extra;
        }
        if (help.empty()) continue;
        if (next_line) {
            out += "\n          ";
            append_wrapped(out, help, 10, 10, width);
        } else {
            out.append(left_width - columns(r.left) + 2, ' ');
            append_wrapped(out, help, help_col, help_col, width);
        }
    }
}

} // namespace

std::string command_path(const Context& ctx, Index cmd) {
    std::string path;
    std::vector<Index> chain;
    for (Index i = cmd; i != none; i = ctx.tree->command(i).parent) chain.push_back(i);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += ' ';
        path += *it == 0 ? ctx.bin_name : ctx.tree->command(*it).name;
    }
    return path;
}

std::string default_display(std::string_view value) {
    const bool quoted = value.empty() || value.find_first_of(" \t\n") != std::string_view::npos;
    std::string s = "[default: ";
    if (quoted) s += '"';
    s += value;
    if (quoted) s += '"';
    s += ']';
    return s;
}

std::string arg_display(const ArgNode& a) {
    std::string s;
    if (a.positional()) {
        s = a.required ? "<" : "[";
        s += shown_value_name(a);
        s += a.required ? ">" : "]";
        if (a.many()) s += "...";
        return s;
    }
    if (!a.long_name.empty()) {
        s = "--";
        s += a.long_name;
    } else {
        s = {'-', a.short_name};
    }
    if (a.takes_value()) {
        s += " <";
        s += shown_value_name(a);
        s += ">";
        if (a.many()) s += "...";
    }
    return s;
}

std::string group_display(const Tree& tree, Index cmd, const GroupNode& group) {
    std::string names;
    for (std::string_view member : group.members) {
        const Index a = tree.find_arg(cmd, member);
        if (a == none || tree.arg(a).hidden) continue;
        const ArgNode& arg = tree.arg(a);
        if (!names.empty()) names += '|';
        if (arg.positional()) {
            // The group's brackets say whether it is needed, for this member too.
            names += shown_value_name(arg);
            if (arg.many()) names += "...";
        } else {
            names += arg_display(arg);
        }
    }
    return names.empty() ? names : "<" + names + ">";
}

std::string render_usage(const Context& ctx, Index cmd) { return render_usage(ctx, cmd, command_path(ctx, cmd)); }

std::string render_usage(const Context& ctx, Index cmd, std::string_view path) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    std::string u(path);
    auto shown_alone = [&](const ArgNode& a) { return !a.hidden && !in_required_group(t, cmd, a); };
    auto append = [&](const std::string& part) {
        if (part.empty()) return;
        u += ' ';
        u += part;
    };
    // Help and version arguments go without saying.
    bool options = false;
    t.for_each_arg(cmd, [&](Index, const ArgNode& a) {
        options |= !a.positional() && !a.required && !a.informational() && shown_alone(a);
    });
    if (options) u += " [OPTIONS]";
    // What a required argument requires is required too: shown just before
    // it, once. Only a command with relations has any to look up.
    bool related = false;
    t.for_each_arg(cmd, [&](Index, const ArgNode& a) { related |= a.required && a.first_relation != none; });
    std::vector<Index> pulled; // arguments required through `requires`, in the order shown
    const auto pull = [&](Index a, auto&& self) -> void {
        t.for_each_relation(t.arg(a).first_relation, [&](const RelationNode& r) {
            if (r.kind != RelationKind::Requires) return;
            const Index target = t.find_arg(cmd, r.id);
            if (target == none || t.arg(target).required || std::ranges::find(pulled, target) != pulled.end()) return;
            self(target, self);
            pulled.push_back(target);
        });
    };
    t.for_each_arg(cmd, [&](Index a, const ArgNode& node) {
        if (!node.required) return;
        const std::size_t before = pulled.size();
        if (related) pull(a, pull);
        for (std::size_t i = before; i < pulled.size(); ++i)
            if (!t.arg(pulled[i]).positional() && shown_alone(t.arg(pulled[i]))) append(arg_display(t.arg(pulled[i])));
        if (!node.positional() && shown_alone(node)) append(arg_display(node));
    });
    for (Index g = c.first_group; g != none; g = t.group(g).next)
        if (t.group(g).required) append(group_display(t, cmd, t.group(g)));
    t.for_each_arg(cmd, [&](Index a, const ArgNode& node) {
        if (!node.positional() || !shown_alone(node)) return;
        if (related && !node.required && std::ranges::find(pulled, a) != pulled.end()) {
            ArgNode needed = node;
            needed.required = true;
            append(arg_display(needed));
        } else {
            append(arg_display(node));
        }
    });
    if (t.lists_subcommands(cmd) || c.external_subcommands) u += c.subcommand_required ? " <COMMAND>" : " [COMMAND]";
    return u;
}

std::string render_version(const Context& ctx, Index cmd) {
    const CommandNode& c = ctx.tree->command(cmd);
    std::string v(c.name);
    v += ' ';
    v += c.version;
    return v;
}

std::string render_help(const Context& ctx, Index cmd) {
    const Tree& t = *ctx.tree;
    const CommandNode& c = t.command(cmd);
    std::string out;
    if (!c.about.empty()) {
        append_wrapped(out, c.about, 0, 0, ctx.style.width);
        out += "\n\n";
    }
    append_styled(out, ctx.style, Tone::Header, "Usage:");
    out += ' ';
    append_styled(out, ctx.style, Tone::Literal, render_usage(ctx, cmd));

    std::vector<Row> commands;
    t.for_each_sub(cmd, [&](Index sub, const CommandNode& s) {
        if (!t.listed(sub)) return;
        Row row{std::string(s.name), s.about, {}};
        t.for_each_alias(sub, [&](const AliasNode& alias) {
            if (alias.hidden) return;
            row.extra += row.extra.empty() ? "[aliases: " : ", ";
            row.extra += alias.name;
        });
        if (!row.extra.empty()) row.extra += ']';
        commands.push_back(std::move(row));
    });
    std::size_t command_width = 0;
    for (const Row& r : commands) command_width = std::max(command_width, columns(r.left));

    std::vector<Row> positionals, options;
    t.for_each_arg(cmd, [&](Index, const ArgNode& a) {
        if (a.hidden) return;
        Row r;
        r.right = a.help;
        if (a.has_default) r.extra = default_display(a.default_value);
        if (a.positional()) {
            r.left = arg_display(a);
            positionals.push_back(std::move(r));
        } else {
            if (a.long_name.empty()) r.left = arg_display(a);
            else r.left = (a.short_name != 0 ? std::string{'-', a.short_name, ',', ' '} : std::string(4, ' ')) + arg_display(a);
            options.push_back(std::move(r));
        }
    });
    std::size_t arg_width = 0;
    for (const Row& r : positionals) arg_width = std::max(arg_width, columns(r.left));
    for (const Row& r : options) arg_width = std::max(arg_width, columns(r.left));

    append_rows(out, ctx, "Commands:", commands, command_width);
    append_rows(out, ctx, "Arguments:", positionals, arg_width);
    append_rows(out, ctx, "Options:", options, arg_width);
    return out;
}

} // namespace vur::cmdline
