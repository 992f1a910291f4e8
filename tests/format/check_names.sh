#!/usr/bin/env bash
# Fails when a C++ file declares a constant with a "k" prefix (kPageSize): constants are named in
# plain camelCase (pageSize) like every other name.
set -u
root=${1:?source root}
here=$(cd "$(dirname "$0")" && pwd)
cd "$root" || exit 1
. "$here/cpp_files.sh"
cpp_files
hits=$(printf '%s\0' "${files[@]}" |
  xargs -0 grep -nE '\b(constexpr|const)\b[^;()]*[ *&,]k[A-Z][A-Za-z0-9_]*\s*(=|\{|\[|;|,)' || true)
if [ -n "$hits" ]; then
  echo "constants named with a k prefix (name them in plain camelCase):"
  echo "$hits"
  exit 1
fi
echo "${#files[@]} C++ files declare no k-prefixed constant"
exit 0
