#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the project's
# .clang-format; skipped (77) when clang-format is not installed.
set -u
root=${1:?source root}
here=$(cd "$(dirname "$0")" && pwd)
cd "$root" || exit 1
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed: the format check is skipped (scripts/setup-debian.sh installs it)"
  exit 77
fi
. "$here/cpp_files.sh"
cpp_files
# One run over all files; its warnings name every file that is not formatted.
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format --style=file --dry-run --Werror 2>&1)
bad=$(printf '%s\n' "$report" | grep -oE '^[^:]+\.(cpp|h|cc|hpp):[0-9]+:[0-9]+: (error|warning)' | cut -d: -f1 | sort -u)
if [ -n "$bad" ]; then
  echo "not formatted as .clang-format says (run clang-format -i on them):"
  echo "$bad"
  exit 1
fi
echo "${#files[@]} C++ files formatted as .clang-format says"
exit 0
