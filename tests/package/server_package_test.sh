#!/bin/sh
# The score server's package: its files, its configuration file kept as a conffile, a systemd unit
# that systemd accepts and rates as well confined, and the unpacked server starting with the
# packaged settings. Usage: server_package_test.sh <package dir> <version>
set -u
deb="$1/kes-server_$2_amd64.deb"
fail() { echo "FAIL: $*"; [ -f "$work/server.log" ] && cat "$work/server.log"; exit 1; }
[ -f "$deb" ] || fail "no package $deb"

work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

[ "$(dpkg-deb -f "$deb" Package)" = kes-server ] || fail "Package"
dpkg --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$work/files"
sort >"$work/expected" <<'LIST'
-rw-r--r-- root/root ./etc/kes-server/kes-server.conf
-rw-r--r-- root/root ./lib/systemd/system/kes-server.service
-rwxr-xr-x root/root ./usr/bin/kes-server
-rwxr-xr-x root/root ./usr/libexec/kes-server/kes-replay-worker
-rw-r--r-- root/root ./usr/share/doc/kes-server/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/kes-server/copyright
-rw-r--r-- root/root ./usr/share/doc/kes-server/operations.md.gz
-rw-r--r-- root/root ./usr/share/man/man8/kes-server.8.gz
LIST
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the list"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/kes-server/kes-server.conf ||
    fail "the configuration file is not a conffile"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Suggests)" = "msmtp, sqlite3, postgresql-client" ] || fail "Suggests: $(field Suggests)"
for script in postinst prerm postrm; do
    dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - "./$script" | grep -q '^-rwxr-xr-x root/root' ||
        fail "no maintainer script $script, or not 0755 root"
done

dpkg -x "$deb" "$work/root" || fail "dpkg -x"
zcat "$work/root/usr/share/doc/kes-server/operations.md.gz" | grep -q '^## Backup and restore' ||
    fail "the operator's guide is not installed"
[ "$("$work/root/usr/bin/kes-server" --version)" = "kes-server $2" ] || fail "the installed --version"
server="$work/root/usr/bin/kes-server"
readelf -S "$server" | grep -q -e '\.symtab' -e '\.debug_' && fail "the server is not stripped"
# The worker that checks recordings runs from where the package puts it and answers in its line.
worker="$work/root/usr/libexec/kes-server/kes-replay-worker"
"$worker" </dev/null | grep -q '^unreadable ' || fail "the packaged replay worker does not answer"

if command -v systemd-analyze >/dev/null 2>&1; then
    # The unit as installed, but starting the unpacked program.
    sed "s#/usr/bin/kes-server#$server#" "$work/root/lib/systemd/system/kes-server.service" \
        >"$work/kes-server.service"
    systemd-analyze verify --man=no "$work/kes-server.service" || fail "systemd refuses the unit"
    systemd-analyze security --offline=yes --threshold=20 "$work/kes-server.service" >"$work/security" ||
        { cat "$work/security"; fail "the unit is not confined well enough"; }
fi

# The packaged settings start the server; only the port and the database are moved for the test.
"$server" --config "$work/root/etc/kes-server/kes-server.conf" --port 0 \
    --database "$work/kes-server.db" >"$work/server.log" 2>&1 &
server_pid=$!
t=0
until grep -q "listening on" "$work/server.log"; do
    kill -0 "$server_pid" 2>/dev/null || fail "the server did not start with the packaged settings"
    [ "$t" -lt 300 ] || fail "the server did not start within 30 seconds"
    sleep 0.1
    t=$((t + 1))
done
echo "PASS"
