#!/usr/bin/env bash
# The aarch64 Linux build: cross-compiled, linked statically, and the whole CTest suite run under
# qemu's user-mode emulation. The emulator is registered with the kernel (binfmt_misc), so an
# aarch64 program starts by its path: CTest, the death tests and the end-to-end tests, which run
# the built program as a child, need no emulator setting of their own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

apt-get update -q
apt_install g++-aarch64-linux-gnu qemu-user-static googletest file libclang-rt-14-dev

# Registered without the open-binary flag (O): with it the kernel hands the emulator the program
# file as a descriptor, which then stands where a standard handle that a test closed should be
# missing.
binfmt=/proc/sys/fs/binfmt_misc
[[ -e $binfmt/status ]] || mount -t binfmt_misc binfmt_misc "$binfmt"
if [[ -e $binfmt/qemu-aarch64 ]] && grep -q '^flags:.*O' "$binfmt/qemu-aarch64"; then
  echo -1 >"$binfmt/qemu-aarch64"
fi
[[ -e $binfmt/qemu-aarch64 ]] ||
  sed 's/:[A-Z]*$/:PF/' /usr/lib/binfmt.d/qemu-aarch64.conf >"$binfmt/register"
cat "$binfmt/qemu-aarch64"

configure_and_build aarch64
file build-aarch64/mixcalc
run_tests aarch64
