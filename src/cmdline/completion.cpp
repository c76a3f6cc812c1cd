/*
 * Writes completion scripts for bash, zsh and fish from a command tree. The tree is first
 * flattened into one entry per command, and the writer for the chosen shell then prints these
 * entries as shell code. Each script is a small state machine: it starts at command 0, walks the
 * words before the cursor, moves to another command number at a subcommand and steps over option
 * values. What it offers then depends on the number it ends at. The entries hold views into the
 * tree, so the tree has to outlive them.
 */
#include "vur/cmdline/completion.hpp"

#include <string>
#include <utility>
#include <vector>

namespace vur::cmdline {

// Matches the exact lower-case name; "Bash" or a path such as "/bin/bash" gives nullopt.
std::optional<Shell> shell_named(std::string_view name) noexcept {
    if (name == "bash") return Shell::Bash;
    if (name == "zsh") return Shell::Zsh;
    if (name == "fish") return Shell::Fish;
    return std::nullopt;
}

namespace {

// The about text of the built-in help subcommand, as help shows it.
constexpr std::string_view help_about = "Print this message or the help of the given subcommand(s)";

struct Option {
    std::string_view long_name; // empty when none
    char short_name = 0;        // 0 when none
    std::string_view help;
    std::string_view value_name;
    bool takes_value = false;
    // Looked at only for options that take a value; picks file name completion over none.
    bool path = false;
};

struct Sub {
    std::string_view name;
    std::string_view about;
};

// Names and aliases are kept alike, since typing either leads to the same command.
struct Step {
    std::string_view word; // a subcommand's name or alias
    Index command;
};

// What a script needs to know of one command.
struct Entry {
    // Equals the entry's position and the tree's number for the command; the scripts use it as
    // their state.
    Index index = 0;
    bool has_subs = false;
    std::vector<Sub> subs;          // offered: visible subcommands, in order
    std::vector<Step> steps;        // followed: every name and alias
    std::vector<Option> options;    // offered: visible options and the built-ins
    std::vector<Option> valued;     // every option that takes a value, hidden ones too
};

// Plain ASCII comparisons, so the result does not depend on the locale and bytes from 0x80 up are
// not alphanumeric.
bool is_alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A word every shell takes as itself inside single quotes, in a word list
// and in a case pattern: no blanks, quotes, glob characters or word breaks.
bool plain(std::string_view word) {
    // A leading dash would make the word look like an option to the walk.
    if (word.empty() || word.front() == '-') return false;
    // Bytes from 0x80 up pass, so names in UTF-8 are kept; "a.b" passes and "a:b" does not.
    for (unsigned char c : word)
        if (!is_alnum(c) && c != '-' && c != '_' && c != '.' && c < 0x80) return false;
    return true;
}

// Also turns away 0, the mark for no short name.
bool plain_short(char c) { return is_alnum(static_cast<unsigned char>(c)); }

// Filters names here once, so that the writers can place them in word lists and patterns without
// further checks.
std::vector<Entry> collect(const Tree& tree) {
    std::vector<Entry> entries(tree.command_count());
    for (Index i = 0; i < tree.command_count(); ++i) {
        Entry& e = entries[i];
        const CommandNode& c = tree.command(i);
        e.index = i;
        // Taken before the filters below, so a command with only hidden subcommands still gets its
        // built-in help word.
        e.has_subs = c.first_sub != none;
        tree.for_each_sub(i, [&](Index s, const CommandNode& sub) {
            // Leaves before the aliases are visited, so a name that is not plain takes its aliases
            // with it.
            if (!plain(sub.name)) return;
            // A hidden subcommand is not offered, but a step is still recorded, so completion
            // works behind it once it is typed.
            if (!sub.hidden) e.subs.push_back({sub.name, sub.about});
            e.steps.push_back({sub.name, s});
            tree.for_each_alias(s, [&](const AliasNode& a) {
                if (plain(a.name)) e.steps.push_back({a.name, s});
            });
        });
        tree.for_each_arg(i, [&](Index, const ArgNode& a) {
            // Positional arguments have no word to recognise, so the walk passes over them without
            // changing state.
            if (a.positional()) return;
            // A name that cannot be used is blanked on its own: an option with the long name
            // "from" and the short name '?' stays as --from. Without a value name the argument's
            // id takes its place.
            Option o{plain(a.long_name) ? a.long_name : std::string_view(), plain_short(a.short_name) ? a.short_name : '\0',
                     a.help, a.value_name.empty() ? a.id : a.value_name, a.takes_value(), a.kind->completes_files};
            if (o.long_name.empty() && o.short_name == 0) return;
            // Hidden options count here because the walk has to skip their values too; otherwise a
            // value equal to a subcommand's name would move the state.
            if (o.takes_value) e.valued.push_back(o);
            if (!a.hidden) e.options.push_back(o);
        });
        e.options.push_back({"help", 'h', "Print help", {}, false, false});
        if (!c.version.empty()) e.options.push_back({"version", 'V', "Print version", {}, false, false});
    }
    return entries;
}

std::string long_word(const Option& o) { return "--" + std::string(o.long_name); }
// Braces make a string of these two characters; parentheses would read them as a count and a fill
// character.
std::string short_word(const Option& o) { return std::string{'-', o.short_name}; }

// The option's words as typed, the long one first.
std::vector<std::string> option_words(const Option& o) {
    std::vector<std::string> words;
    if (!o.long_name.empty()) words.push_back(long_word(o));
    if (o.short_name != 0) words.push_back(short_word(o));
    return words;
}

// Help texts on one line: a line break inside a description would end the
// entry in every shell's listing.
std::string one_line(std::string_view text) {
    std::string s;
    // Without the cast, bytes of UTF-8 text would be negative where char is signed and turn into
    // blanks.
    for (char c : text) s += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    return s;
}

// Single quotes for bash and zsh.
std::string sh_quote(std::string_view text) {
    std::string s = "'";
    for (char c : text) {
        // Nothing can be escaped inside these quotes, so the string is closed, an escaped quote
        // added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'') s += "'\\''";
        else s += c;
    }
    s += '\'';
    return s;
}

// Single quotes for fish, where a backslash escapes a quote or itself.
std::string fish_quote(std::string_view text) {
    std::string s = "'";
    for (char c : text) {
        // For example, it's becomes 'it\'s', with the string left open throughout.
        if (c == '\'' || c == '\\') s += '\\';
        s += c;
    }
    s += '\'';
    return s;
}

std::string function_name(std::string_view bin_name) {
    std::string s = "_";
    // Other characters would not do in a function name everywhere, so my-app becomes _my_app.
    for (char c : bin_name) s += is_alnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

// `case` labels for the walk: "3:--reply-to" | "3:-r" and so on.
std::string labels(Index command, const std::vector<std::string>& words, std::string_view separator,
                   std::string (*quote)(std::string_view)) {
    // The number in front keeps equal words of different commands apart. Quoting makes each label
    // literal, and the separator is the shell's own: a bar for bash and zsh, a blank for fish.
    std::string s;
    for (const std::string& w : words) {
        if (!s.empty()) s += separator;
        s += quote(std::to_string(command) + ":" + w);
    }
    return s;
}

// The words that move the walk on, grouped by the command they lead to.
std::vector<std::pair<Index, std::vector<std::string>>> steps_by_target(const Entry& e) {
    std::vector<std::pair<Index, std::vector<std::string>>> out;
    for (const Step& s : e.steps) {
        // Comparing with the last group is enough because collect adds a command's name and
        // aliases in a row. Steps a to 4, b to 4 and c to 7 give the groups 4: a, b and 7: c.
        if (out.empty() || out.back().first != s.command) out.push_back({s.command, {}});
        out.back().second.emplace_back(s.word);
    }
    return out;
}

// The `case` arms that name what the value of each option of each command
// is: "value=path" or "value=text".
std::string bash_value_arms(const std::vector<Entry>& entries) {
    std::string s;
    for (const Entry& e : entries)
        for (const Option& o : e.valued)
            s += "        " + labels(e.index, option_words(o), " | ", sh_quote) + ") value=" + (o.path ? "path" : "text") +
                 " ;;\n";
    return s;
}

// The arms written first win, as case runs the first match. After the walk, value says whether the
// cursor is on an option's value, cmd which command applies and help whether the help word came
// before.
std::string bash_script(const std::vector<Entry>& entries, std::string_view bin, std::string_view env_switch) {
    const std::string fn = function_name(bin);
    std::string s;
    s += "# bash completion for " + std::string(bin) + ". Load it with:\n";
    s += "#   source <(" + std::string(env_switch) + "=bash " + std::string(bin) + ")\n";
    s += fn + "() {\n";
    s += "    local cur=${COMP_WORDS[COMP_CWORD]} cmd=0 help=0 value= prefix= i w\n";
    s += "    COMPREPLY=()\n";
    s += "    # Walk the words before the cursor to the command being typed;\n";
    s += "    # the value of an option is skipped, and nothing follows '--'.\n";
    s += "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
    s += "        w=${COMP_WORDS[i]}\n";
    s += "        case ${cmd}:${w} in\n";
    s += "        *:--) return 0 ;;\n";
    // Used again below for --option=value in one word, so both spellings agree on what an option
    // takes.
    s += bash_value_arms(entries);
    for (const Entry& e : entries) {
        // Sets a flag and leaves cmd alone, so the words after help still walk down to the command
        // asked about.
        if (e.has_subs) s += "        " + sh_quote(std::to_string(e.index) + ":help") + ") help=1 ;;\n";
        // A word without an arm, such as a positional argument, leaves cmd as it is.
        for (const auto& [target, words] : steps_by_target(e))
            s += "        " + labels(e.index, words, " | ", sh_quote) + ") cmd=" + std::to_string(target) + " ;;\n";
    }
    s += "        esac\n";
    s += "        if [[ -n $value ]]; then\n";
    s += "            # The value is the next word, or the one after the '=' that\n";
    s += "            # bash makes a word of its own in --option=value.\n";
    // For --from = bob with the cursor on bob, i goes from 1 to 2 here and to 3 on the next line.
    // That is not below COMP_CWORD, so the loop stops with value still set. With the cursor one
    // word further on, value is cleared and the walk goes on.
    s += "            [[ ${COMP_WORDS[i + 1]} == = ]] && ((++i))\n";
    s += "            ((++i < COMP_CWORD)) || break\n";
    s += "            value=\n";
    s += "        fi\n";
    s += "    done\n";
    s += "    if [[ -n $value ]]; then\n";
    // With the cursor right behind the '=', the current word is that sign and the value typed so
    // far is empty.
    s += "        [[ $cur == = ]] && cur=\n";
    s += "    elif [[ $cur == -*=* ]]; then\n";
    s += "        # --option=value as one word, when '=' is not a word break.\n";
    s += "        case ${cmd}:${cur%%=*} in\n";
    s += bash_value_arms(entries);
    s += "        *) return 0 ;;\n";
    s += "        esac\n";
    // The assignments run from left to right, so prefix is cut from cur before cur changes.
    // --file=a=b splits at the first '=' into --file= and a=b.
    s += "        prefix=${cur%%=*}= cur=${cur#*=}\n";
    s += "    fi\n";
    s += "    case $value in\n";
    s += "    path)\n";
    // Readline would quote the '=' of the prefix as part of a file name.
    s += "        [[ -n $prefix ]] || compopt -o filenames 2>/dev/null\n";
    // One array element per line keeps file names with blanks whole.
    s += "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n";
    // The whole word gets replaced, so each candidate needs the part up to the '=' back in front.
    s += "        COMPREPLY=(\"${COMPREPLY[@]/#/\"$prefix\"}\")\n";
    s += "        return 0 ;;\n";
    s += "    text) return 0 ;;\n";
    s += "    esac\n";
    s += "    if [[ $cur == -* ]]; then\n";
    s += "        ((help)) && return 0\n";
    s += "        case $cmd in\n";
    for (const Entry& e : entries) {
        std::string words;
        for (const Option& o : e.options)
            for (const std::string& w : option_words(o)) words += (words.empty() ? "" : " ") + w;
        // Written even for an empty list, so that each known command has an arm.
        s += "        " + std::to_string(e.index) + ") w=" + sh_quote(words) + " ;;\n";
    }
    s += "        *) return 0 ;;\n";
    s += "        esac\n";
    s += "    else\n";
    s += "        case $cmd in\n";
    for (const Entry& e : entries) {
        if (!e.has_subs) continue;
        std::string words;
        for (const Sub& sub : e.subs) words += (words.empty() ? "" : " ") + std::string(sub.name);
        // After help the word is not offered a second time.
        s += "        " + std::to_string(e.index) + ") w=" + sh_quote(words) + "; ((help)) || w+=' help' ;;\n";
    }
    s += "        *) return 0 ;;\n";
    s += "        esac\n";
    s += "    fi\n";
    s += "    mapfile -t COMPREPLY < <(compgen -W \"$w\" -- \"$cur\")\n";
    s += "}\n";
    s += "complete -F " + fn + " " + std::string(bin) + "\n";
    return s;
}

// _describe splits an item at its first colon; plain names hold none, so the word needs no
// escaping.
std::string zsh_item(std::string_view word, std::string_view help) {
    return sh_quote(std::string(word) + ":" + one_line(help));
}

// Follows the same walk as the bash script, but completes an option's value from inside the loop,
// so no value variable is needed.
std::string zsh_script(const std::vector<Entry>& entries, std::string_view bin, std::string_view env_switch) {
    const std::string fn = function_name(bin);
    std::string s;
    s += "#compdef " + std::string(bin) + "\n";
    s += "# zsh completion for " + std::string(bin) + ". Load it, after compinit, with:\n";
    s += "#   source <(" + std::string(env_switch) + "=zsh " + std::string(bin) + ")\n";
    s += fn + "() {\n";
    s += "    local cmd=0 help=0 i w\n";
    s += "    local -a items\n";
    s += "    # Walk the words before the cursor to the command being typed;\n";
    s += "    # the value of an option is skipped, and nothing follows '--'.\n";
    // zsh arrays start at 1 and the command itself is words[1], so the first argument is at 2.
    s += "    for ((i = 2; i < CURRENT; i++)); do\n";
    s += "        w=${words[i]}\n";
    s += "        case ${cmd}:${w} in\n";
    s += "        (*:--) return 1 ;;\n";
    for (const Entry& e : entries) {
        for (const Option& o : e.valued) {
            s += "        (" + labels(e.index, option_words(o), "|", sh_quote) + ")\n";
            // Steps onto the value. For --file x with the cursor on x, i becomes 3 and CURRENT is
            // 3, so files are offered; with the cursor further on, the value is just skipped.
            if (o.path) s += "            ((++i < CURRENT)) || { _files; return; } ;;\n";
            else
                s += "            ((++i < CURRENT)) || { _message -e values " + sh_quote(o.value_name) +
                     "; return 0; } ;;\n";
        }
        if (e.has_subs) s += "        (" + sh_quote(std::to_string(e.index) + ":help") + ") help=1 ;;\n";
        for (const auto& [target, words] : steps_by_target(e))
            s += "        (" + labels(e.index, words, "|", sh_quote) + ") cmd=" + std::to_string(target) + " ;;\n";
    }
    s += "        esac\n";
    s += "    done\n";
    s += "    if [[ ${words[CURRENT]} == -*=* ]]; then\n";
    s += "        # --option=value: the value is completed after the '='.\n";
    s += "        case ${cmd}:${words[CURRENT]%%=*} in\n";
    for (const Entry& e : entries)
        for (const Option& o : e.valued) {
            s += "        (" + labels(e.index, option_words(o), "|", sh_quote) + ")\n";
            // Moves the part up to the '=' into the ignored prefix, so files are matched against
            // the rest alone. IPREFIX has to come first, as it reads PREFIX before that is cut.
            if (o.path) s += "            IPREFIX+=${PREFIX%%=*}= PREFIX=${PREFIX#*=}\n            _files\n            return ;;\n";
            else s += "            _message -e values " + sh_quote(o.value_name) + "\n            return 0 ;;\n";
        }
    s += "        esac\n";
    s += "        return 1\n";
    s += "    fi\n";
    s += "    if [[ ${words[CURRENT]} == -* ]]; then\n";
    s += "        ((help)) && return 1\n";
    s += "        case $cmd in\n";
    for (const Entry& e : entries) {
        s += "        (" + std::to_string(e.index) + ") items=(";
        bool first = true;
        for (const Option& o : e.options)
            for (const std::string& w : option_words(o)) {
                if (!first) s += ' ';
                s += zsh_item(w, o.help);
                first = false;
            }
        s += ") ;;\n";
    }
    s += "        (*) return 1 ;;\n";
    s += "        esac\n";
    s += "        _describe -t options option items\n";
    s += "    else\n";
    s += "        case $cmd in\n";
    for (const Entry& e : entries) {
        if (!e.has_subs) continue;
        s += "        (" + std::to_string(e.index) + ") items=(";
        bool first = true;
        for (const Sub& sub : e.subs) {
            s += (first ? "" : " ") + zsh_item(sub.name, sub.about);
            first = false;
        }
        // The built-in help word is added at run time, since it depends on the words already
        // typed.
        s += "); ((help)) || items+=(" + zsh_item("help", help_about) + ") ;;\n";
    }
    s += "        (*) return 1 ;;\n";
    s += "        esac\n";
    s += "        _describe -t commands command items\n";
    s += "    fi\n";
    s += "}\n";
    // Sourced, it registers itself; found on $fpath, it is the completer.
    s += "if [[ $zsh_eval_context[-1] == loadautofunc ]]; then\n";
    // On autoload this file's text is the body of the first call, so the function just defined has
    // to be called for that completion to give results.
    s += "    " + fn + " \"$@\"\n";
    s += "else\n";
    s += "    compdef " + fn + " " + std::string(bin) + "\n";
    s += "fi\n";
    return s;
}

// Here the walk is a function that prints its state, and each completion is a separate rule whose
// condition compares that state with the ones it applies to.
std::string fish_script(const std::vector<Entry>& entries, std::string_view bin, std::string_view env_switch) {
    const std::string b(bin);
    const std::string state = "_" + function_name(bin) + "_state";
    const std::string at = "_" + function_name(bin) + "_at";
    std::string s;
    s += "# fish completion for " + b + ". Load it with:\n";
    s += "#   " + std::string(env_switch) + "=fish " + b + " | source\n";
    // Erases earlier rules for the command, so loading the script again does not add them twice.
    s += "complete -c " + b + " -e\n";
    // The walk prints the number of the command being typed (with an h before
    // it after `help`), `path` or `value` when an option's value is being
    // typed, or `end` after '--'.
    s += "function " + state + "\n";
    // Gives the words before the cursor without the one being typed.
    s += "    set -l words (commandline -opc)\n";
    s += "    set -l cmd 0\n";
    // One empty string, not an empty list: fish combines lists element by element, so an empty
    // list would make $help$cmd vanish.
    s += "    set -l help ''\n";
    s += "    set -l i 2\n";
    s += "    while test $i -le (count $words)\n";
    s += "        switch \"$cmd:$words[$i]\"\n";
    s += "            case '*:--'\n";
    s += "                echo end\n";
    s += "                return\n";
    for (const Entry& e : entries) {
        for (const Option& o : e.valued) {
            s += "            case " + labels(e.index, option_words(o), " ", fish_quote) + "\n";
            s += "                set i (math $i + 1)\n";
            // No word is left after the option, so its value is what is being typed. In --file x
            // followed by a blank, i is 3 of 3 words and the walk goes on.
            s += "                if test $i -gt (count $words)\n";
            s += std::string("                    echo ") + (o.path ? "path" : "value") + "\n";
            s += "                    return\n";
            s += "                end\n";
        }
        if (e.has_subs) {
            s += "            case " + fish_quote(std::to_string(e.index) + ":help") + "\n";
            s += "                set help h\n";
        }
        for (const auto& [target, words] : steps_by_target(e)) {
            s += "            case " + labels(e.index, words, " ", fish_quote) + "\n";
            s += "                set cmd " + std::to_string(target) + "\n";
        }
    }
    s += "        end\n";
    s += "        set i (math $i + 1)\n";
    s += "    end\n";
    // Prints 3 for command 3, or h3 when help came before it.
    s += "    echo $help$cmd\n";
    s += "end\n";
    s += "function " + at + "\n";
    // True when the printed state is one of the arguments, so a rule can name several states.
    s += "    contains -- (" + state + ") $argv\n";
    s += "end\n";
    // Turns file names off for the whole command; the rule after it brings them back where a path
    // is expected.
    s += "complete -c " + b + " -f\n";
    s += "complete -c " + b + " -n '" + at + " path' -F\n";
    for (const Entry& e : entries) {
        const std::string n = std::to_string(e.index);
        // Subcommands are offered in both states, n and hn. The help word and the options below
        // name n alone, so neither is offered after help.
        for (const Sub& sub : e.subs)
            s += "complete -c " + b + " -n '" + at + " " + n + " h" + n + "' -a " + fish_quote(sub.name) + " -d " +
                 fish_quote(one_line(sub.about)) + "\n";
        if (e.has_subs)
            s += "complete -c " + b + " -n '" + at + " " + n + "' -a help -d " + fish_quote(help_about) + "\n";
        for (const Option& o : e.options) {
            s += "complete -c " + b + " -n '" + at + " " + n + "'";
            if (o.short_name != 0) s += " -s " + std::string(1, o.short_name);
            if (!o.long_name.empty()) s += " -l " + std::string(o.long_name);
            // -x: a value, but no file names unless the value is a path.
            if (o.takes_value) s += o.path ? " -r -F" : " -x";
            if (!o.help.empty()) s += " -d " + fish_quote(one_line(o.help));
            s += "\n";
        }
    }
    return s;
}

} // namespace

std::string completion_script(const Tree& tree, Shell shell, std::string_view bin_name, std::string_view env_switch) {
    // The views in the entries refer to the tree, which the caller keeps alive during this call;
    // the returned script owns its text.
    const std::vector<Entry> entries = collect(tree);
    switch (shell) {
    case Shell::Bash: return bash_script(entries, bin_name, env_switch);
    case Shell::Zsh: return zsh_script(entries, bin_name, env_switch);
    case Shell::Fish: return fish_script(entries, bin_name, env_switch);
    }
    // Reached only with a value that is none of the three shells above.
    return {};
}

} // namespace vur::cmdline
