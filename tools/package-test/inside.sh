# Runs as root inside the clean Debian root: installs the package, starts it
# as ordinary users, sets the computer up for a shared course, and purges it.
#   inside.sh PACKAGE
set -eu
deb=$1
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

step() { echo "== package-test: $*"; }
fail() {
    echo "package-test: FAILED: $*" >&2
    exit 1
}
# Runs a command as an ordinary user, in a clean environment.
as() {
    user=$1
    shift
    runuser -u "$user" -- env -i HOME="/home/$user" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
desktop() {  # desktop USER FOLDER MESSAGE
    as "$1" xvfb-run -a -s "-screen 0 1280x1024x24" sh /tmp/desktop.sh "$exec_line" "$2" "$3"
}

step "apt-get install $deb"
apt-get install -y -q "$deb" >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; fail "apt-get install"; }
dpkg-query -W -f='${Package} ${Version} ${Installed-Size} KiB installed\n' courseshell
dpkg -L courseshell >/tmp/files
useradd -m alice
useradd -m bob
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/courseshell.desktop)
[ -n "$exec_line" ] || fail "the desktop entry has no Exec="

step "the menu entry, no course set up: the user's own copy, said once"
own=/home/alice/.local/share/courseshell/course
desktop alice "$own" yes
desktop alice "$own" no

step "courseshell-setup refuses a database that is a link"
mkdir -p /srv/trap && cp -r /usr/share/courseshell/course/HTML /srv/trap/
ln -s /etc/shadow /srv/trap/Base.mdb
shadow=$(stat -c %a /etc/shadow)
if courseshell-setup /srv/trap; then fail "courseshell-setup took a linked Base.mdb"; fi
[ "$(stat -c %a /etc/shadow)" = "$shadow" ] || fail "courseshell-setup changed /etc/shadow"
[ ! -e /etc/courseshell ] || fail "courseshell-setup set up a refused folder"

step "courseshell-setup for a course in /srv/course"
cp -r /usr/share/courseshell/course /srv/course
chown -R alice /srv/course  # a teacher's folder
courseshell-setup /srv/course
[ "$(courseshell-setup --show)" = /srv/course ] || fail "--show does not name /srv/course"
desktop bob /srv/course no

step "no user changes, deletes or renames the course's files"
for attempt in "rm -f /srv/course/HTML/index.html" "rm -f /srv/course/Base.mdb" \
    "mv /srv/course/HTML /srv/course/gone" "mv /srv/course/Base.mdb /srv/course/gone" \
    "sh -c 'echo x >>/srv/course/HTML/index.html'" "touch /srv/course/docs/new.doc"; do
    if as alice sh -c "$attempt" 2>/dev/null; then fail "alice could: $attempt"; fi
done
[ -f /srv/course/HTML/index.html ] && [ -f /srv/course/Base.mdb ] || fail "a course file went"

step "two users register and store a result, one after the other"
for user in alice bob; do
    (cd /srv/course && as $user /tmp/db_writer session /srv/course $user 1) || fail "$user could not register"
done
users=$(sqlite3 /srv/course/Base.mdb "SELECT Login FROM Users WHERE Login IN ('alice-1', 'bob-1') ORDER BY Login" | tr '\n' ' ')
[ "$users" = "alice-1 bob-1 " ] || fail "users in the one database: '$users'"
results=$(sqlite3 /srv/course/Base.mdb "SELECT count(*) FROM Rezult WHERE user IN ('alice-1', 'bob-1')")
[ "$results" = 2 ] || fail "results in the one database: $results"
[ ! -e /srv/course/Base.mdb-journal ] || fail "a journal was left behind"
echo "package-test: alice-1 and bob-1 registered, with their results, in /srv/course/Base.mdb"

step "a write cut short blocks the others until courseshell-setup runs again"
# alice's sqlite3 dies in the middle of a change, leaving her journal behind.
printf 'BEGIN;\nDELETE FROM Rezult;\n.system kill -9 $PPID\n' | as alice sqlite3 /srv/course/Base.mdb || true
[ -e /srv/course/Base.mdb-journal ] || fail "no journal was left behind"
if (cd /srv/course && as bob /tmp/db_writer session /srv/course bob-blocked 1); then
    fail "bob wrote past alice's journal: the test no longer shows the case it is about"
fi
courseshell-setup /srv/course
[ ! -e /srv/course/Base.mdb-journal ] || fail "courseshell-setup left the journal"
(cd /srv/course && as bob /tmp/db_writer session /srv/course bob-after 1) || fail "bob could not register after the repair"
results=$(sqlite3 /srv/course/Base.mdb "SELECT count(*) FROM Rezult WHERE user IN ('alice-1', 'bob-1', 'bob-after-1')")
[ "$results" = 3 ] || fail "results after the repair: $results"

step "courseshell-setup --none"
courseshell-setup --none
[ ! -e /etc/courseshell ] || fail "/etc/courseshell is still there"
desktop bob /home/bob/.local/share/courseshell/course yes

step "apt-get purge, with a course set up"
courseshell-setup /srv/course
apt-get purge -y -q courseshell >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; fail "apt-get purge"; }
left=0
while read -r path; do
    if [ -e "$path" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
        echo "left behind: $path" >&2
        left=1
    fi
done </tmp/files
[ ! -e /etc/courseshell ] || { echo "left behind: /etc/courseshell" >&2; left=1; }
[ $left -eq 0 ] || fail "the purge left files behind"
[ -f "$own/Base.mdb" ] && [ -f /srv/course/Base.mdb ] || fail "a user's copy or the course folder went with the package"
echo "package-test: nothing of the package is left; the users' copies and /srv/course stay"
