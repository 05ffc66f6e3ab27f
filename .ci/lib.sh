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

# apt_install PACKAGE...: installs without recommendations or questions.
apt_install() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
}

binfmt=/proc/sys/fs/binfmt_misc

# register_aarch64: aarch64 programs start by their path, through qemu-aarch64 (qemu-user-static).
# Registered without the open-binary flag (O): with it the kernel hands the emulator the program
# file as a descriptor, which then stands where a standard handle that a test closed should be
# missing.
register_aarch64() {
  [[ -e $binfmt/status ]] || mount -t binfmt_misc binfmt_misc "$binfmt"
  if [[ -e $binfmt/qemu-aarch64 ]] && grep -q '^flags:.*O' "$binfmt/qemu-aarch64"; then
    echo -1 >"$binfmt/qemu-aarch64"
  fi
  [[ -e $binfmt/qemu-aarch64 ]] ||
    sed 's/:[A-Z]*$/:PF/' /usr/lib/binfmt.d/qemu-aarch64.conf >"$binfmt/register"
}

# enable_wine32 LOADER: a kernel without 32-bit support (some virtual machines) refuses i386
# programs; Wine's 32-bit loader then runs under qemu's user-mode emulator, registered for i386
# programs (qemu-user-static).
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
