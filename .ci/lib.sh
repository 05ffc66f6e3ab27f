# Shared by the CI steps: a configuration is a CMake preset (CMakePresets.json), and its tests run
# on every core. Sourced, not run.

# configure_and_build PRESET [TARGET...]: configures the preset's configuration and builds it,
# or only these targets of it.
configure_and_build() {
  cmake --preset "$1"
  cmake --build --preset "$1" ${2:+--target "${@:2}"}
}

# release_targets TARGET...: builds these targets of the release configuration, which no step
# builds whole (its suite runs as README's test command in the fresh root); configured here when
# the step runs alone.
release_targets() {
  [[ -f build/CMakeCache.txt ]] || cmake --preset release >/dev/null
  cmake --build --preset release --target "$@"
}

# run_tests PRESET [CTEST ARGUMENTS]: the preset's tests, as many at a time as there are cores.
run_tests() {
  ctest --preset "$1" --parallel "$(nproc)" "${@:2}"
}

# run_tables PROGRAM [CTEST ARGUMENTS]: the end-to-end tables, from the release configuration's
# harness, against another build's program (started through MIXCALC_E2E_LAUNCHER, if set). The
# harness stops at once when the setting names no program it can run, and says which one it runs:
# the typical dialogue first, by itself, shows that line here.
run_tables() {
  (
    export MIXCALC_E2E_PROGRAM=$1
    build/tests/e2e/mixcalc_e2e_test --gtest_brief=1 \
      --gtest_filter='Dialogue/NormalRunTest.*/typical_run__file_to_pipe'
    run_tests release -L '^tables$' "${@:2}"
  )
}

# The Debian packages of each kind of work, named once; a step installs the lists it needs.
# shellcheck disable=SC2034 # each list is read by the steps that source this file
{
  packages_host=(cmake ninja-build g++ libc6-dev googletest libgtest-dev libbenchmark-dev clang
    clang-tidy libclang-rt-14-dev man-db dpkg-dev file strace valgrind time git locales mmdebstrap
    ccache)
  packages_aarch64=(g++-aarch64-linux-gnu qemu-user-static googletest file)
  packages_linux_ports=(g++-arm-linux-gnueabi g++-arm-linux-gnueabihf g++-mipsel-linux-gnu
    g++-mips64el-linux-gnuabi64 g++-powerpc64le-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu
    qemu-user-static googletest file)
  packages_i686=(g++-i686-linux-gnu googletest qemu-system-x86 qemu-user-static cpio gzip locales)
  packages_wasi=(clang-14 lld-14 wasi-libc libclang-rt-14-dev-wasm32 libc++-14-dev-wasm32
    libc++abi-14-dev-wasm32 googletest)
  packages_windows=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest)
  # Wine's 32-bit loader is an i386 program (add_architecture i386 first).
  packages_wine=(wine64 wine32:i386 qemu-user-static locales)
  # The guest root that holds Wine's 32-bit loader is packed with zstd, quick to unpack there.
  packages_wine_guest=(zstd)
  packages_browsers=(binaryen chromium firefox-esr ca-certificates)
  # The i386 and arm64 libraries that those packages' Depends name, which also run their programs
  # (add_architecture i386 arm64 first); the i386 compiler, which packages_linux_ports lacks. The
  # other packages' libraries are downloaded, not installed (tools/debian_libraries.sh).
  packages_release=(cmake ninja-build g++ git file dpkg-dev zip unzip lintian man-db mandoc gzip
    g++-i686-linux-gnu libc6:i386 libstdc++6:i386 libc6:arm64 libstdc++6:arm64)
}

# apt_install PACKAGE...: installs without recommendations or questions. Changes the machine:
# packages installed.
apt_install() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
}

# add_architecture ARCHITECTURE...: changes the machine: dpkg takes packages of these
# architectures too (their package lists come with the next apt-get update).
add_architecture() {
  local architecture
  for architecture in "$@"; do dpkg --add-architecture "$architecture"; done
}

# make_locales [FOLDER]: the locales that the end-to-end tests name (ru_RU.UTF-8, which a Windows
# console under Wine takes for ANSI 1251 and OEM 866, and de_DE.UTF-8), compiled. Changes the
# machine (the system's locale archive) unless FOLDER names another place to put them.
make_locales() {
  local locale
  for locale in ru_RU de_DE; do localedef -i "$locale" -f UTF-8 "${1:+$1/}$locale.UTF-8"; done
}

binfmt=/proc/sys/fs/binfmt_misc

# register_qemu PROCESSOR...: changes the machine (the kernel's binfmt_misc table): programs for
# each processor (qemu's name: aarch64, arm, mipsel, ...) start by their path, through its
# qemu-user-static emulator.
# Registered without the open-binary flag (O): with it the kernel hands the emulator the program
# file as a descriptor, which then stands where a standard handle that a test closed should be
# missing.
register_qemu() {
  local processor entry
  [[ -e $binfmt/status ]] || mount -t binfmt_misc binfmt_misc "$binfmt"
  for processor in "$@"; do
    entry=$binfmt/qemu-$processor
    if [[ -e $entry ]] && grep -q '^flags:.*O' "$entry"; then echo -1 >"$entry"; fi
    [[ -e $entry ]] ||
      sed 's/:[A-Z]*$/:PF/' "/usr/lib/binfmt.d/qemu-$processor.conf" >"$binfmt/register"
  done
}
register_aarch64() { register_qemu aarch64; }

# enable_wine32 LOADER: a kernel without 32-bit support (some virtual machines) refuses i386
# programs; Wine's 32-bit loader then runs under qemu's user-mode emulator, registered for i386
# programs (qemu-user-static). Changes the machine there: an entry in the kernel's binfmt_misc
# table.
enable_wine32() {
  if ! "$1" --version >/dev/null 2>&1; then
    [[ -e $binfmt/status ]] || mount -t binfmt_misc binfmt_misc "$binfmt"
    [[ -e $binfmt/qemu-i386 ]] ||
      echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
        >"$binfmt/register"
    "$1" --version >/dev/null
  fi
  if [[ -e $binfmt/qemu-i386 ]] && grep -qx enabled "$binfmt/qemu-i386"; then
    # The emulated address space ends just above Wine's 2 GB: with the default 4 GB, every
    # 32-bit start spends about a minute probing the top half, which the emulator will not hand
    # out.
    export QEMU_RESERVED_VA=0x81000000
    echo "i386 programs run under qemu-i386 (QEMU_RESERVED_VA=$QEMU_RESERVED_VA)"
  fi
}

# fetch_i386_guest FOLDER: what a 32-bit x86 guest of qemu-system-i386 boots with, downloaded, not
# installed: the kernel that Debian's 686 meta-package names today, as FOLDER/vmlinuz, and a static
# shell, as FOLDER/busybox. Needs dpkg's i386 architecture and its lists (add_architecture i386,
# then apt-get update).
fetch_i386_guest() {
  local kernel_package
  kernel_package=$(apt-cache depends linux-image-686:i386 |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-[0-9]/ { print $2; exit }')
  [[ -n $kernel_package ]] || { echo "no 686 kernel package found" >&2; return 1; }
  rm -rf "$1/packages" && mkdir -p "$1/packages"
  (cd "$1/packages" &&
    apt-get download -q -o APT::Sandbox::User=root "$kernel_package" busybox-static:i386)
  dpkg-deb --fsys-tarfile "$1"/packages/linux-image-*.deb |
    tar -xOf - --wildcards './boot/vmlinuz-*' >"$1/vmlinuz"
  dpkg-deb --fsys-tarfile "$1"/packages/busybox-static_*.deb | tar -xOf - ./bin/busybox >"$1/busybox"
  chmod +x "$1/busybox"
}

# done_with PART: says how long the part took, since the script began or the last part ended.
part_started=$SECONDS
done_with() {
  echo "$1 ($((SECONDS - part_started)) s)"
  part_started=$SECONDS
}

# install_node: node and npm from Debian where the machine has none; a node that came with npm
# stays.
install_node() {
  command -v node >/dev/null || apt_install nodejs >/dev/null
  command -v npm >/dev/null || apt_install npm >/dev/null
}

# find_wine: sets WINE64, WINE32 and WINESERVER to the installed Wine's loaders and server, found
# in the packages' own file lists (the server is the script that picks the 64-bit one).
find_wine() {
  WINE64=$(package_program wine64 wine64 || true)
  WINE32=$(package_program wine32:i386 wine || true)
  WINESERVER=$(package_program libwine:amd64 wineserver || true)
  [[ -n $WINE64 && -n $WINE32 && -n $WINESERVER ]] ||
    { echo "Wine's loaders not found: '$WINE64' '$WINE32' '$WINESERVER'" >&2; return 1; }
}

# package_program PACKAGE NAME: the path of the executable file NAME that PACKAGE installed.
package_program() {
  local file
  while IFS= read -r file; do
    [[ ${file##*/} == "$2" && -f $file && -x $file ]] && { echo "$file"; return 0; }
  done < <(dpkg -L "$1")
  return 1
}

# wine_environment FOLDER: Wine's settings for a headless prefix in FOLDER, for both loaders: no
# Mono or Gecko installers, no crash debugger, no display.
wine_environment() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
}

# prepare_wine: the prefix made if missing (wine32 must be installed first, so that its 32-bit
# half is filled too), then one server for all the runs, warmed up once per loader: Wine's
# background services start with the first program and would otherwise hold each run's output
# pipe open until the server exits. Needs find_wine and wine_environment. Making a prefix waits on
# Wine's services for half its time: a step runs it in the background while it builds.
prepare_wine() {
  if [[ ! -d $WINEPREFIX ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$WINE64" wineboot -i >/dev/null 2>&1 </dev/null
    "$WINESERVER" -w
  fi
  "$WINESERVER" -p
  "$WINE64" cmd /c exit 0 >/dev/null 2>&1 </dev/null
  "$WINE32" cmd /c exit 0 >/dev/null 2>&1 </dev/null
}
