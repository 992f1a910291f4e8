#!/bin/sh
# Debian's package checker finds no error and no warning in any of the packages. Its remarks of
# lesser weight are printed; docs/packaging.md says which ones are accepted and why.
# Usage: lintian_test.sh <package dir>
set -u
command -v lintian >/dev/null 2>&1 || { echo "SKIP: lintian is not installed"; exit 77; }
status=0
for deb in "$1"/*.deb; do
    [ -f "$deb" ] || { echo "FAIL: no package in $1"; exit 1; }
    lintian --fail-on error,warning --info --pedantic "$deb" 2>&1 | grep -v 'root privileges' || true
    lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "FAIL: lintian $deb"; status=1; }
done
[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
