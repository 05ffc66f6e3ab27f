#!/usr/bin/env bash
# The release set, named once: `release_files.sh VERSION` prints each file's name, one a line, in
# the order of the byte values of their names. tools/make_release.sh makes exactly these, CI checks
# the set against it and README.md's Install table names each.
#   mixcalc-VERSION-aarch64-linux.tar.gz, mixcalc-VERSION-x86_64-linux.tar.gz
#       the static, stripped program, its manual page, README.md, LICENSE and the changelog;
#   mixcalc-VERSION-run_wasi.mjs
#       tools/run_wasi.mjs, the runner that starts the .wasm under node, as it is;
#   mixcalc-VERSION-wasi.wasm
#       the WebAssembly program for any WASI (preview 1) runtime, as it is;
#   mixcalc-VERSION-web.zip
#       the page that runs the program in a browser (the program made asynchronous by wasm-opt),
#       README.md and LICENSE, one folder to put on any static web server;
#   mixcalc-VERSION-win32.zip, mixcalc-VERSION-win64.zip
#       the stripped .exe with its version resource and manifest, README.txt and LICENSE.txt;
#   mixcalc_VERSION_amd64.deb, mixcalc_VERSION_arm64.deb
#       the dynamically linked program, Depends computed for its architecture;
#   SHA256SUMS over the others.
set -euo pipefail
[[ $# -eq 1 && $1 =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "usage: $0 VERSION (as 1.2.3)" >&2; exit 2; }
version=$1
printf '%s\n' SHA256SUMS \
  "mixcalc-$version-aarch64-linux.tar.gz" "mixcalc-$version-run_wasi.mjs" \
  "mixcalc-$version-wasi.wasm" \
  "mixcalc-$version-web.zip" "mixcalc-$version-win32.zip" "mixcalc-$version-win64.zip" \
  "mixcalc-$version-x86_64-linux.tar.gz" "mixcalc_${version}_amd64.deb" \
  "mixcalc_${version}_arm64.deb"
