#!/bin/sh
# Every packaged program carries Debian's hardening, as hardening-check reads it from the stripped
# binaries: position-independent, stack protector, checked libc calls, read-only relocations bound
# at start. Control-flow protection is not asked for: Debian 12's own start files (crt1.o) carry no
# CET note, so no program linked there is marked, whatever it was compiled with.
# Usage: hardening_test.sh <package dir> <version>
set -u
command -v hardening-check >/dev/null 2>&1 || { echo "SKIP: hardening-check (devscripts) is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for entry in kelvara-energy-saver:usr/games/kelvara-energy-saver kes-server:usr/bin/kes-server \
    kes-server:usr/libexec/kes-server/kes-replay-worker; do
    deb="$1/${entry%%:*}_$2_amd64.deb"
    [ -f "$deb" ] || { echo "FAIL: no package $deb"; exit 1; }
    dpkg -x "$deb" "$work/root" || { echo "FAIL: dpkg -x $deb"; exit 1; }
    hardening-check --nocfprotection "$work/root/${entry#*:}" || { echo "FAIL: ${entry#*:}"; status=1; }
done
[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
