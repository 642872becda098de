#!/bin/sh
# Removes the files that the last "make install" recorded in the manifest
# (paths without DESTDIR), each under DESTDIR when one is given, and the
# program's own data folder when it is left empty. Folders shared with other
# programs (bin, man1, the completions folder) stay.
#   usage: uninstall.sh MANIFEST PREFIX [DESTDIR]
set -e
manifest=$1
prefix=${2%/}
destdir=${3%/}
if [ ! -f "$manifest" ]; then
  echo "Nothing to uninstall: $manifest is missing (make install writes it)."
  exit 1
fi
# Refuse before removing anything when the manifest is about another prefix.
while IFS= read -r path || [ -n "$path" ]; do
  [ -z "$path" ] && continue
  case $path in
    "$prefix"/*) ;;
    *)
      echo "$manifest records an install outside PREFIX=$prefix: $path"
      echo "Run make uninstall with the PREFIX you installed with."
      exit 1
      ;;
  esac
done <"$manifest"
while IFS= read -r path || [ -n "$path" ]; do
  [ -z "$path" ] && continue
  target=$destdir$path
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f -- "$target"
    echo "-- Removed: $target"
  else
    echo "-- Not there: $target"
  fi
  dir=$(dirname -- "$target")
  if [ "$(basename -- "$dir")" = keyclacker ] && [ -d "$dir" ]; then
    rmdir -- "$dir" 2>/dev/null && echo "-- Removed: $dir" || true
  fi
done <"$manifest"
