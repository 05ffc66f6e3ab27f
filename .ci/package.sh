#!/usr/bin/env bash
# The manual page, the installed program and the Debian package: lint-clean, the package's program
# linked dynamically while the direct build stays static, the same package from two clean trees,
# and each installed program checked by running it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

apt-get update -q >/dev/null
apt_install lintian mandoc man-db file dpkg-dev git gzip cmake ninja-build g++ >/dev/null

expected='v= 5.00; t= 50.00'
answer() { printf '2 20\n3 70\n\n' | "$1" | tail -c 19 | tr -d '\r\n'; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "manual page:"
mandoc -Tlint -Wstyle doc/mixcalc.1
echo "  mandoc -Tlint: clean"
for locale in C.UTF-8 C; do
  warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l doc/mixcalc.1 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    printf '%s\n' "$warnings"
    exit 1
  fi
  echo "  man --warnings (LC_ALL=$locale): clean"
done

# The direct build, the release suite's: static, installed with its manual page.
cmake --build --preset release --target mixcalc mixcalc_manual
file -L build/mixcalc | grep -q 'statically linked'
prefix=$scratch/prefix
cmake --install build --prefix "$prefix" >/dev/null
test -x "$prefix/bin/mixcalc"
man -l "$prefix/share/man/man1/mixcalc.1.gz" 2>/dev/null | grep -q '^NAME'
[[ "$(answer "$prefix/bin/mixcalc")" == "$expected" ]]
echo "direct build: static, installs and answers"

# The package twice, from clean copies of the checkout at different paths, with one time stamp.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
packages=()
for tree in "$scratch/first" "$scratch/second/tree"; do
  mkdir -p "$tree"
  git archive --format=tar HEAD | tar -x -C "$tree"
  (cd "$tree" && configure_and_build package >/dev/null)
  (cd "$tree/build-deb" && cpack -G DEB >/dev/null)
  packages+=("$(echo "$tree"/build-deb/mixcalc_*_amd64.deb)")
done
cmp "${packages[@]}"
echo "package: identical from two clean trees ($(sha256sum <"${packages[0]}" | cut -c1-16))"

deb=${packages[0]}
lintian --fail-on error,warning --display-info "$deb"
echo "lintian: no error, no warning"
dpkg-deb -x "$deb" "$scratch/unpacked"
file "$scratch/unpacked/usr/bin/mixcalc" | grep -q 'dynamically linked'

dpkg -i "$deb" >/dev/null
[[ "$(answer /usr/bin/mixcalc)" == "$expected" ]]
[[ "$(/usr/bin/mixcalc --version)" == "mixcalc $(dpkg-query -W -f '${Version}' mixcalc)" ]]
man mixcalc 2>/dev/null | grep -q -- '--version'
dpkg -r mixcalc >/dev/null
echo "package: dynamically linked, installs, answers and has its manual page"
