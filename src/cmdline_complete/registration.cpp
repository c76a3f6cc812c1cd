// The small scripts of dynamic completion: each registers a function that
// asks the program what to offer and hands the shell the answer as data.
#include <string>

#include "vur/cmdline/completion.hpp"

namespace vur::cmdline {

namespace {

// The script with @B (the program), @F (the function) and @S (the switch) put in: the names are safe (checked
// before), so they go in as they are.
std::string fill(std::string_view text, std::string_view bin, std::string_view fn, std::string_view sw) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '@' && (next == 'B' || next == 'F' || next == 'S')) {
            s += next == 'B' ? bin : next == 'F' ? fn : sw;
            ++i;
            continue;
        }
        s += text[i];
    }
    return s;
}

// The answer's first line is "<what>:<prefix>", then a candidate a line,
// "<value>\t<help>". Bash: readline quotes a file name it inserts (-o
// filenames); every other word is quoted here, so that none can run.
constexpr std::string_view bash_text = R"(# bash completion for @B: @B itself tells what to offer. Load it with:
#   source <(@S=bash @B)
@F() {
    local mode prefix w quote=1 cur=${COMP_WORDS[COMP_CWORD]}
    local -a reply gen=()
    COMPREPLY=()
    mapfile -t reply < <(@S=complete:bash:$COMP_CWORD command @B -- "${COMP_WORDS[@]}" 2>/dev/null)
    ((${#reply[@]})) || return 0
    mode=${reply[0]%%:*} prefix=${reply[0]#*:}
    [[ $cur == = ]] && cur=
    cur=${cur#"$prefix"}
    case $mode in
    files) gen=(-f) ;;
    dirs) gen=(-d) ;;
    commands) gen=(-c) ;;
    users) gen=(-u) ;;
    hosts) gen=(-A hostname) ;;
    esac
    if [[ -z $prefix && ($mode == files || $mode == dirs) ]] && compopt -o filenames 2>/dev/null; then
        quote=0
    fi
    for w in "${reply[@]:1}"; do
        w=${w%%$'\t'*}
        ((quote)) && printf -v w %q "$w"
        COMPREPLY+=("$prefix$w")
    done
    ((${#gen[@]})) || return 0
    mapfile -t reply < <(compgen "${gen[@]}" -- "$cur")
    for w in "${reply[@]}"; do
        ((quote)) && printf -v w %q "$w"
        COMPREPLY+=("$prefix$w")
    done
}
complete -F @F @B
)";

// Zsh: _describe and the file helpers quote what they insert; the prefix
// goes to IPREFIX, where they put it back.
constexpr std::string_view zsh_text = R"(#compdef @B
# zsh completion for @B: @B itself tells what to offer. Load it, after
# compinit, with:
#   source <(@S=zsh @B)
@F() {
    local mode prefix w
    local -a reply items
    reply=("${(@f)$(@S=complete:zsh:$((CURRENT - 1)) command @B -- "${(@)words[1,CURRENT]}" 2>/dev/null)}")
    [[ -n $reply[1] ]] || return 1
    mode=${reply[1]%%:*} prefix=${reply[1]#*:}
    if [[ -n $prefix ]]; then
        IPREFIX+=$prefix
        PREFIX=${PREFIX[${#prefix}+1,-1]}
    fi
    for w in "${(@)reply[2,-1]}"; do
        if [[ $w == *$'\t'* ]]; then
            items+=("${${w%%$'\t'*}//:/\\:}:${w#*$'\t'}")
        else
            items+=("${w//:/\\:}")
        fi
    done
    ((${#items})) && _describe -t values value items
    case $mode in
    (files) _files ;;
    (dirs) _files -/ ;;
    (commands) _command_names -e ;;
    (users) _users ;;
    (hosts) _hosts ;;
    esac
    return 0
}
if [[ $zsh_eval_context[-1] == loadautofunc ]]; then
    @F "$@"
else
    compdef @F @B
fi
)";

// Fish: what a function prints, "value\thelp" a line, is offered as data
// and escaped when inserted.
constexpr std::string_view fish_text = R"(# fish completion for @B: @B itself tells what to offer. Install it with:
#   @S=fish @B > ~/.config/fish/completions/@B.fish
function @F_offer
    set -l words (commandline -opc) (commandline -ct)
    set -l index (math (count $words) - 1)
    set -l reply (env @S=complete:fish:$index @B -- $words 2>/dev/null)
    or return
    set -q reply[1]; or return
    set -l head (string split -m1 : -- $reply[1])
    set -e reply[1]
    set -l prefix $head[2]
    set -l partial (string sub -s (math (string length -- "$prefix") + 1) -- (commandline -ct))
    switch $head[1]
        case files
            set -a reply (__fish_complete_path $partial)
        case dirs
            set -a reply (__fish_complete_directories $partial)
        case commands
            set -a reply (complete -C -- $partial)
        case users
            set -a reply (__fish_complete_users)
        case hosts
            set -a reply (__fish_print_hostnames)
    end
    for line in $reply
        printf '%s%s\n' $prefix $line
    end
end
complete -c @B -e
complete -c @B -f -a '(@F_offer)'
)";

} // namespace

Expected<std::string, ScriptFault> registration_script(Shell shell, std::string_view bin_name,
                                                       std::string_view env_switch) {
    if (!safe_bin_name(bin_name)) return Unexpected(ScriptFault::UnsafeBinName);
    if (!safe_env_switch(env_switch)) return Unexpected(ScriptFault::UnsafeEnvSwitch);
    std::string fn = "_";
    for (char c : bin_name) fn += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    switch (shell) {
    case Shell::Bash: return fill(bash_text, bin_name, fn, env_switch);
    case Shell::Zsh: return fill(zsh_text, bin_name, fn, env_switch);
    case Shell::Fish: return fill(fish_text, bin_name, "_" + fn, env_switch);
    }
    return {};
}

} // namespace vur::cmdline
