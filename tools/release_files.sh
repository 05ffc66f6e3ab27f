#!/usr/bin/env bash
# The release set, named once: `release_files.sh VERSION` prints each file's name, one a line, in
# the order of the byte values of their names. tools/make_release.sh makes exactly these, CI checks
# the set against it and README.md's Install table names each.
#   mixcalc-VERSION-PROCESSOR-linux.tar.gz, PROCESSOR each of aarch64, armv5tel, armv7l, i686,
#   mips64el, mipsel, ppc64le, riscv64, s390x, x86_64 (tools/make_release.sh says why these)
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
#   mixcalc_VERSION_ARCHITECTURE.deb, ARCHITECTURE each of amd64, arm64, armel, armhf, i386,
#   mips64el, mipsel, ppc64el, riscv64, s390x (`dpkg --print-architecture`)
#       the dynamically linked program, Depends computed for its architecture;
#   SHA256SUMS over the others.
set -euo pipefail
[[ $# -eq 1 && $1 =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "usage: $0 VERSION (as 1.2.3)" >&2; exit 2; }
version=$1
archive() { printf '%s\n' "mixcalc-$version-$1-linux.tar.gz"; }
package() { printf '%s\n' "mixcalc_${version}_$1.deb"; }
echo SHA256SUMS
for processor in aarch64 armv5tel armv7l i686 mips64el mipsel ppc64le riscv64; do
  archive "$processor"
done
echo "mixcalc-$version-run_wasi.mjs"
archive s390x
printf '%s\n' "mixcalc-$version-wasi.wasm" "mixcalc-$version-web.zip" \
  "mixcalc-$version-win32.zip" "mixcalc-$version-win64.zip"
archive x86_64
for architecture in amd64 arm64 armel armhf i386 mips64el mipsel ppc64el riscv64 s390x; do
  package "$architecture"
done
