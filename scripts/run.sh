#!/usr/bin/env bash
# Installs the dependencies, builds Tarvoline and starts it (optionally with a file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLINE_TESTS=OFF >/dev/null
cmake --build build/app -j "$(nproc)" --target tarvoline
bash scripts/make-demo-job.sh >/dev/null
exec build/app/bin/tarvoline "$@"
