#!/usr/bin/env bash
# Installs what Lumetra needs, builds it optimised and starts it. The arguments are one file to
# show (blanks allowed without quotes); a relative path names a file of the folder run.sh was
# started from.
set -euo pipefail
file="$*"
file="${file//\"/}"
if [ -n "$file" ]; then
    # Against $PWD, so that a folder reached through a symbolic link keeps its name; ".."
    # is resolved by name, the file itself is not resolved.
    [ "${file#/}" = "$file" ] && file="$PWD/$file"
    file="$(realpath --no-symlinks --canonicalize-missing -- "$file")"
fi
cd "$(dirname "$0")"
scripts/install-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -n "$file" ]; then
    exec build/release/bin/lumetra "$file"
fi
exec build/release/bin/lumetra
