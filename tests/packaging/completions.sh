#!/usr/bin/env bash
# The test docs.completions: the shell completions as the build makes them, run as each shell runs them, held to
# dotforge-cli's own help. For each command, the long options offered after "--" are those its help lists, and
# every option whose value is one of a list of names (-m, -f, --dither, --look, --asm-syntax, ...) offers exactly
# those names. bash runs the completion function in its completion framework; zsh runs the completion with
# _arguments and _alternative standing in, so that the option entries it hands them, as zsh reads its quoting, are checked.
#
#   completions.sh CLI BASH_COMPLETION ZSH_COMPLETION FRAMEWORK
#
# FRAMEWORK is bash-completion's bash_completion script, which defines _init_completion and _filedir.
set -euo pipefail

cli=$1
bash_completion=$2
zsh_completion=$3
framework=$4
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The long options of a command's help ("" for the program), one a line, sorted.
long_options() {
    "$cli" $1 --help | grep -oE '^  +-[-A-Za-z0-9,]+' | tr ',' '\n' | grep -E '^ *--[a-z]' | tr -d ' ' | sort -u
}

# The options of a command's help whose value is one of several names, as "--option name name ...".
named_values() {
    "$cli" $1 --help | sed -nE 's/^  +(-[A-Za-z0-9],)?(--[-a-z0-9]+) ([-a-z0-9]+(\|[-a-z0-9]+)+)( .*)?$/\2 \3/p' |
        tr '|' ' '
}

sorted() {
    tr ' ' '\n' | grep -v '^$' | sort -u
}

# ---- bash
# What the completion offers for the words given, the last one being completed; one word a line, sorted.
bash_offers() {
    bash --norc --noprofile -c '
        source "$1"
        source "$2"
        shift 2
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _dotforge_cli dotforge-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' bash "$framework" "$bash_completion" "$@" | sort -u
}

for command in "" convert preview decode; do
    words=(dotforge-cli ${command:+$command})
    expected=$(long_options "$command")
    got=$(bash_offers "${words[@]}" -- | grep '^--' || true)
    if [ "$got" != "$expected" ]; then
        fail "bash: '${words[*]} --' offers"$'\n'"$got"$'\n'"where the help lists"$'\n'"$expected"
    fi
    checked=0
    while read -r option names; do
        expected=$(sorted <<<"$names")
        got=$(bash_offers "${words[@]}" "$option" "")
        if [ "$got" != "$expected" ]; then
            fail "bash: '${words[*]} $option' offers"$'\n'"$got"$'\n'"where the help names"$'\n'"$expected"
        fi
        checked=$((checked + 1))
    done < <(named_values "$command")
    if [ "$checked" -lt 3 ] && [ "$command" != decode ]; then
        fail "only $checked options with names found in '$cli $command --help': has the help's form changed?"
    fi
done

# ---- zsh
# The option entries the completion hands _arguments and _alternative, one a line, with the state and the command word it
# is given as the shell would give them.
zsh_entries() {
    zsh -f -c '
        _arguments() { print -rl -- "$@"; state=$want_state; words=($want_words); want_state=; return 0 }
        _alternative() { print -rl -- "$@"; return 0 }
        run() {
            local want_state=$1 want_words=$2
            source $3
        }
        run "$@"' zsh "$@" "$zsh_completion"
}

# The names an entry's action offers: "(a b c)", or "((a\:help b\:help))" as zsh reads the pairs.
zsh_names() {
    zsh -f -c '
        local action=$1
        if [[ $action == "(("*"))" ]]; then
            eval "local -a pairs=(${action[3,-3]})"
            print -rl -- ${pairs%%:*}
        elif [[ $action == "("*")" ]]; then
            eval "local -a names=(${action[2,-2]})"
            print -rl -- $names
        fi' zsh "$1" | sort -u
}

for command in convert preview decode; do
    entries=$(zsh_entries command "$command") || fail "zsh: the completion failed for '$command'"
    # The entries of the command's own call of _arguments, the last: what follows its "-S".
    entries=$(awk '$0 == "-S" { entries = ""; next } { entries = entries $0 "\n" } END { printf "%s", entries }' <<<"$entries")
    while read -r option; do
        if ! grep -qE -- "^(\([^)]*\))?$option(=|\[)" <<<"$entries"; then
            fail "zsh: '$command' has no entry for $option"
        fi
    done < <(long_options "$command")
    while read -r option names; do
        entry=$(grep -E -- "^(\([^)]*\))?$option=\[" <<<"$entries" | head -n 1)
        action=${entry#*]:*:}
        expected=$(sorted <<<"$names")
        got=$(zsh_names "$action")
        if [ "$got" != "$expected" ]; then
            fail "zsh: '$command $option' offers"$'\n'"$got"$'\n'"where the help names"$'\n'"$expected"
        fi
    done < <(named_values "$command")
done
first=$(zsh_entries first "") || fail "zsh: the completion failed before any command"
for command in convert preview decode; do
    grep -qE "(\(|[^a-z])$command\\\\:" <<<"$first" || fail "zsh: the command $command is not offered first"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "bash and zsh offer every option and name of the help"
