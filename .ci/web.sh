#!/usr/bin/env bash
# The page in real browsers: the WASI program, asyncified (binaryen's wasm-opt), with the page's
# files, driven in headless Chromium and Firefox by puppeteer-core (tests/web, pinned by its lock
# file). Prints where the screenshots of the finished dialogues are.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

apt-get update -q >/dev/null
apt_install "${packages_wasi[@]}" "${packages_browsers[@]}" >/dev/null
install_node
echo "node $(node --version), npm $(npm --version), $(chromium --version), $(firefox-esr --version)"
done_with "packages"

npm ci --prefix tests/web --no-audit --no-fund
done_with "puppeteer-core"

# The program and the page only; the WASI step builds and runs the rest of the suite.
cmake --preset wasi >/dev/null
cmake --build --preset wasi --target web
done_with "the program and the page"

rm -rf build-wasi/tests/web/screenshots
run_tests wasi -L '^browser$' --verbose
ls -1 "$PWD"/build-wasi/tests/web/screenshots/*.png | sed 's/^/screenshot: /'
done_with "the page in headless Chromium and Firefox"
