#include "vur/cmdline/help.hpp"

#include <algorithm>
#include <vector>

#include "vur/cmdline/environment.hpp"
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

namespace {
// The placeholders of an argument with settings of its own: names as given
// (one name repeated to the minimum), a name past the minimum in brackets,
// "..." when more values may follow than names shown; for an option whose
// values may be left out, the whole part in brackets.
std::string extended_display(const ArgNode& a) {
    std::string s;
    const ValueCount n = a.arity();
    if (!a.positional()) {
        s = a.long_name.empty() ? std::string{'-', a.short_name} : "--" + std::string(a.long_name);
        if (n.max == 0) {
            if (a.action == Action::Count) s += "...";
            return s;
        }
    }
    const std::string_view single = a.value_names.size() == 1 ? a.value_names[0] : shown_value_name(a);
    const std::size_t names = a.value_names.size() > 1 ? a.value_names.size() : std::max<std::size_t>(n.min, 1);
    std::string values;
    for (std::size_t i = 0; i < names; ++i) {
        const std::string_view name = a.value_names.size() > 1 ? a.value_names[i] : single;
        const bool optional = a.positional() ? (!a.required || i >= n.min) : (n.min > 0 && i >= n.min);
        if (i != 0) values += ' ';
        values += optional ? '[' : '<';
        values += name;
        values += optional ? ']' : '>';
    }
    if (names < n.max || (a.positional() && a.action == Action::Append)) values += "...";
    if (a.positional()) return values;
    const char* const between = a.require_equals ? "=" : " ";
    if (n.min == 0) s += (a.require_equals ? "[=" : " [") + values + "]";
    else s += between + values;
    return s;
}
} // namespace

void append_listed_value(std::string& out, std::string_view value) {
    const bool quoted = value.empty() || value.find_first_of(" \t\n\r\v\f") != std::string_view::npos;
    if (!quoted) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    out += '"';
}

std::string range_display(const ArgNode& a) {
    const bool u64 = a.kind->numeric == Numeric::Unsigned && a.kind->highest == UINT64_MAX;
    std::string s = a.range_from_open ? (u64 ? "0" : std::to_string(INT64_MIN)) : std::to_string(a.range_min);
    if (a.range_to_open) s += ".." + (u64 ? std::to_string(UINT64_MAX) : std::to_string(INT64_MAX));
    else s += "..=" + std::to_string(a.range_max);
    return s;
}

std::string possible_values_display(const ArgNode& a) {
    std::string s;
    for (const PossibleValue& v : a.possible) {
        if (v.hidden) continue;
        s += s.empty() ? "[possible values: " : ", ";
        append_listed_value(s, v.name);
    }
    if (!s.empty()) s += ']';
    return s;
}

std::string arg_fragments(const ArgNode& a, bool env_values) {
    std::string s;
    if (a.extended && !a.env.empty() && !a.hide_env) [[unlikely]] {
        // The variable as the process has it now; a secret's value is not shown.
        s = "[env: ";
        s += a.env;
        if (!a.hide_env_values && env_values) {
            s += '=';
            s += Environment::process().find(a.env).value_or("");
        }
        s += ']';
    }
    if (a.has_default) s += (s.empty() ? "" : " ") + default_display(a.default_value);
    if (!a.extended) return s;
    const std::string possible = a.hide_possible_values ? std::string() : possible_values_display(a);
    if (!possible.empty()) s += (s.empty() ? "" : " ") + possible;
    return s;
}

std::string arg_display(const ArgNode& a) {
    if (a.extended) [[unlikely]]
        return extended_display(a);
    std::string s;
    if (a.action == Action::Count) {
        s = a.long_name.empty() ? std::string{'-', a.short_name} : "--" + std::string(a.long_name);
        return s + "...";
    }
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
    t.for_each_arg(cmd, [&](Index, const ArgNode& a) {
        if (!a.positional() && a.required && shown_alone(a)) append(arg_display(a));
    });
    for (Index g = c.first_group; g != none; g = t.group(g).next)
        if (t.group(g).required) append(group_display(t, cmd, t.group(g)));
    t.for_each_arg(cmd, [&](Index, const ArgNode& a) {
        if (a.positional() && shown_alone(a)) append(arg_display(a));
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
        r.extra = arg_fragments(a);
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
