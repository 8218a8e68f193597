#!/usr/bin/env bash
# The bash completion of tamvik-cli: sources the completion file, sets the words of a command line
# being typed, calls the completion function and compares what it offers.
# Usage: bash_completion_test.sh TAMVIK-CLI COMPLETION-FILE
set -u
cli=$1
source "$2" || exit 1

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir sub
touch a.tvd b.csv notes.txt out.pdf "with space.tvd"

failures=0
# expect "WANTED" WORD... : the words after the program's name, the last one being typed.
expect() {
    local wanted=$1
    shift
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _tamvik_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort -u | paste -sd '|')
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: tamvik-cli $*: wanted \"$wanted\", got \"$got\""
        failures=$((failures + 1))
    fi
}

[[ $(complete -p tamvik-cli) == *"-F _tamvik_cli"* ]] || { echo "FAIL: not registered"; failures=$((failures + 1)); }

# Commands and the program's own options.
expect "report" rep
expect "receive|receive-image" rece
expect "--help|--version" --
expect "" nosuch ""
# A group's commands, and the options of the command typed.
expect "import|import-csv" addresses imp
expect "--force|--height|--help|--png|--svg|--width" chart x.tvd 1 --
expect "--dry-run|--help|--separator" addresses import-csv b.csv -
# Job databases where a command takes one, other files by their kind, and folders.
expect "a.tvd|sub|with space.tvd" info ""
expect "with space.tvd" info w
expect "a.tvd|sub|with space.tvd" store img ""
expect "a.tvd|sub|with space.tvd" overview --node "Összes/Kovács" ""
expect "b.csv|sub" addresses import-csv ""
expect "a.tvd|b.csv|notes.txt|out.pdf|sub|with space.tvd" decode ""
expect "sub" help-check ""
# The values of options: files of the option's kind, or the values it lists (also after "=").
expect "out.pdf|sub" report a.tvd 3 --pdf ""
expect "out.pdf|sub" report a.tvd 3 --pdf =
expect "bad|ok|unknown" assign a.tvd 1 2 --result ""
expect "ok" assign a.tvd 1 2 --result = o
# No file where the command takes a number: its options.
expect "--force|--help|--logo|--pdf" report a.tvd ""

if ((failures > 0)); then
    echo "$failures failures"
    exit 1
fi
echo "bash completion: every case holds"
