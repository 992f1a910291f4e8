#!/usr/bin/env bash
# Fails when a C++ file declares a constant with a "k" prefix (kPageSize): constants are named in
# plain camelCase (pageSize) like every other name.
set -u
root=${1:?source root}
cd "$root" || exit 1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
hits=$(printf '%s\0' "${existing[@]}" |
  xargs -0 grep -nE '\b(constexpr|const)\b[^;()]*[ *&,]k[A-Z][A-Za-z0-9_]*\s*(=|\{|\[|;|,)' || true)
if [ -n "$hits" ]; then
  echo "constants named with a k prefix (name them in plain camelCase):"
  echo "$hits"
  exit 1
fi
echo "${#existing[@]} C++ files declare no k-prefixed constant"
exit 0
