#!/usr/bin/env bash
# Installation and the Debian package, each checked by running what it installed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

expected='v= 5.00; t= 50.00'
answer() { printf '2 20\n3 70\n\n' | "$1" | tail -c 19 | tr -d '\r\n'; }

prefix=$(mktemp -d)
cmake --install build --prefix "$prefix"
test -x "$prefix/bin/mixcalc"
man -l "$prefix/share/man/man1/mixcalc.1.gz" 2>/dev/null | grep -q '^NAME'
[[ "$(answer "$prefix/bin/mixcalc")" == "$expected" ]]
rm -rf "$prefix"

(cd build && cpack -G DEB)
dpkg -i build/mixcalc_*_amd64.deb
[[ "$(answer /usr/bin/mixcalc)" == "$expected" ]]
dpkg -r mixcalc
echo "install and package: ok"
