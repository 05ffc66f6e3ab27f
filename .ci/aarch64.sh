#!/usr/bin/env bash
# The aarch64 Linux build: cross-compiled, linked statically, and the whole CTest suite run under
# qemu's user-mode emulation. The emulator is registered with the kernel (binfmt_misc), so an
# aarch64 program starts by its path: CTest, the death tests and the end-to-end tests, which run
# the built program as a child, need no emulator setting of their own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

apt-get update -q
apt_install "${packages_aarch64[@]}"

register_aarch64
cat "$binfmt/qemu-aarch64"

configure_and_build aarch64
file build-aarch64/mixcalc
done_with "packages and build"
# The tables name the program they run, as every step's do.
MIXCALC_E2E_PROGRAM=$PWD/build-aarch64/mixcalc run_tests aarch64
done_with "tests"
