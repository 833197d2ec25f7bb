#!/usr/bin/env bash
# Builds the page into build/web: build/web/site/ as a web server serves it, and
# build/web/zuro.html, the same page in one file.
set -euo pipefail
cd "$(dirname "$0")/.."
# emscripten's tools look for their node modules (acorn) here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f build/web/build.ninja ]; then
    emcmake cmake -S web -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/web -j "${ZURO_JOBS:-$(nproc)}" >/dev/null
