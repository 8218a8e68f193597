#!/usr/bin/env bash
# Checks that every tracked .cpp/.h file is formatted as .clang-format says; names each file that
# differs and exits non-zero. `clang-format -i FILE` formats a file.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "check-format: every source file is formatted"
