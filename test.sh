#!/usr/bin/env bash
# Installs what Lumetra needs, builds it with its tests and runs them all. Fails when a test
# fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev --timeout 300 "$@"
