#!/bin/sh
# The server package's maintainer scripts against a real systemd: a fresh installation starts
# nothing; an enabled server is restarted on the new program by an upgrade (its pid changes) and
# keeps running through a reload; removal stops it; purge leaves no link and no record of one.
# systemd runs as PID 1 of a throw-away copy of this machine (boot_systemd.sh), so nothing is
# installed here. Where no namespace can be made (an unprivileged container), the same scripts run
# against this machine's dpkg with systemd's offline tools, which covers the links only; the
# packages are purged again.
# Usage: service_test.sh <package dir> <version>
set -u
here=$(cd "$(dirname "$0")" && pwd)
deb="$1/kes-server_$2_amd64.deb"
work=$(mktemp -d)
box=
box_cgroup=
fail() {
    echo "FAIL: $*"
    [ -n "$box" ] && inside journalctl --no-pager -u kes-server 2>/dev/null | tail -n 30
    exit 1
}
[ -f "$deb" ] || fail "no package $deb"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: dpkg -i needs root"; exit 77; }
for tool in unshare nsenter dpkg-deb; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing"; exit 77; }
done

cleanup() {
    if [ -n "$box" ]; then
        kill -KILL "$box" 2>/dev/null
        wait "$box" 2>/dev/null
    fi
    # systemd's own cgroups under ours, leaves first, once their processes are gone.
    if [ -n "$box_cgroup" ] && [ -d "$box_cgroup" ]; then
        t=0
        while ! find "$box_cgroup" -depth -type d -exec rmdir {} + 2>/dev/null && [ "$t" -lt 50 ]; do
            sleep 0.1
            t=$((t + 1))
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The same package at a higher version: what an upgrade unpacks over a running server.
next="$2+1"
dpkg --compare-versions "$next" gt "$2" || fail "$next is not higher than $2"
dpkg-deb -R "$deb" "$work/next" || fail "dpkg-deb -R"
sed -i "s/^Version: .*/Version: $next/" "$work/next/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/next" "$work/kes-server_next.deb" >/dev/null || fail "dpkg-deb -b"
rm -rf "$work/next"
cp "$deb" "$work/kes-server.deb"

wait_for() {  # wait_for <seconds> <shell test>
    t=0
    while [ "$t" -lt "$(($1 * 10))" ]; do eval "$2" && return 0; sleep 0.1; t=$((t + 1)); done
    return 1
}
inside() { nsenter -t "$box" -m -p -n -C -r -w -- "$@"; }

# systemd in a box of its own, when this machine lets us make one.
start_box() {
    command -v findmnt >/dev/null 2>&1 && [ -x /lib/systemd/systemd ] || return 1
    root_cgroup=$(findmnt -n -t cgroup2 -o TARGET | head -n 1)
    [ -n "$root_cgroup" ] || return 1
    box_cgroup="$root_cgroup/kes-service-test-$$"
    mkdir "$box_cgroup" 2>/dev/null || { box_cgroup=; return 1; }
    mkdir "$work/box"
    # shellcheck disable=SC2016
    sh -c 'echo $$ >"$1/cgroup.procs" && exec unshare --pid --mount --net --cgroup --fork --kill-child "$2" "$3"' \
        sh "$box_cgroup" "$here/boot_systemd.sh" "$work/box" >"$work/box.log" 2>&1 &
    box=$!
    # The box's systemd is the child of unshare.
    wait_for 10 'pid=$(cat /proc/$box/task/$box/children 2>/dev/null) && [ -n "$pid" ]' || return 1
    box=${pid%% *}
    wait_for 60 'state=$(inside systemctl is-system-running 2>/dev/null); [ "$state" = running ] || [ "$state" = degraded ]'
}

main_pid() { inside systemctl show -p MainPID --value kes-server; }
started() { inside journalctl -u kes-server --no-pager | grep -c "listening on"; }
state() { inside systemctl is-active kes-server; }
no_links() {  # the unit's links, masks and deb-systemd-helper's records of them
    inside find /etc/systemd/system /var/lib/systemd -name 'kes-server.service*' | grep . && return 1
    return 0
}

if start_box; then
    echo "systemd $(inside systemctl --version | head -n 1 | cut -d' ' -f2) as PID 1 of a throw-away root"
    # A container image's policy-rc.d (Docker's refuses every action) is not the machine under
    # test: the box is an ordinary system that lets packages start their services.
    inside rm -f /usr/sbin/policy-rc.d
    # Into the box's own files: its systemd may mount a tmpfs over /tmp.
    for f in kes-server.deb kes-server_next.deb; do
        inside sh -c "mkdir -p /var/tmp/kes-test && cat >/var/tmp/kes-test/$f" <"$work/$f" || fail "copy $f"
    done
    inside dpkg -i /var/tmp/kes-test/kes-server.deb >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
    [ "$(state)" = inactive ] || fail "a fresh installation started the server: $(state)"
    inside systemctl enable --now kes-server >/dev/null 2>&1 || fail "systemctl enable --now"
    wait_for 30 'inside journalctl -u kes-server --no-pager | grep -q "listening on"' ||
        fail "the packaged unit did not start the server"
    first=$(main_pid)
    [ "$first" -gt 0 ] || fail "no main pid"
    inside systemctl reload kes-server || fail "systemctl reload"
    wait_for 10 'inside journalctl -u kes-server --no-pager | grep -q "reload"' || fail "SIGHUP was not taken"
    [ "$(state)" = active ] && [ "$(main_pid)" = "$first" ] || fail "a reload stopped the server"

    inside dpkg -i /var/tmp/kes-test/kes-server_next.deb >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "the upgrade"; }
    wait_for 30 '[ "$(state)" = active ] && [ "$(main_pid)" != "$first" ] && [ "$(main_pid)" != 0 ]' ||
        fail "the upgrade did not restart the server ($first, now $(main_pid), $(state))"
    second=$(main_pid)
    inside readlink "/proc/$second/exe" | grep -q deleted && fail "the server runs the old program"

    # The operator's guide: a backup of the running server's database in the unit's state folder,
    # then the restore, after which the unit starts on the copy.
    inside kes-server backup /var/tmp/kes-test/copy.db --config /etc/kes-server/kes-server.conf >/dev/null ||
        fail "kes-server backup of the running server"
    inside systemctl stop kes-server
    inside sh -c 'owner=$(stat -L -c %u /var/lib/kes-server) &&
        rm -f /var/lib/kes-server/scores.db-wal /var/lib/kes-server/scores.db-shm &&
        install -m 600 -o "$owner" -g "$owner" /var/tmp/kes-test/copy.db /var/lib/kes-server/scores.db' ||
        fail "the restore"
    starts=$(started)
    inside systemctl start kes-server
    wait_for 30 '[ "$(started)" -gt "$starts" ]' || fail "the server did not start on the restored copy"
    sleep 1
    [ "$(state)" = active ] || fail "the server on the restored copy is $(state)"

    # PostgreSQL on the same machine starting after the server, its password in a file that only
    # root reads, handed over by the unit: the server fails, is started again, and serves once the
    # database is there. Debian makes the cluster when postgresql-15 is installed.
    if inside test -d /etc/postgresql/15/main; then
        password='pw@x&y:z'
        inside sh -c "umask 077 && printf '%s\\n' '$password' >/etc/kes-server/db-password"
        inside mkdir -p /etc/systemd/system/kes-server.service.d
        printf '[Service]\nLoadCredential=db-password:/etc/kes-server/db-password\n' |
            inside sh -c 'cat >/etc/systemd/system/kes-server.service.d/database.conf'
        inside sed -i -e 's#^database = .*#database = postgresql://kes@127.0.0.1:5432/kes?connect_timeout=2#' \
            -e '$a database-password-file = /run/credentials/kes-server.service/db-password' \
            /etc/kes-server/kes-server.conf
        inside systemctl daemon-reload
        inside systemctl restart kes-server
        wait_for 30 '[ "$(inside systemctl show -p NRestarts --value kes-server)" -ge 1 ]' ||
            fail "the server without its database was not started again"
        [ "$(state)" != failed ] || fail "the unit gave up at once"
        inside systemctl start postgresql@15-main || fail "PostgreSQL did not start"
        inside runuser -u postgres -- psql -qc "CREATE ROLE kes LOGIN PASSWORD '$password'" &&
            inside runuser -u postgres -- createdb -O kes kes || fail "the role and the database"
        wait_for 30 'inside journalctl -u kes-server --no-pager | grep -q "(PostgreSQL, schema"' ||
            fail "the server did not come up once the database did"
        [ "$(state)" = active ] || fail "the server on PostgreSQL is $(state)"
        inside journalctl -u kes-server --no-pager | grep -qF "$password" && fail "the password reached the log"
        inside rm -rf /etc/systemd/system/kes-server.service.d /etc/kes-server/db-password
        inside systemctl daemon-reload
    else
        echo "no PostgreSQL cluster here: the database starting after the server is not tried"
    fi

    last=$(main_pid)
    inside dpkg -r kes-server >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
    [ "$(state)" = inactive ] || fail "removal left the server $(state)"
    inside kill -0 "$last" 2>/dev/null && fail "removal left the server's process"
    inside dpkg -P kes-server >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -P"; }
    no_links || fail "purge left a link or a record of one"
    echo "PASS"
    exit 0
fi

# No box: this machine's dpkg, and systemd's tools offline. Another kes-server here is left alone.
[ -s "$work/box.log" ] && cat "$work/box.log"
[ -n "$box" ] && kill -KILL "$box" 2>/dev/null
box=
echo "no systemd could be started here: the links only, with dpkg on this machine"
dpkg-query -W -f='${Status}' kes-server 2>/dev/null | grep -q installed &&
    { echo "SKIP: kes-server is installed on this machine"; exit 77; }
inside() { "$@"; }
purge() { dpkg -P kes-server >/dev/null 2>&1; }
trap 'purge; cleanup' EXIT
[ ! -d /run/systemd/system ] || { echo "SKIP: systemd runs this machine but no box was made"; exit 77; }
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
[ "$(systemctl --root=/ is-enabled kes-server)" = disabled ] || fail "installed enabled"
systemctl --root=/ enable kes-server >/dev/null 2>&1 || fail "systemctl --root=/ enable"
dpkg -i "$work/kes-server_next.deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "the upgrade"; }
[ "$(systemctl --root=/ is-enabled kes-server)" = enabled ] || fail "the upgrade lost the link"
dpkg -r kes-server >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
[ "$(readlink /etc/systemd/system/kes-server.service)" = /dev/null ] || fail "removal did not mask the unit"
dpkg -P kes-server >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -P"; }
no_links || fail "purge left a link or a record of one"
echo "PASS (links only: no systemd to start the server)"
