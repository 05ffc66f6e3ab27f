#!/usr/bin/env bash
# Makes the release set in dist/: the files that tools/release_files.sh names (and says what each
# holds), each from its own preset's build.
# VERSION is the project's (CMakeLists.txt); the run stops if a program, a package or the .exe's
# version resource says another. Two runs from clean trees with the same SOURCE_DATE_EPOCH give
# the same bytes; without one, the newest changelog entry's date is the release's time.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fail() {
  echo "make_release: $*" >&2
  exit 1
}

for tool in cmake:cmake ninja:ninja-build g++:g++ aarch64-linux-gnu-g++:g++-aarch64-linux-gnu \
  i686-linux-gnu-g++:g++-i686-linux-gnu arm-linux-gnueabi-g++:g++-arm-linux-gnueabi \
  arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf mipsel-linux-gnu-g++:g++-mipsel-linux-gnu \
  mips64el-linux-gnuabi64-g++:g++-mips64el-linux-gnuabi64 \
  powerpc64le-linux-gnu-g++:g++-powerpc64le-linux-gnu s390x-linux-gnu-g++:g++-s390x-linux-gnu \
  riscv64-linux-gnu-g++:g++-riscv64-linux-gnu \
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
  i686-w64-mingw32-g++-posix:g++-mingw-w64-i686-posix dpkg-shlibdeps:dpkg-dev file:file \
  zip:zip clang++-14:clang-14 wasm-ld-14:lld-14 wasm-opt:binaryen; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing (Debian: package ${tool#*:})"
done

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p;T;q' doc/changelog)" +%s)
fi
export SOURCE_DATE_EPOCH
# Zip entries hold local times.
export TZ=UTC LC_ALL=C

# The archives are named by what `uname -m` prints where their program runs, as x86_64 and
# aarch64 are. Where it names no one program: MIPS's does not tell the byte order (mipsel,
# mips64el, as GNU names the processors), and 32-bit ARM's names the core, so each ARM archive
# takes the name of the oldest core it runs on: armv5tel (Debian's armel code, soft float) and
# armv7l (armhf's, with VFP). Linked statically, neither needs a system of its float ABI.
archives=(x86_64 aarch64 i686 armv5tel armv7l mipsel mips64el ppc64le s390x riscv64)
# The packages, by `dpkg --print-architecture`.
packages=(amd64 arm64 i386 armel armhf mipsel mips64el ppc64el s390x riscv64)
presets=("${archives[@]/#/release-}" "${packages[@]/#/deb-}" release-win64 release-win32
  release-wasi)
# From scratch: a build left by another run could hold another time stamp.
for preset in "${presets[@]}"; do rm -rf "build-$preset"; done
rm -rf dist build-release-stage
mkdir -p dist build-release-stage
stage=$PWD/build-release-stage

# The libraries whose symbols give the cross-built packages' Depends (cmake/package_checks.cmake),
# but for arm64's and i386's, installed beside the machine's own. riscv64 is Debian 13's. With
# MIXCALC_RELEASE_LIBRARIES naming a folder, they are downloaded into it once and taken from there
# by later runs, so that two builds of one set cannot see the archive change between them.
for architecture in armel armhf mipsel mips64el ppc64el s390x riscv64; do
  suite=bookworm
  [[ $architecture != riscv64 ]] || suite=trixie
  folder=build-libraries-deb-$architecture
  rm -rf "$folder"
  if [[ -n ${MIXCALC_RELEASE_LIBRARIES:-} ]]; then
    shared=$MIXCALC_RELEASE_LIBRARIES/$architecture
    [[ -d $shared/root ]] || tools/debian_libraries.sh "$suite" "$architecture" "$shared" >/dev/null
    ln -s "$shared" "$folder"
  else
    tools/debian_libraries.sh "$suite" "$architecture" "$folder" >/dev/null
  fi
done

for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' \
  build-release-x86_64/CPackConfig.cmake)
[[ -n $version ]] || fail "no version in the build's CPack configuration"
[[ $(head -n 1 doc/changelog) == "mixcalc ($version) "* ]] ||
  fail "the changelog's newest entry is not version $version"

# has_version PROGRAM: the program's --version text names this version.
has_version() {
  grep -qazP "mixcalc ${version//./\\.}\\n\$" "$1" || fail "$1 does not say version $version"
}

# install_program PRESET: the build installed (the program stripped by the install rule) into
# the stage; prints the installed program's path.
install_program() {
  cmake --install "build-$1" --prefix "$stage/$1" >/dev/null
  local program
  program=$(echo "$stage/$1"/bin/mixcalc*)
  has_version "$program"
  echo "$program"
}

# pack_folder FOLDER [PROGRAM]: sets the folder's modes and times to the release's own.
pack_folder() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  [[ -z ${2:-} ]] || chmod 755 "$1/$2"
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

for target in "${archives[@]}"; do
  program=$(install_program "release-$target")
  name=mixcalc-$version-$target-linux
  mkdir "$stage/$name"
  cp "$program" "$stage/$name/mixcalc"
  cp doc/mixcalc.1 README.md LICENSE doc/changelog "$stage/$name/"
  pack_folder "$stage/$name" mixcalc
  tar --create --format=ustar --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -C "$stage" "$name" | gzip -9 -n >"dist/$name.tar.gz"
done

for architecture in "${packages[@]}"; do
  (cd "build-deb-$architecture" && cpack -G DEB >/dev/null)
  package=mixcalc_${version}_$architecture.deb
  [[ -f build-deb-$architecture/$package ]] || fail "cpack made no $package"
  [[ $(dpkg-deb -f "build-deb-$architecture/$package" Version) == "$version" ]] ||
    fail "$package has another version"
  dpkg-deb -x "build-deb-$architecture/$package" "$stage/deb-$architecture"
  has_version "$stage/deb-$architecture/usr/bin/mixcalc"
  cp "build-deb-$architecture/$package" dist/
done

for target in win64:x86_64 win32:i686; do
  windows=${target%%:*}
  program=$(install_program "release-$windows")
  # The whole version resource, read back from the .exe: both versions, every string, and the
  # translation (U.S. English, Unicode) that names the strings' block.
  description=$(sed -n 's/^CMAKE_PROJECT_DESCRIPTION:STATIC=//p' \
    "build-release-$windows/CMakeCache.txt")
  [[ -n $description ]] || fail "no project description in build-release-$windows"
  resources=$("${target#*:}-w64-mingw32-windres" -J coff -i "$program" -O rc)
  for line in "FILEVERSION ${version//./, }, 0" "PRODUCTVERSION ${version//./, }, 0" \
    'BLOCK "040904B0"' "VALUE \"FileDescription\", \"$description\"" \
    "VALUE \"FileVersion\", \"$version\"" 'VALUE "InternalName", "mixcalc"' \
    "VALUE \"LegalCopyright\", \"$(head -n 1 LICENSE)\"" 'VALUE "OriginalFilename", "mixcalc.exe"' \
    'VALUE "ProductName", "mixcalc"' "VALUE \"ProductVersion\", \"$version\"" \
    'VALUE "Translation", 0x409, 1200' "1 24 /* RT_MANIFEST */" 'level=""asInvoker""'; do
    grep -qF "$line" <<<"$resources" || fail "$program: its resources lack $line"
  done
  name=mixcalc-$version-$windows
  mkdir "$stage/$name"
  cp "$program" "$stage/$name/mixcalc.exe"
  sed 's/$/\r/' README.md >"$stage/$name/README.txt"
  sed 's/$/\r/' LICENSE >"$stage/$name/LICENSE.txt"
  pack_folder "$stage/$name" mixcalc.exe
  (cd "$stage" && zip -X -9 -q "$OLDPWD/dist/$name.zip" "$name/" \
    "$name/mixcalc.exe" "$name/README.txt" "$name/LICENSE.txt")
done

# A module is one file: no folder, no documents beside it. Beside it, node's runner, as Debian
# and others have no other WASI runtime.
has_version build-release-wasi/mixcalc.wasm
cp build-release-wasi/mixcalc.wasm "dist/mixcalc-$version-wasi.wasm"
cp tools/run_wasi.mjs "dist/mixcalc-$version-run_wasi.mjs"
touch -d "@$SOURCE_DATE_EPOCH" "dist/mixcalc-$version-wasi.wasm" "dist/mixcalc-$version-run_wasi.mjs"

# The page: its files as the build gathered them; nothing in it is run by the system.
name=mixcalc-$version-web
cp -R build-release-wasi/web/page "$stage/$name"
has_version "$stage/$name/mixcalc.wasm"
cp README.md LICENSE "$stage/$name/"
pack_folder "$stage/$name"
files=("$name/")
while IFS= read -r file; do files+=("$name/$file"); done < <(cd "$stage/$name" && ls)
(cd "$stage" && zip -X -9 -q "$OLDPWD/dist/$name.zip" "${files[@]}")

(cd dist && sha256sum -- *.tar.gz *.deb *.zip *.wasm *.mjs >SHA256SUMS)
made=$(cd dist && LC_ALL=C ls)
[[ $made == "$(tools/release_files.sh "$version")" ]] ||
  fail "dist/ holds $(xargs <<<"$made"), not the release set that tools/release_files.sh names"
echo "make_release: version $version, SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH, in dist/:"
(cd dist && ls -l -- *)
