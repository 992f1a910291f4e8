# Sourced by the checks of this folder: fills `files` with the C++ files of the source tree at
# $root (the tracked ones in a git checkout, else every one outside build/), each one that exists.
cpp_files() {
  local listed=() f
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t listed < <(cd "$root" && git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
  else
    mapfile -t listed < <(cd "$root" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
  fi
  files=()
  for f in "${listed[@]}"; do [ -f "$root/$f" ] && files+=("$f"); done
}
