#!/usr/bin/env bash
# Takes main-window.png again: the real main window with the demo's job database, under Xvfb.
#   dist/linux/screenshots/make-screenshots.sh [BUILD]     BUILD defaults to build
# Needs the programs built in BUILD, xvfb-run, xdotool and ImageMagick's import
# (apt-get install xvfb xauth xdotool imagemagick).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../../build}")
for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TAMVIK_HOME=$work/home TAMVIK_SPLASH_MS=0
mkdir -p "$TAMVIK_HOME"

# The demo's series, received from the simulated instrument into a new job database.
"$build/tools/devsim/tamvik-devsim" --fast --once >"$work/port" &
for _ in $(seq 100); do
    [[ -s "$work/port" ]] && break
    sleep 0.05
done
TAMVIK_SERIAL_PORTS=$(head -n 1 "$work/port") "$build/tools/cli/tamvik-cli" receive "$work/demo.tvd" --new >/dev/null
wait

# The program with that job database, its window at 1200 x 720 pixels.
cat >"$work/grab.sh" <<GRAB
#!/usr/bin/env bash
set -euo pipefail
"$build/src/app/tamvik" "$work/demo.tvd" &
program=\$!
window=
for _ in \$(seq 100); do
    window=\$(xdotool search --name "Tamvik 2.4 \\\\(Magyar\\\\)" | head -n 1) && [[ -n "\$window" ]] && break
    sleep 0.1
done
xdotool windowmove "\$window" 0 0 windowsize "\$window" 1200 720
sleep 2
import -window "\$window" "$work/main-window.png"
kill "\$program"
wait "\$program" || true
GRAB
chmod +x "$work/grab.sh"
xvfb-run -a -s "-screen 0 1280x800x24" "$work/grab.sh"
convert "$work/main-window.png" -strip "$here/main-window.png"
echo "$here/main-window.png"
