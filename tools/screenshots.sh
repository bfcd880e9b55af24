#!/bin/sh
# Takes the screenshots the AppStream metainfo names, of the program built in
# BUILD (default build/) on a scratch copy of its sample course, under Xvfb:
#   sh tools/screenshots.sh [BUILD]     -> resources/screenshots/*.png
# Needs xvfb-run, xdotool, xwininfo and imagemagick's import.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$root/resources/screenshots
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$build/course" "$scratch/course"
mkdir -p "$out"

cat >"$scratch/take.sh" <<'TAKE'
set -eu
window() {  # the id of the first window whose name starts with $1, waiting for it
    for _ in $(seq 60); do
        id=$(xwininfo -root -tree | grep "\"$1" | head -n 1 | awk '{print $1}')
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.5
    done
    echo "no window named $1" >&2
    return 1
}
cd "$COURSE"
"$PROGRAM" &
program=$!
trap 'kill $program' EXIT
menu=$(window "Электронный интерактивный учебно-методический")
sleep 3
import -window "$menu" "$OUT/main-menu.png"
# The "Лекции" button, the second on the menu.
xdotool mousemove --window "$menu" 600 178 click 1
sleep 8  # the page loads; the viewer's first window may be replaced meanwhile
viewer=$(window "Лекции")
# Opens the first telecommunications lecture: the branch's "+", then its first topic.
xdotool mousemove --window "$viewer" 10 45 click 1
sleep 1
xdotool mousemove --window "$viewer" 140 63 click 1
sleep 6
import -window "$viewer" "$OUT/lecture.png"
TAKE
COURSE=$scratch/course PROGRAM=$build/courseshell OUT=$out QTWEBENGINE_DISABLE_SANDBOX=1 \
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" sh "$scratch/take.sh"
file "$out"/*.png
