#!/usr/bin/env bash
# Builds the page and tests it: the core under node against build/zuro-run (build that
# first), then the page in headless Chromium, then what differs between engines in each one
# installed (Chromium, Firefox ESR, WebKitGTK), and saving through Chromium's own picker.
set -euo pipefail
cd "$(dirname "$0")/.."
web/build.sh
node --test web/tests/
/usr/bin/python3 web/tests/page_test.py
/usr/bin/python3 web/tests/check_test.py
/usr/bin/python3 web/tests/engines_test.py
/usr/bin/python3 web/tests/picker_test.py
# The page and the gradebook as zuro-class serves them (build/zuro-class).
/usr/bin/python3 web/tests/class_page_test.py
