#!/usr/bin/env bash
# Installs what Lumetra needs, builds it optimised and starts it. Arguments go to the program
# (a file to show).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/bin/lumetra "$@"
