#!/bin/sh
# A course folder set up with courseshell-setup and shared by real user
# accounts, attacked by one of them as a student with a shell can:
#   - links at the names the teacher's tools write (results, question bank),
#   - a journal of their own (empty and closed, a link, a hot one of a write
#     killed half-way), a WAL database whose WAL and index they closed,
#   - results that are no number, a date in the hour the clocks skip.
# Each case checks that nothing was written through a link, that
# courseshell-setup repairs the folder (or refuses and leaves it as it was),
# that another student registers afterwards, and that the export writes
# every row. Run as root: it creates the accounts (useradd) and removes them
# at its end, whatever happens; as another user it is skipped.
#
#   shared_folder.sh SETUP RESULTS BANK DB_WRITER SAMPLE_DATABASE
set -eu

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root, to create the students' accounts (useradd) and run courseshell-setup"
    exit 77
fi
for tool in useradd userdel runuser sqlite3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ $# -eq 5 ] || { echo "usage: $0 SETUP RESULTS BANK DB_WRITER SAMPLE_DATABASE" >&2; exit 2; }

work=$(mktemp -d /tmp/shared-folder-XXXXXX)
chmod 0755 "$work"
# Accounts of this run only; a name of this process so that runs side by
# side never meet.
student1=csh$$a
student2=csh$$b
teacher=csh$$t
holder_pid=
cleanup() {
    status=$?
    if [ -n "$holder_pid" ]; then kill -9 "$holder_pid" 2>/dev/null || true; fi
    exec 3>&- 2>/dev/null || true
    for u in "$student1" "$student2" "$teacher"; do
        if id "$u" >/dev/null 2>&1; then userdel -r "$u" >/dev/null 2>&1 || userdel "$u" || true; fi
    done
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# The programs where every account may run them.
mkdir "$work/bin"
cp "$1" "$work/bin/courseshell-setup"
cp "$2" "$work/bin/courseshell-results"
cp "$3" "$work/bin/courseshell-bank"
cp "$4" "$work/bin/db_writer"
chmod 0755 "$work/bin"/*
sample=$5
mkdir "$work/home" "$work/root-only" "$work/marks"
chmod 0755 "$work/home"
# Where the students' sessions leave their process id and their markers.
chmod 1777 "$work/marks"
chmod 0700 "$work/root-only"
for u in "$student1" "$student2" "$teacher"; do
    useradd -m -d "$work/home/$u" -s /bin/sh "$u"
done

course=$work/course
export COURSESHELL_SETUP_FILE="$work/etc/course"
failures=0
say() { echo "$*"; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...: one expectation of a case
    what=$1
    shift
    if "$@"; then echo "  ok: $what"; else fail "$what"; fi
}

# A command as one of the accounts, in the course folder.
as() {
    user=$1
    shift
    runuser -u "$user" -- env -i HOME="$work/home/$user" PATH=/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/home/$user" sh -c "cd '$course' && $*"
}
setup() { "$work/bin/courseshell-setup" "$course" >"$work/setup.out" 2>&1; }
mode_of() { stat -c %a "$1"; }
owner_of() { stat -c %U "$1"; }
set_up_fresh() {
    rm -rf "$course"
    mkdir "$course"
    cp "$sample" "$course/Base.mdb"
    setup || { cat "$work/setup.out"; fail "courseshell-setup on a fresh folder"; }
}
folder_is_set_up() {
    [ "$(mode_of "$course")" = 1777 ] && [ "$(mode_of "$course/Base.mdb")" = 666 ] &&
        [ "$(owner_of "$course/Base.mdb")" = root ] &&
        [ ! -e "$course/Base.mdb-journal" ] && [ ! -L "$course/Base.mdb-journal" ] &&
        [ ! -e "$course/Base.mdb-wal" ] && [ ! -e "$course/Base.mdb-shm" ]
}
rollback_mode() { [ "$(od -An -tu1 -j18 -N2 "$course/Base.mdb" | tr -s ' ')" = " 1 1" ]; }
count() { sqlite3 -init /dev/null "$course/Base.mdb" "$1"; }
registers() {  # registers ACCOUNT TAG: the program's registration stores a user
    as "$1" "'$work/bin/db_writer' register '$course' '$2' 1" >"$work/register.out" 2>&1 &&
        [ "$(count "SELECT count(*) FROM Users WHERE Login = '$2-1'")" = 1 ]
}
register_refused_naming() {  # ACCOUNT TAG FILE: refused, the message names FILE (a pattern) and the repair
    ! as "$1" "'$work/bin/db_writer' register '$course' '$2' 1" >"$work/register.out" 2>&1 &&
        grep -q "«$3»" "$work/register.out" && grep -q "courseshell-setup $course" "$work/register.out" &&
        echo "      $(head -n 1 "$work/register.out")"
}
same_bytes() { cmp -s "$1" "$2"; }

# A sqlite3 session of a student kept open: commands are written to it on
# fd 3 as the test goes; $holder_pid is its process.
hold_open() {
    rm -f "$work/feed" "$work/marks/holder.pid"
    mkfifo "$work/feed"
    runuser -u "$1" -- sh -c "umask 077; cd '$course'; echo \$\$ >'$work/marks/holder.pid'; exec sqlite3 -init /dev/null -batch Base.mdb" \
        <"$work/feed" >"$work/holder.out" 2>&1 &
    exec 3>"$work/feed"
    n=0
    until [ -s "$work/marks/holder.pid" ]; do
        n=$((n + 1))
        [ $n -lt 1200 ] || { echo "FAIL: the student's sqlite3 session did not start"; exit 1; }
        sleep 0.05
    done
    holder_pid=$(cat "$work/marks/holder.pid")
}
# Waits until the held session has run everything written to it so far.
wait_held() {
    rm -f "$work/marks/marker"
    echo ".shell touch '$work/marks/marker'" >&3
    n=0
    until [ -e "$work/marks/marker" ]; do
        n=$((n + 1))
        [ $n -lt 1200 ] || { fail "the held sqlite3 session does not answer"; return 1; }
        sleep 0.05
    done
}
kill_held() {
    kill -9 "$holder_pid"
    while kill -0 "$holder_pid" 2>/dev/null; do sleep 0.05; done
    holder_pid=
    exec 3>&-
}

say "== case 1: links at the names the teacher's tools write, root runs them in the course folder"
set_up_fresh
victim=$work/root-only/backup.sh
printf '#!/bin/sh\necho original\n' >"$victim"
chmod 0700 "$victim"
cp "$victim" "$work/victim.orig"
# A login that is a command once a script runs the file as one.
count "INSERT INTO Rezult (user, result, datatest) VALUES ('x' || char(10) || '\$(id>$work/pwned)', '50', '2026-11-30 10:00:00')"
for attack in "results.csv:results.csv" "results.xlsx:results.xlsx" "results.xlsx.part:results.xlsx" \
    "bank.xml:bank.xml" "bank.gift:bank.gift"; do
    planted=${attack%%:*}
    target=${attack#*:}
    rm -f "$course/$planted" "$course/$target"
    as "$student1" "ln -s '$victim' '$planted'"
    case $target in
        bank.*) tool="'$work/bin/courseshell-bank' export $target" ;;
        *) tool="'$work/bin/courseshell-results' $target" ;;
    esac
    (cd "$course" && sh -c "$tool") >"$work/tool.out" 2>&1 || { cat "$work/tool.out"; fail "$tool after a link at $planted"; }
    check "link at $planted: $victim unchanged" same_bytes "$victim" "$work/victim.orig"
    check "link at $planted: $target is root's own file" \
        sh -c "[ -f '$course/$target' ] && [ ! -L '$course/$target' ] && [ \"\$(stat -c %U '$course/$target')\" = root ]"
    if [ "$planted" != "$target" ]; then
        check "link at $planted: left as it was" [ -L "$course/$planted" ]
    fi
done
check "no command of the results ran" [ ! -e "$work/pwned" ]

say "== case 1b: a teacher without root exports where a student put a link: refused, nothing written"
printf 'the teacher\047s notes\n' >"$work/home/$teacher/notes.txt"
chown "$teacher" "$work/home/$teacher/notes.txt"
cp "$work/home/$teacher/notes.txt" "$work/notes.orig"
rm -f "$course/out.csv"
as "$student1" "ln -s '$work/home/$teacher/notes.txt' out.csv"
if as "$teacher" "'$work/bin/courseshell-results' out.csv" >"$work/tool.out" 2>&1; then
    fail "courseshell-results replaced another user's link"
fi
check "refused with a message naming the file and the other user" grep -q "out.csv.*другого пользователя" "$work/tool.out"
check "the teacher's notes unchanged" same_bytes "$work/home/$teacher/notes.txt" "$work/notes.orig"
check "the link left as it was" [ -L "$course/out.csv" ]
check "nothing left beside it" sh -c "! ls -A '$course' | grep -q '^\.out\.csv'"

say "== case 2: an empty journal of a student's, closed to the others (umask 077)"
set_up_fresh
as "$student1" "umask 077; : > Base.mdb-journal"
check "another student's registration is refused naming the journal and courseshell-setup" \
    register_refused_naming "$student2" first "$course/Base.mdb-journal"
check "courseshell-setup repairs the folder" setup
check "the folder is set up again: 1777, Base.mdb 0666, no journal" folder_is_set_up
check "the other student registers afterwards" registers "$student2" second

say "== case 3: a link to another student's notes as the journal"
printf 'student two\047s notes\n' >"$work/home/$student2/notes.txt"
chown "$student2" "$work/home/$student2/notes.txt"
cp "$work/home/$student2/notes.txt" "$work/notes2.orig"
as "$student1" "ln -s '$work/home/$student2/notes.txt' Base.mdb-journal"
check "another student's registration is refused naming the link" \
    register_refused_naming "$student2" third "$course/Base.mdb-journal"
check "courseshell-setup repairs the folder" setup
check "the folder is set up again" folder_is_set_up
check "the notes behind the link unchanged" same_bytes "$work/home/$student2/notes.txt" "$work/notes2.orig"
check "the other student registers afterwards" registers "$student2" fourth

say "== case 4: WAL mode, a committed row in the WAL, WAL and index closed (600), the holder killed"
hold_open "$student1"
echo "PRAGMA journal_mode=WAL; INSERT INTO Rezult (user, result, datatest) VALUES ('walrow', '70', '2026-12-01 10:00:00');" >&3
echo ".shell chmod 600 Base.mdb-wal Base.mdb-shm" >&3
wait_held
kill_held
check "the committed row is only in the WAL" [ -s "$course/Base.mdb-wal" ]
check "another student's registration is refused naming the WAL or its index" \
    register_refused_naming "$student2" fifth "$course/Base.mdb-\(wal\|shm\)"
check "courseshell-setup repairs the folder" setup
check "the folder is set up again, no WAL or index left" folder_is_set_up
check "the database is back in rollback-journal mode" rollback_mode
check "the row committed in the WAL is kept" [ "$(count "SELECT count(*) FROM Rezult WHERE user = 'walrow'")" = 1 ]
check "the other student registers afterwards" registers "$student2" sixth

say "== case 4b: a write killed half-way leaves a hot journal of a student's"
before=$(count "SELECT count(*) FROM Rezult")
hold_open "$student1"
# A cache of one page spills the change into the database before the
# commit: the journal then holds what must be put back.
echo "PRAGMA cache_size=1; BEGIN; INSERT INTO Rezult (user, result, datatest) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) SELECT 'half', '1', '2026-12-01 10:00:00' FROM c;" >&3
wait_held
kill_held
check "a hot journal is left, the student's" sh -c "[ -s '$course/Base.mdb-journal' ] && [ \"\$(stat -c %U '$course/Base.mdb-journal')\" = '$student1' ]"
check "another student's registration is refused naming the journal" \
    register_refused_naming "$student2" seventh "$course/Base.mdb-journal"
check "courseshell-setup repairs the folder" setup
check "the folder is set up again" folder_is_set_up
check "the write cut short is rolled back" [ "$(count "SELECT count(*) FROM Rezult")" = "$before" ]
check "the database is sound" [ "$(count "PRAGMA integrity_check")" = ok ]
check "the other student registers afterwards" registers "$student2" eighth

say "== case 4c: the database open in a student's process: refused, the folder left as it was"
hold_open "$student1"
echo "SELECT count(*) FROM Users;" >&3
wait_held
if setup; then fail "courseshell-setup repaired under an open database"; fi
check "the refusal names the process and its user" grep -q "$holder_pid ($student1)" "$work/setup.out"
check "the folder is left as it was: 1777, Base.mdb 0666" folder_is_set_up
kill_held
check "the other student registers" registers "$student2" ninth

say "== case 5: results that are no number, or empty"
count "INSERT INTO Rezult (user, result, datatest) VALUES ('petrov', 'abc', '2026-12-02 10:00:00'), ('petrov', '', '2026-12-03 10:00:00')"
rows=$(count "SELECT count(*) FROM Rezult")
(cd "$course" && "$work/bin/courseshell-results" all.csv) >"$work/tool.out" 2>&1 || fail "courseshell-results refused: $(cat "$work/tool.out")"
check "every row written ($rows)" [ "$(($(wc -l <"$course/all.csv") - 1))" -ge "$rows" ]
check "the report counts the rows written as text" grep -q "Из них не числом (записаны как текст): 2" "$work/tool.out"
check "the text result is there" grep -q ";abc" "$course/all.csv"
(cd "$course" && "$work/bin/courseshell-results" all.xlsx) >"$work/tool.out" 2>&1 || fail "courseshell-results to XLSX refused"

say "== case 6: a result stored at 02:30 on the night the clocks go forward, TZ=Europe/Berlin"
[ -e /usr/share/zoneinfo/Europe/Berlin ] || fail "tzdata is not installed: no Europe/Berlin"
count "INSERT INTO Rezult (user, result, datatest) VALUES ('spring', '90', '2024-03-31 02:30:00')"
(cd "$course" && TZ=Europe/Berlin "$work/bin/courseshell-results" spring.csv) >"$work/tool.out" 2>&1 || fail "courseshell-results refused"
check "the date written as stored" grep -q "^spring;;;;;31.03.2024 02:30:00;90" "$course/spring.csv"

say "== case 7: a database a student damaged: refused, the folder left as it was, not read-only"
as "$student1" "printf 'garbage' | dd of=Base.mdb bs=1 seek=4096 conv=notrunc 2>/dev/null; printf 'garbage' | dd of=Base.mdb bs=1 seek=100 conv=notrunc 2>/dev/null"
if setup; then fail "courseshell-setup took a damaged database"; fi
check "the refusal says the database is damaged or unreadable" grep -q "damaged\|cannot be read" "$work/setup.out"
check "the folder is left as it was: 1777, Base.mdb 0666" \
    sh -c "[ \"\$(stat -c %a '$course')\" = 1777 ] && [ \"\$(stat -c %a '$course/Base.mdb')\" = 666 ]"

if [ "$failures" -ne 0 ]; then
    echo "$failures expectation(s) failed"
    exit 1
fi
echo "all cases passed"
