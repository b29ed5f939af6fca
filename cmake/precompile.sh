#!/bin/sh
# Compiler launcher for the precompiled header sets. After the compiler has
# written a set (<name>.pch), it writes <name>.pch.sum: a checksum of the
# command (with the source and build folders left out) and of every header
# the set was made of. The compiler cache hashes that file instead of the set
# itself (CCACHE_PCH_EXTSUM), because clang writes the clone's folder into
# the set and a second clone of the same commit would otherwise miss.
# Usage: precompile.sh <source folder> <compiler command...>
root=$1
shift
"$@" || exit $?
out= dep= prev=
for arg in "$@"; do
  case "$prev" in
    -o) out=$arg ;;
    -MF) dep=$arg ;;
  esac
  prev=$arg
done
case "$out" in
  *.pch) ;;
  *) exit 0 ;;
esac
[ -n "$dep" ] && [ -f "$dep" ] || exit 0
{
  printf '%s\n' "$@"
  # The dependency file: "<target>: <header> <header> \" lines.
  sed -e 's/^[^:]*://' -e 's/\\$//' "$dep" | tr ' ' '\n' | sed '/^$/d' | while read -r header; do
    cat "$header"
  done
} | sed -e "s|$PWD|.|g" -e "s|$root|.|g" | sha256sum > "$out.sum.tmp" \
  && mv "$out.sum.tmp" "$out.sum"
