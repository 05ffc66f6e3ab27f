#!/usr/bin/env bash
# The i686 Linux build, its tests run inside a full-system emulator. qemu's user mode raises no
# x87 exception, and this machine's kernel may run no 32-bit program at all, so qemu-system-i386
# boots Debian's 686 kernel with an initramfs that holds the test programs: there the x87 traps
# fire as on a 32-bit x86 processor. A busybox script in the guest runs each test program that
# CTest lists, once, and writes everything to the serial console; this script reads the console
# and fails on any failed test, on a program that did not end with 0, and on a guest that did not
# reach its end, and on a program without its summary of tests run and passed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh
started=$SECONDS

build=build-i686
guest=$PWD/$build/guest
# Each test program has this long inside the guest, the guest as a whole the second.
program_limit=300
guest_limit=900

add_architecture i386
apt-get update -q
# qemu-user-static: GoogleTest's discovery lists each program's tests under qemu-i386 (user mode
# is enough to list them, and needs no 32-bit kernel support).
apt_install "${packages_i686[@]}"

configure_and_build i686-linux
echo "packages and build: $((SECONDS - started)) s"

# Its kernel and static shell, downloaded.
fetch_i386_guest "$guest/boot"
rm -rf "$guest/root"
mkdir -p "$guest/root"/{bin,dev,proc,tmp}
cp "$guest/boot/busybox" "$guest/root/bin/busybox"
kernel=$guest/boot/vmlinuz

# What CTest would run, one line per test: the emulator that lists the tests, the program and its
# arguments. In the guest each program runs once, all its tests together, without the emulator
# and without GoogleTest's selection of one test.
emulator=$(sed -n "s/^MIXCALC_QEMU_I386:FILEPATH=//p" "$build/CMakeCache.txt")
: >"$guest/programs"
: >"$guest/whole_programs"
while IFS= read -r line; do
  mapfile -t words < <(xargs printf '%s\n' <<<"$line")
  [[ -n $emulator && ${words[0]} == "$emulator" ]] && words=("${words[@]:1}")
  kept=()
  one_test=0
  for word in "${words[@]}"; do
    [[ $word == --gtest_filter=* ]] && one_test=1
    [[ $word == --gtest_* ]] || kept+=("$word")
  done
  printf '%q ' "${kept[@]}" >>"$guest/programs"
  echo >>"$guest/programs"
  ((one_test)) || printf '%q\n' "${kept[0]}" >>"$guest/whole_programs"
done < <(ctest --test-dir "$build" -N -V | sed -n 's/^[0-9]*: Test command: //p')
# How many tests CTest lists of each program: its summary in the guest must count as many. A
# program that CTest runs whole, as one entry (a large table), has no count but its own: "whole".
awk 'FILENAME == ARGV[1] { whole[$1] = 1; next } { listed[$1]++ }
  END { for (program in listed) print (program in whole ? "whole" : listed[program]), program }' \
  "$guest/whole_programs" "$guest/programs" >"$guest/listed"
awk '!seen[$0]++' "$guest/programs" >"$guest/programs.unique"
mv "$guest/programs.unique" "$guest/programs"
[[ -s $guest/programs ]] || { echo "CTest lists no tests in $build" >&2; exit 1; }

# Every program and every path among its arguments (the fuzz corpora) at its own absolute path,
# and the built mixcalc, which the end-to-end tests start by the path they were built with.
copy_in() {
  mkdir -p "$guest/root$(dirname "$1")"
  cp -a "$1" "$guest/root$1"
}
copy_in "$PWD/$build/mixcalc"
while IFS= read -r line; do
  eval "words=($line)"
  for word in "${words[@]}"; do [[ $word == /* && -e $word ]] && copy_in "$word"; done
done <"$guest/programs"

# The locales that the end-to-end run with locale variables names, compiled into the guest's own
# folder (a static program reads them from there as from an installed system).
mkdir -p "$guest/root/usr/lib/locale"
make_locales "$guest/root/usr/lib/locale"

{
  cat <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts
mount -t devpts devpts /dev/pts
# The loopback interface, for the tests that connect a socket to themselves.
ifconfig lo 127.0.0.1 up
export GTEST_COLOR=no
echo "@@ guest $(uname -s) $(uname -r) $(uname -m)"
run() {
  echo "@@ start $*"
  (cd "$(dirname "$1")" && timeout "$PROGRAM_LIMIT" "$@" </dev/null 2>&1)
  echo "@@ end $? $*"
}
EOF
  echo "PROGRAM_LIMIT=$program_limit"
  # The end-to-end tests name the program they run, as every step's do.
  echo "export MIXCALC_E2E_PROGRAM=$PWD/$build/mixcalc"
  sed 's/^/run /' "$guest/programs"
  echo 'echo "@@ all programs ran"'
  echo 'poweroff -f'
} >"$guest/root/init"
chmod +x "$guest/root/init"
(cd "$guest/root" && find . | cpio -o -H newc --quiet | gzip -1) >"$guest/initramfs.cpio.gz"
echo "initramfs: $(du -h "$guest/initramfs.cpio.gz" | cut -f1), $(wc -l <"$guest/programs") programs"

# No KVM: the processor is emulated, and so are its x87 exceptions.
console=$guest/console.log
status=0
booted=$SECONDS
timeout "$guest_limit" qemu-system-i386 -m 512 -nographic -no-reboot -monitor none \
  -kernel "$kernel" -initrd "$guest/initramfs.cpio.gz" \
  -append "console=ttyS0 quiet panic=-1 rdinit=/init" </dev/null | tr -d '\r' >"$console" ||
  status=$?
echo "guest: $((SECONDS - booted)) s"

# Each program's exit and GoogleTest's counts; a program that failed shows everything it wrote.
# A program counts as passed only with its own whole summary: GoogleTest's line of tests run, as
# many as CTest lists of it, and as many again passed and skipped, with no FAILED line; or the
# corpus replay's count of inputs (more than none).
awk -v listed_file="$guest/listed" '
  BEGIN { while ((getline line < listed_file) > 0) { split(line, f, " "); listed[f[2]] = f[1] } }
  /^@@ start / {
    name = $3; section = ""; summary = ""; ran = 0; passed = -1; skipped = 0; failed = 0
    replayed = 0; next
  }
  /^@@ end / {
    name = ""
    counted = listed[$4] == "whole" || ran == listed[$4]
    whole = replayed || (ran > 0 && counted && passed + skipped == ran && !failed)
    if ($3 != 0 || !whole) printf "%s", section
    printf "%s: exit %s\n%s", $4, $3, summary
    if ($3 == 0 && !whole) {
      printf "%s: NO SUMMARY of every test run and passed (%d of %s listed ran, %d passed, %d" \
        " skipped)\n", $4, ran, listed[$4], passed, skipped
    }
    next
  }
  { section = section $0 "\n" }
  /^\[==========\] [1-9][0-9]* tests? from .* ran\./ { ran = $2 }
  /^\[  PASSED  \] [0-9]+ tests?\.$/ { passed = $4 }
  /^\[  SKIPPED \] [0-9]+ tests?, listed below:$/ { skipped = $4 }
  /^\[  FAILED  \] / { failed = 1 }
  /^[1-9][0-9]* inputs replayed$/ { replayed = 1 }
  /^\[  (PASSED  |FAILED  |SKIPPED )\] [0-9]+ tests?[.,]/ || /^\[  SKIPPED \] [^ ]+$/ ||
    /^[0-9]+ inputs replayed$/ {
    summary = summary "  " $0 "\n"
  }
  END { if (name != "") printf "%s%s: did not end\n", section, name }
' "$console" | tee "$guest/programs.log"

problems=()
((status == 0)) || problems+=("qemu ended with status $status (124: the guest ran out of time)")
grep -q '^@@ all programs ran$' "$console" || problems+=("the guest did not reach its end marker")
grep -q '^@@ end [^0]' "$console" && problems+=("a test program failed or did not end")
ran=$(grep -c '^@@ end ' "$console" || true)
listed=$(wc -l <"$guest/programs")
((ran == listed)) || problems+=("$ran of $listed test programs ran")
# One line per test as it ends, with its time; GoogleTest's closing list repeats the names only.
count() { grep -cE "^\[ $1 \] .* \([0-9]+ ms\)\$" "$console" || true; }
passed=$(count '      OK')
failed=$(count ' FAILED ')
skipped=$(count ' SKIPPED')
echo "in the guest: $passed passed, $failed failed, $skipped skipped"
((failed == 0)) || problems+=("$failed tests failed")
((passed > 0)) || problems+=("no test passed")
grep -q ': NO SUMMARY' "$guest/programs.log" &&
  problems+=("a test program ended without a summary of tests run and passed")
echo "i386 step: $((SECONDS - started)) s"
if ((${#problems[@]} > 0)); then
  printf 'FAILED: %s\n' "${problems[@]}" >&2
  echo "the whole console: $console" >&2
  exit 1
fi
