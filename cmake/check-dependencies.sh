#!/usr/bin/env bash
# Checks the dependencies between the source folders and that tamvik_core is built without the
# widget libraries (the rules are written in HACKING.md, "Dependencies between subsystems"):
#  1. no core file (src/<subsystem>/ outside ui/, the desktop program's main.cpp apart) includes a
#     ui/ header or a header of a widget module (Qt Widgets, Qt PrintSupport, Qt Charts, ...);
#  2. no subsystem includes one above it in the order
#     common <- help <- device <- jobdb <- upload, browser, reports, addressbook <- app;
#     an include between two of the middle four is listed in HACKING.md with its reason, and
#     those includes form no circle;
#  3. the report engine (src/reports/ReportEngine) includes nothing else of reports;
#  4. in BUILD_DIR/compile_commands.json no file of tamvik_core is compiled with the include path
#     of a widget module.
# Usage: cmake/check-dependencies.sh [BUILD_DIR [SOURCE_DIR]]   (default: build of this checkout).
# Exits 1 naming each fault.
set -euo pipefail
root=$(cd "${2:-$(dirname "$0")/..}" && pwd)
build=$(cd "${1:-$root/build}" && pwd)
commands="$build/compile_commands.json"
faults=0
fault() {
    echo "check-dependencies: $*" >&2
    faults=$((faults + 1))
}

declare -A rank=([common]=0 [help]=1 [device]=2 [jobdb]=3 [upload]=4 [browser]=4 [reports]=4 [addressbook]=4 [app]=5)
middle=(upload browser reports addressbook)
widget_modules=(QtWidgets QtPrintSupport QtCharts QtSvgWidgets QtOpenGLWidgets QtHelp)
widget_module_re=$(IFS='|' && echo "${widget_modules[*]}")

# Backward includes that are being removed, each with the file and the subsystem it includes.
# An entry that no longer matches is a fault too, so that it is deleted once the include is gone.
declare -A known_backward=(
)
declare -A known_backward_seen=()

# ---- 4. the compile commands of tamvik_core -----------------------------------------------------
[[ -f "$commands" ]] || {
    echo "check-dependencies: $commands is missing (configure the build first)" >&2
    exit 1
}
core_commands=$(grep '"command"' "$commands" | grep -F 'CMakeFiles/tamvik_core.dir/' || true)
[[ -n "$core_commands" ]] || {
    echo "check-dependencies: no file of tamvik_core in $commands" >&2
    exit 1
}
while IFS= read -r line; do
    if [[ "$line" =~ (-I|-isystem\ )[^\ ]*/($widget_module_re)[\ \"] ]]; then
        module=${BASH_REMATCH[2]}
        source=${line##* -c }
        fault "${source%%\"*} is compiled with the include path of $module"
    fi
done <<<"$core_commands"

# The header names of the widget modules, less those that a module of the core also has.
# (sed reads the whole list: a reader that stops after the first line would let grep die of a
# broken pipe now and then, which fails the script without a word under pipefail.)
qt_root=$(grep -oE '(-I|-isystem )[^ ]*/QtCore( |")' <<<"$core_commands" | sed -nE '1{s/^(-I|-isystem )//; s#/QtCore.$##; p}')
declare -A widget_header=()
declare -A core_header=()
for dir in $(grep -oE '(-I|-isystem )[^ ]*/Qt[A-Za-z]+( |")' <<<"$core_commands" | sed -E 's/^(-I|-isystem )//; s/.$//' | sort -u); do
    [[ "${dir##*/}" =~ ^($widget_module_re)$ ]] && continue # a fault reported above
    for f in "$dir"/*; do core_header[${f##*/}]=1; done
done
for module in "${widget_modules[@]}"; do
    [[ -d "$qt_root/$module" ]] || continue
    for f in "$qt_root/$module"/*; do
        [[ -n "${core_header[${f##*/}]:-}" ]] || widget_header[${f##*/}]=$module
    done
done
widget_header[qcustomplot.h]=QCustomPlot
[[ -n "${widget_header[QWidget]:-}" ]] || fault "the headers of Qt Widgets were not found under '$qt_root'"

# ---- the includes between subsystems allowed in HACKING.md --------------------------------------
declare -A listed=()
while IFS= read -r line; do
    if [[ "$line" =~ ^-\ \`([a-z]+)\`\ →\ \`([a-z]+)\`:\ *[^\ ] ]]; then
        from=${BASH_REMATCH[1]} to=${BASH_REMATCH[2]}
        if [[ " ${middle[*]} " != *" $from "* || " ${middle[*]} " != *" $to "* ]]; then
            fault "HACKING.md lists $from → $to, but only includes between ${middle[*]} are listed there"
        fi
        listed["$from $to"]=1
    fi
done < <(awk '/^## /{on = ($0 == "## Dependencies between subsystems")} on' "$root/HACKING.md")

# ---- 1 to 3. the includes of src/ ---------------------------------------------------------------
declare -A edge=()
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ "$text" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+) ]] || continue
    quote=${BASH_REMATCH[1]} name=${BASH_REMATCH[2]}
    rel=${file#src/}
    from=${rel%%/*}
    core=1
    [[ "$rel" == */ui/* || "$rel" == app/main.cpp ]] && core=0
    where="$file:$line"
    if [[ "$quote" == '<' ]]; then
        if ((core)); then
            module=${name%%/*}
            if [[ "$name" == */* && "$module" =~ ^($widget_module_re)$ ]]; then
                fault "$where: core file includes <$name> ($module)"
            elif [[ -n "${widget_header[$name]:-}" ]]; then
                fault "$where: core file includes <$name> (${widget_header[$name]})"
            fi
        fi
        continue
    fi
    [[ "$name" == */* ]] || continue # beside the file: the same folder
    to=${name%%/*}
    [[ -n "${rank[$to]:-}" ]] || continue
    if ((core)) && [[ "$name" == */ui/* ]]; then
        fault "$where: core file includes the window header \"$name\""
    fi
    if [[ "$rel" == reports/ReportEngine/* && "$name" == reports/* && "$name" != reports/ReportEngine/* ]]; then
        fault "$where: the report engine includes \"$name\" of the reports above it"
    fi
    [[ "$to" == "$from" ]] && continue
    if [[ -n "${known_backward["$file $to"]:-}" ]]; then
        known_backward_seen["$file $to"]=1
        continue
    fi
    if ((rank[$to] > rank[$from])); then
        fault "$where: $from includes \"$name\" of $to, which lies above it"
    elif ((rank[$to] == rank[$from])); then
        edge["$from $to"]=1
        [[ -n "${listed["$from $to"]:-}" ]] ||
            fault "$where: $from includes \"$name\" of $to; list $from → $to with its reason in HACKING.md"
    fi
done < <(cd "$root" && find src -name '*.cpp' -o -name '*.h' | sort | xargs grep -nE '^[[:space:]]*#[[:space:]]*include')

for key in "${!known_backward[@]}"; do
    [[ -n "${known_backward_seen[$key]:-}" ]] ||
        fault "the known backward include '$key' is gone: delete it from known_backward in ${0##*/}"
done

# No circle among the includes between the middle subsystems: a subsystem reaching itself.
declare -A reach=()
for key in "${!edge[@]}"; do reach[$key]=1; done
for k in "${middle[@]}"; do
    for i in "${middle[@]}"; do
        [[ -n "${reach["$i $k"]:-}" ]] || continue
        for j in "${middle[@]}"; do
            [[ -n "${reach["$k $j"]:-}" ]] && reach["$i $j"]=1
        done
    done
done
for s in "${middle[@]}"; do
    [[ -z "${reach["$s $s"]:-}" ]] || fault "the includes between the middle subsystems make a circle through $s"
done

if ((faults)); then
    echo "check-dependencies: $faults fault(s)" >&2
    exit 1
fi
echo "check-dependencies: the subsystems keep their order; tamvik_core has no widget headers"
