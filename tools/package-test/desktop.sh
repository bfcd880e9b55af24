# Runs inside an X session as an ordinary user: starts the menu entry's
# command and waits for the program's main menu.
#   desktop.sh EXEC FOLDER MESSAGE
# FOLDER: where the program must run. MESSAGE: yes when the start must first
# say where the user's copy is (a box that is then closed with Enter).
set -eu
exec_line=$1 folder=$2 message=$3

fail() {
    echo "package-test: FAILED as $(id -un): $*" >&2
    xwininfo -root -tree | grep '"' >&2 || true
    exit 1
}

# The id of the first window whose name starts with $1, or nothing after 60 s.
window() {
    for _ in $(seq 120); do
        id=$(xwininfo -root -tree | grep "\"$1" | head -n 1 | awk '{print $1}')
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.5
    done
}

# Started as the desktop starts it: the words of Exec= (it has no field codes).
$exec_line &
program=$!
trap 'kill $program 2>/dev/null || true' EXIT

box_title="Электронный интерактивный учебник\""
if [ "$message" = yes ]; then
    box=$(window "$box_title")
    [ -n "$box" ] || fail "no message about the own copy"
    [ -f "$folder/Base.mdb" ] || fail "the message is up but $folder/Base.mdb is not there"
    xdotool key Return
fi
menu=$(window "Электронный интерактивный учебно-методический")
[ -n "$menu" ] || fail "no main menu"
if [ "$message" = no ] && xwininfo -root -tree | grep -q "\"$box_title"; then
    fail "a message came up where none was due"
fi
cwd=$(readlink "/proc/$program/cwd")
[ "$cwd" = "$folder" ] || fail "the program runs in $cwd, not in $folder"
echo "package-test: $(id -un) sees the main menu, running in $cwd"
