#include "vur/cmdline/completion.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "one_line.hpp"
#include "vur/cmdline/run.hpp"
#include "vur/cmdline/style.hpp"
#include "vur/cmdline/terminal.hpp"
#include "vur/cmdline/short_name.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

std::optional<Shell> shell_named(std::string_view name) noexcept {
    if (name == "bash") return Shell::Bash;
    if (name == "zsh") return Shell::Zsh;
    if (name == "fish") return Shell::Fish;
    return std::nullopt;
}

namespace {

struct Option {
    std::string_view long_name; // empty when none
    char32_t short_name = 0;    // 0 when none
    std::string_view help;
    std::string_view value_name;
    bool takes_value = false;
    bool path = false;
    std::vector<std::string_view> choices; // the visible possible values a shell can offer as they are
    std::size_t words = 1;                 // the words an occurrence takes at least (its values)
};

struct Sub {
    std::string_view name;
    std::string_view about;
};

struct Step {
    std::string_view word; // a subcommand's name or alias
    Index command;
};

// What a script needs to know of one command.
struct Entry {
    Index index = 0;
    bool has_subs = false;
    bool files = false; // a positional takes a path: file names are offered beside the subcommands
    // The generated help subcommand, followed by a walk of its own (the
    // names after it lead to the help of a subcommand); offered when listed.
    std::string_view help_name;
    std::string_view help_about;
    bool help_listed = false;
    std::vector<Sub> subs;          // offered: visible subcommands, in order
    std::vector<Step> steps;        // followed: every name and alias
    std::vector<Option> options;    // offered: visible options and the built-ins
    std::vector<Option> valued;     // every option that takes a value, hidden ones too
    std::vector<std::unique_ptr<std::string>> negations; // "no-<name>" of its negatable flags, which options refer to
};

bool is_alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A word every shell takes as itself inside single quotes, in a word list
// and in a case pattern: no blanks, quotes, glob characters or word breaks;
// and one that a listing shows as it is, since it is offered as typed (no
// control, bidirectional or other character that steers the terminal).
bool plain(std::string_view word) {
    if (word.empty() || word.front() == '-') return false;
    bool ascii = true;
    for (unsigned char c : word) {
        if (!is_alnum(c) && c != '-' && c != '_' && c != '.' && c < 0x80) return false;
        ascii &= c < 0x80;
    }
    return ascii || is_printable(word);
}

// A short name offered as "-c": an ASCII letter or digit, or a character
// past ASCII that a listing shows as it is (as plain takes such words).
bool plain_short(char32_t c) { return c < 0x80 ? is_alnum(static_cast<unsigned char>(c)) : shown_as_typed(c); }

// Whether the shell offers file names for the argument's values: its value
// hint says a path, or says nothing and its kind reads paths.
bool completes_files(const ArgNode& a) {
    switch (a.value_hint()) {
    case ValueHint::FilePath:
    case ValueHint::DirPath:
    case ValueHint::ExecutablePath: return true;
    case ValueHint::Unknown: return a.kind->completes_files;
    default: return false;
    }
}

std::vector<Entry> collect(const Tree& tree) {
    std::vector<Entry> entries;
    tree.for_each_command([&](Index i, const CommandNode& c) {
        if (c.role != CommandRole::Run) return;
        Entry& e = entries.emplace_back();
        e.index = i;
        e.has_subs = c.first_sub != none;
        tree.for_each_arg(i, [&](Index, const ArgNode& a) { e.files |= a.positional() && completes_files(a); });
        if (c.help_sub != none && plain(tree.command(c.help_sub).name)) {
            e.help_name = tree.command(c.help_sub).name;
            e.help_about = tree.command(c.help_sub).about;
            e.help_listed = tree.listed(c.help_sub);
        }
        tree.for_each_sub(i, [&](Index s, const CommandNode& sub) {
            if (!plain(sub.name) || sub.role != CommandRole::Run) return;
            if (tree.listed(s)) e.subs.push_back({sub.name, sub.about.empty() ? tree.settings(sub).long_about : sub.about});
            e.steps.push_back({sub.name, s});
            tree.for_each_alias(s, [&](const AliasNode& a) {
                // Flag aliases are offered as the flags choosing subcommands are: not at all.
                if (a.form != AliasForm::Name || !plain(a.name)) return;
                e.steps.push_back({a.name, s});
                // A visible alias is offered as the name is; a hidden one only leads on.
                if (!a.hidden && tree.listed(s)) e.subs.push_back({a.name, sub.about.empty() ? tree.settings(sub).long_about : sub.about});
            });
        });
        tree.for_each_arg(i, [&](Index, const ArgNode& a) {
            if (a.positional()) return;
            Option o{plain(a.long_name) ? a.long_name : std::string_view(), plain_short(a.short_name) ? a.short_name : U'\0',
                     a.help.empty() ? tree.layout(a).long_help : a.help, tree.layout(a).value_name.empty() ? a.id : tree.layout(a).value_name, a.takes_value(), completes_files(a), {}};
            if (o.long_name.empty() && o.short_name == 0) return;
            for (const PossibleValue& v : tree.values(a).possible)
                if (!v.hidden && plain(v.name)) o.choices.push_back(v.name);
            o.words = std::max<std::size_t>(tree.arity(a).min, 1);
            if (o.takes_value) e.valued.push_back(o);
            if (!a.hidden) e.options.push_back(o);
            // "--no-<name>" is a name of its own to offer, with no help (the flag's says what "--name" does).
            if (a.negatable && !a.hidden && !o.long_name.empty()) {
                e.negations.push_back(std::make_unique<std::string>("no-" + std::string(o.long_name)));
                e.options.push_back(Option{*e.negations.back(), U'\0', {}, {}, false, false, {}});
            }
            // Aliases are names too: every one takes the values, visible ones are offered.
            tree.for_each_relation(a.first_relation, [&](const RelationNode& r) {
                if (!is_alias(r.kind)) return;
                Option alias = o;
                alias.long_name = r.kind == RelationKind::Alias && plain(r.id) ? r.id : std::string_view();
                alias.short_name = r.kind == RelationKind::ShortAlias && plain_short(r.short_name) ? r.short_name : U'\0';
                if (alias.long_name.empty() && alias.short_name == 0) return;
                if (alias.takes_value) e.valued.push_back(alias);
                if (!a.hidden && r.visible) e.options.push_back(alias);
            });
        });
    });
    return entries;
}

std::string long_word(const Option& o) { return "--" + std::string(o.long_name); }
std::string short_word(const Option& o) { return cmdline::short_word(o.short_name); }

// The option's words as typed, the long one first.
std::vector<std::string> option_words(const Option& o) {
    std::vector<std::string> words;
    if (!o.long_name.empty()) words.push_back(long_word(o));
    if (o.short_name != 0) words.push_back(short_word(o));
    return words;
}

// Scripts are written piece by piece into one string: no temporary strings
// for joining, so each line is one call.
using Pieces = std::initializer_list<std::string_view>;

void put(std::string& s, Pieces pieces) {
    for (std::string_view piece : pieces) s += piece;
}

// Whether some option offers its possible values: the scripts then carry
// the pieces that offer them, and otherwise stay as they were.
bool any_choices(const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        for (const Option& o : e.valued)
            if (!o.choices.empty()) return true;
    return false;
}

// Whether some option takes several values: the walk then skips them all.
bool any_several(const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        for (const Option& o : e.valued)
            if (o.words > 1) return true;
    return false;
}

// The possible values as one word: "a b c".
std::string joined(const std::vector<std::string_view>& words) {
    std::string s;
    for (std::string_view w : words) put(s, {s.empty() ? "" : " ", w});
    return s;
}

// A number as text, held for the length of the statement that shows it.
class Num {
public:
    explicit Num(std::size_t n) noexcept
        : size_(static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, n).ptr - digits_)) {}
    operator std::string_view() const noexcept { return {digits_, size_}; }

private:
    char digits_[24];
    std::size_t size_;
};

using detail::one_line;

// The pieces as one word in single quotes, for bash and zsh.
void sh_quote(std::string& s, Pieces pieces) {
    s += '\'';
    for (std::string_view piece : pieces)
        for (char c : piece) {
            if (c == '\'') s += "'\\''";
            else s += c;
        }
    s += '\'';
}

// The same for fish, where a backslash escapes a quote or itself.
void fish_quote(std::string& s, Pieces pieces) {
    s += '\'';
    for (std::string_view piece : pieces)
        for (char c : piece) {
            if (c == '\'' || c == '\\') s += '\\';
            s += c;
        }
    s += '\'';
}

using Quote = void (*)(std::string&, Pieces);

std::string function_name(std::string_view bin_name) {
    std::string s = "_";
    for (char c : bin_name) s += is_alnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

// `case` labels for the walk: "3:--reply-to" | "3:-r" and so on.
void labels(std::string& s, Index command, const std::vector<std::string>& words, std::string_view separator,
            Quote quote) {
    const Num n(command);
    bool first = true;
    for (const std::string& w : words) {
        if (!first) s += separator;
        first = false;
        quote(s, {n, ":", w});
    }
}

// The words that move the walk on, grouped by the command they lead to.
std::vector<std::pair<Index, std::vector<std::string>>> steps_by_target(const Entry& e) {
    std::vector<std::pair<Index, std::vector<std::string>>> out;
    for (const Step& s : e.steps) {
        if (out.empty() || out.back().first != s.command) out.push_back({s.command, {}});
        out.back().second.emplace_back(s.word);
    }
    return out;
}

// How a shell writes the walk's `case` arms for the words that move it on:
// `help`, and the names and aliases that lead to each subcommand.
struct WalkArms {
    std::string_view open;       // before the labels
    std::string_view separator;  // between two labels
    Quote quote;
    std::string_view to_help;    // after the label of `help`
    std::string_view to_command; // after the labels, before the subcommand's number
    std::string_view close;      // after the number
};

void walk_arms(std::string& s, const Entry& e, const WalkArms& arms) {
    if (!e.help_name.empty()) {
        s += arms.open;
        arms.quote(s, {Num(e.index), ":", e.help_name});
        s += arms.to_help;
    }
    for (const auto& [target, words] : steps_by_target(e)) {
        s += arms.open;
        labels(s, e.index, words, arms.separator, arms.quote);
        put(s, {arms.to_command, Num(target), arms.close});
    }
}

// The `case` arms that name what the value of each option of each command
// is: "value=path" or "value=text".
void bash_value_arms(std::string& s, const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        for (const Option& o : e.valued) {
            s += "        ";
            labels(s, e.index, option_words(o), " | ", sh_quote);
            if (!o.choices.empty()) {
                s += ") value=choice choices=";
                sh_quote(s, {joined(o.choices)});
                if (o.words > 1) put(s, {" more=", Num(o.words - 1)});
                s += " ;;\n";
                continue;
            }
            put(s, {") value=", o.path ? "path" : "text"});
            if (o.words > 1) put(s, {" more=", Num(o.words - 1)});
            s += " ;;\n";
        }
}

std::string bash_script(const std::vector<Entry>& entries, std::string_view bin, std::string_view env_switch,
                       bool files_named) {
    const std::string fn = function_name(bin);
    std::string s;
    put(s, {"# bash completion for ", bin, ". Load it with:\n#   source <(", env_switch, "=bash ", bin, ")\n", fn,
            "() {\n"});
    s += "    local cur=${COMP_WORDS[COMP_CWORD]} cmd=0 help=0 value= ";
    if (any_choices(entries)) s += "choices= ";
    if (any_several(entries)) s += "more=0 ";
    s += "prefix= i w= files=0\n"
         "    COMPREPLY=()\n"
         "    # Walk the words before the cursor to the command being typed;\n"
         "    # the value of an option is skipped, and nothing follows '--'.\n"
         "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "        w=${COMP_WORDS[i]}\n"
         "        case ${cmd}:${w} in\n"
         "        *:--) return 0 ;;\n";
    bash_value_arms(s, entries);
    for (const Entry& e : entries) {
        walk_arms(s, e, {"        ", " | ", sh_quote, ") help=1 ;;\n", ") cmd=", " ;;\n"});
    }
    s += "        esac\n"
         "        if [[ -n $value ]]; then\n"
         "            # The value is the next word, or the one after the '=' that\n"
         "            # bash makes a word of its own in --option=value.\n"
         "            [[ ${COMP_WORDS[i + 1]} == = ]] && ((++i))\n"
         "            ((++i < COMP_CWORD)) || break\n";
    // Options taking several values skip them all.
    if (any_several(entries))
        s += "            while ((more > 0)); do\n"
             "                ((more--, ++i < COMP_CWORD)) || break 2\n"
             "            done\n";
    s += "            value=\n"
         "        fi\n"
         "    done\n";
    if (files_named)
        // Where '@' breaks words (as it does by default), it is a word of its
        // own before the name, and what is offered replaces the name alone.
        s += "    # A word @FILE names an argument file: file names after the '@'.\n"
             "    w=${COMP_LINE:0:COMP_POINT}\n"
             "    w=${w%\"$cur\"}\n"
             "    if [[ $cur == @* ]]; then\n"
             "        compopt -o filenames 2>/dev/null\n"
             "        mapfile -t COMPREPLY < <(compgen -f -- \"${cur#@}\")\n"
             "        COMPREPLY=(\"${COMPREPLY[@]/#/@}\")\n"
             "        return 0\n"
             "    elif [[ ${COMP_WORDS[COMP_CWORD - 1]} == @ && ( $w == @ || $w == *[[:space:]]@ ) ]]; then\n"
             "        compopt -o filenames 2>/dev/null\n"
             "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
             "        return 0\n"
             "    fi\n";
    s += "    if [[ -n $value ]]; then\n"
         "        [[ $cur == = ]] && cur=\n"
         "    elif [[ $cur == -*=* ]]; then\n"
         "        # --option=value as one word, when '=' is not a word break.\n"
         "        case ${cmd}:${cur%%=*} in\n";
    bash_value_arms(s, entries);
    s += "        *) return 0 ;;\n"
         "        esac\n"
         "        prefix=${cur%%=*}= cur=${cur#*=}\n"
         "    fi\n"
         "    case $value in\n"
         "    path)\n"
         "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
         // Readline would quote the '=' of the prefix as part of a file name:
         // after a prefix, the names are quoted here instead, since a name
         // put on the line bare can be a command ($(...), `...`, ;).
         "        if [[ -z $prefix ]]; then\n"
         "            compopt -o filenames 2>/dev/null\n"
         "        else\n"
         "            for i in \"${!COMPREPLY[@]}\"; do\n"
         "                printf -v w %q \"${COMPREPLY[i]}\"\n"
         "                COMPREPLY[i]=$prefix$w\n"
         "            done\n"
         "        fi\n"
         "        return 0 ;;\n"
         "    text) return 0 ;;\n";
    if (any_choices(entries))
        s += "    choice)\n"
             "        mapfile -t COMPREPLY < <(compgen -W \"$choices\" -- \"$cur\")\n"
             "        [[ -n $prefix ]] && COMPREPLY=(\"${COMPREPLY[@]/#/$prefix}\")\n"
             "        return 0 ;;\n";
    s += "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        ((help)) && return 0\n"
         "        case $cmd in\n";
    for (const Entry& e : entries) {
        std::string words;
        for (const Option& o : e.options)
            for (const std::string& w : option_words(o)) put(words, {words.empty() ? "" : " ", w});
        put(s, {"        ", Num(e.index), ") w="});
        sh_quote(s, {words});
        s += " ;;\n";
    }
    s += "        *) return 0 ;;\n"
         "        esac\n"
         "    else\n"
         "        case $cmd in\n";
    for (const Entry& e : entries) {
        if (!e.has_subs && !e.files) continue;
        std::string words;
        for (const Sub& sub : e.subs) put(words, {words.empty() ? "" : " ", sub.name});
        put(s, {"        ", Num(e.index), ") w="});
        sh_quote(s, {words});
        if (e.help_listed) {
            s += "; ((help)) || w+=";
            sh_quote(s, {" ", e.help_name});
        }
        if (e.files) s += "; ((help)) || files=1";
        s += " ;;\n";
    }
    s += "        *) return 0 ;;\n"
         "        esac\n"
         "    fi\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"$w\" -- \"$cur\")\n"
         // Readline quotes what it inserts as a file name.
         "    if ((files)); then\n"
         "        compopt -o filenames 2>/dev/null\n"
         "        mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -f -- \"$cur\")\n"
         "    fi\n"
         "}\n";
    put(s, {"complete -F ", fn, " ", bin, "\n"});
    return s;
}

void zsh_item(std::string& s, std::string_view word, std::string_view help) { sh_quote(s, {word, ":", one_line(help)}); }

std::string zsh_script(const std::vector<Entry>& entries, std::string_view bin, std::string_view env_switch,
                      bool files_named) {
    const std::string fn = function_name(bin);
    std::string s;
    put(s, {"#compdef ", bin, "\n# zsh completion for ", bin, ". Load it, after compinit, with:\n#   source <(",
            env_switch, "=zsh ", bin, ")\n", fn, "() {\n"});
    s += "    local cmd=0 help=0 files=0 i w\n"
         "    local -a items\n"
         "    # Walk the words before the cursor to the command being typed;\n"
         "    # the value of an option is skipped, and nothing follows '--'.\n"
         "    for ((i = 2; i < CURRENT; i++)); do\n"
         "        w=${words[i]}\n"
         "        case ${cmd}:${w} in\n"
         "        (*:--) return 1 ;;\n";
    for (const Entry& e : entries) {
        for (const Option& o : e.valued) {
            s += "        (";
            labels(s, e.index, option_words(o), "|", sh_quote);
            s += ")\n";
            // One skip per value the option takes; the cursor on one of
            // them completes it.
            for (std::size_t n = 0; n < o.words; ++n) {
                if (n != 0) s += ";\n";
                if (o.path) {
                    s += "            ((++i < CURRENT)) || { _files; return; }";
                } else if (!o.choices.empty()) {
                    s += "            ((++i < CURRENT)) || { compadd --";
                    for (std::string_view c : o.choices) put(s, {" ", c});
                    s += "; return; }";
                } else {
                    s += "            ((++i < CURRENT)) || { _message -e values ";
                    sh_quote(s, {one_line(o.value_name)});
                    s += "; return 0; }";
                }
            }
            s += " ;;\n";
        }
        walk_arms(s, e, {"        (", "|", sh_quote, ") help=1 ;;\n", ") cmd=", " ;;\n"});
    }
    s += "        esac\n"
         "    done\n";
    if (files_named)
        s += "    # A word @FILE names an argument file: file names after the '@'.\n"
             "    if [[ $PREFIX == @* ]]; then\n"
             "        IPREFIX+=@ PREFIX=${PREFIX#@}\n"
             "        _files\n"
             "        return\n"
             "    fi\n";
    s += "    if [[ ${words[CURRENT]} == -*=* ]]; then\n"
         "        # --option=value: the value is completed after the '='.\n"
         "        case ${cmd}:${words[CURRENT]%%=*} in\n";
    for (const Entry& e : entries)
        for (const Option& o : e.valued) {
            s += "        (";
            labels(s, e.index, option_words(o), "|", sh_quote);
            s += ")\n";
            if (o.path) {
                s += "            IPREFIX+=${PREFIX%%=*}= PREFIX=${PREFIX#*=}\n            _files\n            return ;;\n";
            } else if (!o.choices.empty()) {
                s += "            IPREFIX+=${PREFIX%%=*}= PREFIX=${PREFIX#*=}\n            compadd --";
                for (std::string_view c : o.choices) put(s, {" ", c});
                s += "\n            return ;;\n";
            } else {
                s += "            _message -e values ";
                sh_quote(s, {one_line(o.value_name)});
                s += "\n            return 0 ;;\n";
            }
        }
    s += "        esac\n"
         "        return 1\n"
         "    fi\n"
         "    if [[ ${words[CURRENT]} == -* ]]; then\n"
         "        ((help)) && return 1\n"
         "        case $cmd in\n";
    for (const Entry& e : entries) {
        put(s, {"        (", Num(e.index), ") items=("});
        bool first = true;
        for (const Option& o : e.options)
            for (const std::string& w : option_words(o)) {
                if (!first) s += ' ';
                zsh_item(s, w, o.help);
                first = false;
            }
        s += ") ;;\n";
    }
    s += "        (*) return 1 ;;\n"
         "        esac\n"
         "        _describe -t options option items\n"
         "    else\n"
         "        case $cmd in\n";
    for (const Entry& e : entries) {
        if (!e.has_subs && !e.files) continue;
        put(s, {"        (", Num(e.index), ") items=("});
        bool first = true;
        for (const Sub& sub : e.subs) {
            if (!first) s += ' ';
            zsh_item(s, sub.name, sub.about);
            first = false;
        }
        s += ')';
        if (e.help_listed) {
            s += "; ((help)) || items+=(";
            zsh_item(s, e.help_name, e.help_about);
            s += ')';
        }
        if (e.files) s += "; ((help)) || files=1";
        s += " ;;\n";
    }
    s += "        (*) return 1 ;;\n"
         "        esac\n"
         "        _describe -t commands command items\n"
         "        ((files)) && _files\n"
         "    fi\n"
         "}\n"
         // Sourced, it registers itself; found on $fpath, it is the completer.
         "if [[ $zsh_eval_context[-1] == loadautofunc ]]; then\n";
    put(s, {"    ", fn, " \"$@\"\nelse\n    compdef ", fn, " ", bin, "\nfi\n"});
    return s;
}

std::string fish_script(const std::vector<Entry>& entries, std::string_view bin, std::string_view env_switch,
                       bool files_named) {
    const std::string state = "_" + function_name(bin) + "_state";
    const std::string at = "_" + function_name(bin) + "_at";
    std::string s;
    // In fish's completions folder the script is loaded on first use and
    // takes the place of what fish would make from a manual page.
    put(s, {"# fish completion for ", bin, ". Install it with:\n#   ", env_switch, "=fish ", bin,
            " > ~/.config/fish/completions/", bin, ".fish\ncomplete -c ",
            bin, " -e\n"});
    // The walk prints the number of the command being typed (with an h before
    // it after `help`), `path` or `value` when an option's value is being
    // typed, or `end` after '--'.
    put(s, {"function ", state, "\n"});
    s += "    set -l words (commandline -opc)\n"
         "    set -l cmd 0\n"
         "    set -l help ''\n"
         "    set -l i 2\n"
         "    while test $i -le (count $words)\n"
         "        switch \"$cmd:$words[$i]\"\n"
         "            case '*:--'\n"
         "                echo end\n"
         "                return\n";
    for (const Entry& e : entries) {
        for (std::size_t k = 0; k < e.valued.size(); ++k) {
            const Option& o = e.valued[k];
            s += "            case ";
            labels(s, e.index, option_words(o), " ", fish_quote);
            // An option with possible values is told apart, "v<command>_<option>",
            // so that its values alone are offered.
            const std::string choice =
                o.choices.empty() ? std::string() : "v" + std::string(Num(e.index)) + "_" + std::string(Num(k));
            s += '\n';
            for (std::size_t n = 0; n < o.words; ++n)
                put(s, {"                set i (math $i + 1)\n"
                        "                if test $i -gt (count $words)\n"
                        "                    echo ",
                        !choice.empty() ? std::string_view(choice) : o.path ? "path" : "value",
                        "\n"
                        "                    return\n"
                        "                end\n"});
        }
        walk_arms(s, e,
                  {"            case ", " ", fish_quote, "\n                set help h\n",
                   "\n                set cmd ", "\n"});
    }
    s += "        end\n"
         "        set i (math $i + 1)\n"
         "    end\n"
         "    echo $help$cmd\n"
         "end\n";
    put(s, {"function ", at, "\n    contains -- (", state, ") $argv\nend\ncomplete -c ", bin, " -f\ncomplete -c ", bin,
            " -n '", at, " path' -F\n"});
    if (files_named) {
        // Not after '--', where no word names a file.
        const std::string file = "_" + function_name(bin) + "_argument_file";
        put(s, {"# A word @FILE names an argument file: file names after the '@'.\nfunction ", file,
                "\n    string match -q -- '@*' (commandline -ct); and not ", at,
                " end\nend\ncomplete -c ", bin, " -n ", file,
                " -a '(__fish_complete_path (string sub -s 2 -- (commandline -ct)) | string replace -r -- \"^\" @)'\n"});
    }
    for (const Entry& e : entries) {
        const Num n(e.index);
        const Pieces head = {"complete -c ", bin, " -n '", at, " ", n};
        for (const Sub& sub : e.subs) {
            put(s, head);
            put(s, {" h", n, "' -a "});
            fish_quote(s, {sub.name});
            s += " -d ";
            fish_quote(s, {one_line(sub.about)});
            s += '\n';
        }
        if (e.files) {
            put(s, head);
            s += "' -F\n";
        }
        if (e.help_listed) {
            put(s, head);
            s += "' -a ";
            fish_quote(s, {e.help_name});
            s += " -d ";
            fish_quote(s, {one_line(e.help_about)});
            s += '\n';
        }
        for (std::size_t k = 0; k < e.valued.size(); ++k) {
            if (e.valued[k].choices.empty()) continue;
            for (std::string_view c : e.valued[k].choices) {
                put(s, {"complete -c ", bin, " -n '", at, " v", n, "_", Num(k), "' -a "});
                fish_quote(s, {c});
                s += '\n';
            }
        }
        for (const Option& o : e.options) {
            put(s, head);
            s += '\'';
            if (o.short_name != 0) put(s, {" -s ", std::string_view(short_word(o)).substr(1)});
            if (!o.long_name.empty()) put(s, {" -l ", o.long_name});
            // -x: a value, but no file names unless the value is a path.
            if (o.takes_value) s += o.path ? " -r -F" : " -x";
            if (!o.help.empty()) {
                s += " -d ";
                fish_quote(s, {one_line(o.help)});
            }
            s += '\n';
        }
    }
    return s;
}

} // namespace

bool safe_bin_name(std::string_view name) noexcept {
    if (name.empty() || name.front() == '-') return false;
    for (unsigned char c : name)
        if (!is_alnum(c) && c != '-' && c != '_' && c != '.' && c != '+') return false;
    return true;
}

bool safe_env_switch(std::string_view name) noexcept {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
    for (unsigned char c : name)
        if (!is_alnum(c) && c != '_') return false;
    return true;
}

Expected<std::string, ScriptFault> completion_script(const Tree& tree, Shell shell, std::string_view bin_name,
                                                     std::string_view env_switch) {
    if (!safe_bin_name(bin_name)) return Unexpected(ScriptFault::UnsafeBinName);
    if (!safe_env_switch(env_switch)) return Unexpected(ScriptFault::UnsafeEnvSwitch);
    const std::vector<Entry> entries = collect(tree);
    // A root that takes argument files: a word "@FILE" is completed with file names.
    const bool files_named = tree.settings(tree.command(0)).argument_files;
    switch (shell) {
    case Shell::Bash: return bash_script(entries, bin_name, env_switch, files_named);
    case Shell::Zsh: return zsh_script(entries, bin_name, env_switch, files_named);
    case Shell::Fish: return fish_script(entries, bin_name, env_switch, files_named);
    }
    return {};
}

bool CompleteEnv::asked() const { return environment_request(var) != nullptr; }

namespace {

// What CompleteEnv cannot answer, on standard error: "error: <what> '<name>'
// <after>" and a tip, the name escaped, since it may be the user's or carry
// anything a program was given.
int refuse(std::string_view what, std::string_view name, std::string_view after, std::string_view tip) {
    const Style style = stream_style(STDERR_FILENO);
    std::string message;
    append_styled(message, style, Tone::Error, "error:");
    put(message, {" ", what, " '"});
    std::string shown;
    append_printable(shown, name);
    append_styled(message, style, Tone::Invalid, shown);
    put(message, {"'", after, "\n\n  "});
    append_styled(message, style, Tone::Tip, "tip:");
    put(message, {" ", tip});
    write_error(message);
    return exit_usage;
}

} // namespace

namespace {

// Answers a dynamic script's call, "complete:<shell>:<index>" with the words
// after "--": the candidates on standard output. An index that is missing
// or past the words is the word after them.
int answer_call(const Tree& tree, std::string_view request, std::span<const char* const> args, std::string_view bin) {
    request.remove_prefix(std::string_view("complete:").size());
    const std::size_t colon = request.find(':');
    const std::string_view shell_name = request.substr(0, colon);
    const std::optional<Shell> shell = shell_named(shell_name);
    if (!shell) return refuse("no completion for the shell", shell_name, "", "use one of " + std::string(shell_names));
    std::vector<std::string_view> words;
    std::size_t first = 1;
    if (args.size() > 1 && std::string_view(args[1] != nullptr ? args[1] : "") == "--") first = 2;
    for (std::size_t i = first; i < args.size(); ++i) words.emplace_back(args[i] != nullptr ? args[i] : "");
    std::size_t index = words.size();
    if (colon != std::string_view::npos) {
        const std::string_view digits = request.substr(colon + 1);
        std::size_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (error == std::errc() && end == digits.data() + digits.size() && n < words.size()) index = n;
    }
    return write_out(shell_reply(tree, *shell, words, index), bin);
}

} // namespace

int CompleteEnv::answer(const Tree& tree) const {
    const char* requested = environment_request(var);
    const std::string_view shell_name = requested != nullptr ? requested : "";
    // Unless told, the name the program's usage shows: its bin name, else its own.
    const std::string_view own = tree.settings(tree.command(0)).bin_name;
    const std::string_view bin = !bin_name.empty() ? bin_name : own.empty() ? tree.command(0).name : own;
    if (shell_name.starts_with("complete:")) return answer_call(tree, shell_name, args, bin);
    const std::optional<Shell> shell = shell_named(shell_name);
    if (!shell) {
        std::string named_by = " named by ";
        append_printable(named_by, var);
        return refuse("no completion for the shell", shell_name, named_by, "use one of " + std::string(shell_names));
    }
    const auto script = args.empty() ? completion_script(tree, *shell, bin, var) : registration_script(*shell, bin, var);
    if (!script) {
        if (script.error() == ScriptFault::UnsafeBinName)
            return refuse("no completion script for the program name", bin, "",
                          "a script completes a name of ASCII letters, digits and '-_.+', not starting with '-'");
        return refuse("no completion script loaded through the variable", var, "",
                      "a script names a variable of ASCII letters, digits and '_', not starting with a digit");
    }
    return write_out(*script, bin);
}

} // namespace vur::cmdline
