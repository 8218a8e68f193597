#!/usr/bin/env bash
# Self-test of check-dependencies.sh: a small source tree that keeps the rules passes, and each
# kind of fault put into it fails the check with a message naming it.
# Usage: cmake/check-dependencies-test.sh QT_INCLUDE_ROOT   (the folder holding QtCore, QtWidgets)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
qt=${1:?QT_INCLUDE_ROOT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
t=$work/tree

# One compile command of the tree's build; the core's files are compiled without widget paths.
command_for() { # TARGET FILE EXTRA_FLAGS
    printf '{\n  "directory": "%s",\n  "command": "/usr/bin/c++ -I%s/src -isystem %s/QtCore -isystem %s -isystem %s/QtGui %s -o src/CMakeFiles/%s.dir/%s.o -c %s/%s",\n  "file": "%s/%s"\n}' \
        "$t/build" "$t" "$qt" "$qt" "$qt" "$3" "$1" "$2" "$t" "$2" "$t" "$2"
}

make_tree() {
    rm -rf "$t"
    mkdir -p "$t/build" "$t/src"/{common,device,jobdb,browser/ui,reports/ReportEngine,reports/ui,app/ui}
    echo '#include <QString>' >"$t/src/common/Text.h"
    echo '#include "common/Text.h"' >"$t/src/device/Link.cpp"
    printf '#include "device/Link.h"\n#include "SameFolder.h"\n' >"$t/src/jobdb/Store.cpp"
    echo '#include "jobdb/Store.h"' >"$t/src/browser/Tree.cpp"
    echo '#include "common/Text.h"' >"$t/src/reports/ReportEngine/Engine.cpp"
    printf '#include "reports/ReportEngine/Engine.h"\n#include "browser/Tree.h"\n#include <QPdfWriter>\n' \
        >"$t/src/reports/Report.cpp"
    printf '#include "reports/Report.h"\n#include <QPrinter>\n' >"$t/src/reports/ui/Printer.cpp"
    printf '#include "browser/Tree.h"\n#include "reports/ui/Printer.h"\n' >"$t/src/app/ui/MainForm.cpp"
    echo '#include <QApplication>' >"$t/src/app/main.cpp"
    # The backward includes the check still tolerates must exist in the tree, or it reports them gone.
    sed -nE 's/^ *\["(src\/[^ "]+) ([a-z]+)"\]=.*/\1 \2/p' "$here/check-dependencies.sh" |
        while read -r file to; do
            mkdir -p "$(dirname "$t/$file")"
            echo "#include \"$to/Frame.h\"" >>"$t/$file"
        done
    printf '# Working\n## Dependencies between subsystems\n- `reports` → `browser`: a report prints the rows of a tree\n## Other\n' \
        >"$t/HACKING.md"
    {
        echo '['
        command_for tamvik_core reports/Report.cpp ''
        echo ','
        command_for tamvik_ui reports/ui/Printer.cpp "-isystem $qt/QtWidgets -isystem $qt/QtPrintSupport"
        echo ']'
    } >"$t/build/compile_commands.json"
}

failures=0
run_case() { # NAME EXPECTED_MESSAGE_OR_EMPTY [COMMAND]
    local name=$1 expected=$2 output status=0
    make_tree
    [[ $# -lt 3 ]] || (cd "$t" && eval "$3")
    output=$("$here/check-dependencies.sh" "$t/build" "$t" 2>&1) || status=$?
    if [[ -z "$expected" && $status -ne 0 ]] || [[ -n "$expected" && ($status -eq 0 || "$output" != *"$expected"*) ]]; then
        echo "FAIL: $name (status $status)"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

run_case "a tree that keeps the rules" ""
run_case "widget class header in the core" 'src/jobdb/Store.cpp:3: core file includes <QWidget> (QtWidgets)' \
    'echo "#include <QWidget>" >>src/jobdb/Store.cpp'
run_case "printer header in the core" 'core file includes <QPrinter> (QtPrintSupport)' \
    'echo "#include <QPrinter>" >>src/reports/Report.cpp'
run_case "widget module path in the core" 'core file includes <QtWidgets/QLabel> (QtWidgets)' \
    'echo "#include <QtWidgets/QLabel>" >>src/device/Link.cpp'
run_case "window header in the core" 'core file includes the window header "reports/ui/Printer.h"' \
    'echo "#include \"reports/ui/Printer.h\"" >>src/reports/Report.cpp'
run_case "include of a subsystem above" 'jobdb includes "reports/Report.h" of reports, which lies above it' \
    'echo "#include \"reports/Report.h\"" >>src/jobdb/Store.cpp'
run_case "window of a lower subsystem including the program" 'browser includes "app/ui/MainForm.h" of app' \
    'echo "#include \"app/ui/MainForm.h\"" >>src/browser/ui/Pane.cpp'
run_case "unlisted include between middle subsystems" 'list browser → reports with its reason in HACKING.md' \
    'echo "#include \"reports/Report.h\"" >>src/browser/Tree.cpp'
run_case "listed includes that make a circle" 'make a circle through browser' \
    'echo "#include \"reports/Report.h\"" >>src/browser/Tree.cpp &&
     sed -i "/^## Other/i - \`browser\` → \`reports\`: both ways" HACKING.md'
run_case "listed include outside the middle subsystems" 'HACKING.md lists jobdb → reports' \
    'sed -i "/^## Other/i - \`jobdb\` → \`reports\`: upward" HACKING.md'
run_case "report engine including the reports above it" 'the report engine includes "reports/Report.h"' \
    'echo "#include \"reports/Report.h\"" >>src/reports/ReportEngine/Engine.cpp'
run_case "core compiled with the widget include path" 'Report.cpp is compiled with the include path of QtWidgets' \
    "sed -i '0,/-isystem/s##-isystem $qt/QtWidgets -isystem#' build/compile_commands.json"
run_case "no core file among the compile commands" 'no file of tamvik_core' \
    'sed -i "s/tamvik_core/other/" build/compile_commands.json'

((failures == 0)) || {
    echo "$failures case(s) failed"
    exit 1
}
