#!/usr/bin/env bash
# The 32-bit Windows build with real x87 traps. Wine's 32-bit loader under qemu's user mode raises
# no x87 exception (.ci/windows.sh skips every arithmetic fault there), so a Debian 12 i386 root
# that holds the loader boots in qemu-system-i386, makes its Wine prefix, and runs the i686 Linux
# build's end-to-end harness against mixcalc.exe. The root is unpacked from the packages, never
# installed: no maintainer script runs under emulation. This script reads the serial console and
# fails on a failed row, on a harness without GoogleTest's counts of tests run and passed, and on a
# guest that did not reach its end.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source .ci/lib.sh

work=$PWD/build-wine-i386
root=$work/root
# The whole guest has this long; the harness inside it the second.
guest_limit=1200
rows_limit=900
# Two processors: the emulator runs each on a core of its own, and the rows run in two halves.
guest_processors=2

add_architecture i386
apt-get update -q
apt_install "${packages_i686[@]}" "${packages_windows[@]}" "${packages_wine_guest[@]}"

# Wine's 32-bit loader and everything it depends on, resolved as for an empty i386 system (what the
# host has installed, its own Wine included, counts for nothing), then downloaded.
mkdir -p "$work"
: >"$work/no-packages"
i386_system=(-o APT::Architecture=i386 -o APT::Architectures::=i386
  -o "Dir::State::status=$work/no-packages" -o APT::Install-Recommends=false)
mapfile -t wine_packages < <(apt-get "${i386_system[@]}" install -s -q wine32 |
  awk '$1 == "Inst" { print $2 "=" substr($3, 2) }')
((${#wine_packages[@]} > 0)) || { echo "apt resolved no packages for wine32" >&2; exit 1; }
rm -rf "$work/packages"
mkdir -p "$work/packages"
(cd "$work/packages" &&
  apt-get "${i386_system[@]}" download -q -o APT::Sandbox::User=root "${wine_packages[@]}")
fetch_i386_guest "$work/boot"
done_with "packages: ${#wine_packages[@]} for Wine, the kernel and busybox"

configure_and_build win32 mixcalc
configure_and_build i686-linux mixcalc_e2e_test
done_with "builds (mixcalc.exe, the i686 harness)"

rm -rf "$root"
mkdir -p "$root"
for package in "$work"/packages/*.deb; do dpkg-deb -x "$package" "$root"; done
unpacked=$(du -sm "$root" | cut -f1)
# Nothing reads the packages' documentation or translations.
rm -rf "$root"/usr/share/{doc,man,info,locale,lintian,bug}
windows_libraries=$root/usr/lib/i386-linux-gnu/wine/i386-windows
# Wine's Windows libraries carry their debugging sections, most of the root; the prefix copies
# them once more.
i686-w64-mingw32-strip --strip-debug "$windows_libraries"/*
# What libwine's own installation script makes: Wine's zlib1.dll, the MinGW one marked where Wine
# tells its own libraries from a program's.
zlib=$root/usr/i686-w64-mingw32/lib/zlib1.dll
{ head -c 64 "$zlib" && printf 'Wine builtin DLL' && head -c 16 /dev/zero && tail -c +97 "$zlib"; } \
  >"$windows_libraries/zlib1.dll"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,root,mixcalc,etc}
cp "$work/boot/busybox" "$root/bin/busybox"
cp build-win32/mixcalc.exe build-i686/tests/e2e/mixcalc_e2e_test "$root/mixcalc/"
# Wine looks up its host's name, found here with no network to ask, and its user's home folder,
# when the environment names none (the harness gives the program no HOME).
echo '127.0.0.1 localhost guest' >"$root/etc/hosts"
echo 'root:x:0:0:root:/root:/bin/sh' >"$root/etc/passwd"
# The locales that Wine's console and the dialogue's locale rows name. C.UTF-8 is the host's: the
# i386 C library reads its files alike.
mkdir -p "$root/usr/lib/locale"
make_locales "$root/usr/lib/locale"
cp -a /usr/lib/locale/C.utf8 "$root/usr/lib/locale/"
done_with "root: ${unpacked} MB unpacked, $(du -sm "$root" | cut -f1) MB kept"

cat >"$root/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts
mount -t devpts devpts /dev/pts
# An initramfs root is capped at half the memory; the prefix alone takes a few hundred MB.
mount -o remount,size=90% /
hostname guest
ifconfig lo 127.0.0.1 up
export GTEST_COLOR=no HOME=/root
export WINEARCH=win32 WINEPREFIX=/root/prefix WINEDEBUG=-all
export WINESERVER=/usr/lib/wine/wineserver32 WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
phase() { echo "@@ phase \$1 \$(cut -d' ' -f1 /proc/uptime)"; }
echo "@@ guest \$(uname -s) \$(uname -r) \$(uname -m), \$(nproc) processors"
phase booted
/usr/lib/wine/wine wineboot -i >/tmp/wineboot.log 2>&1 </dev/null
\$WINESERVER -w
phase wineboot
# One server for every run, warmed up: Wine's services start with the first program and would
# otherwise hold each run's output pipe open until the server ends.
\$WINESERVER -p
/usr/lib/wine/wine cmd /c exit 0 >/dev/null 2>&1 </dev/null
phase warm-up
export MIXCALC_E2E_PROGRAM=/mixcalc/mixcalc.exe MIXCALC_E2E_LAUNCHER=/usr/lib/wine/wine
# Every plumbing has run against the same Windows code in the x86-64 Wine step; what differs
# here is the processor, which leaves the x87's last-instruction pointer at 0, where Wine takes an
# arithmetic fault's address from.
export MIXCALC_E2E_ONE_PLUMBING=1 MIXCALC_NO_X87_FAULT_ADDRESS=1
export GTEST_TOTAL_SHARDS=$guest_processors
cd /tmp
echo "@@ listed \$(unset GTEST_TOTAL_SHARDS; /mixcalc/mixcalc_e2e_test --gtest_list_tests </dev/null |
  grep -c '^  ')"
for shard in \$(seq 0 \$((GTEST_TOTAL_SHARDS - 1))); do
  (GTEST_SHARD_INDEX=\$shard timeout $rows_limit /mixcalc/mixcalc_e2e_test </dev/null \\
    >/tmp/rows.\$shard.log 2>&1; echo \$? >/tmp/rows.\$shard.status) &
done
wait
phase rows
for shard in \$(seq 0 \$((GTEST_TOTAL_SHARDS - 1))); do
  echo "@@ start shard \$shard"
  cat /tmp/rows.\$shard.log
  echo "@@ end \$(cat /tmp/rows.\$shard.status) shard \$shard"
done
echo "@@ memory in use at the end: \$(free -m | awk '\$1 == "Mem:" { print \$3 }') MB"
echo "@@ all ran"
poweroff -f
EOF
chmod +x "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | zstd -q -T0 -3) >"$work/initramfs.cpio.zst"
done_with "initramfs: $(du -m "$work/initramfs.cpio.zst" | cut -f1) MB"

# No KVM: the processor is emulated, and so are its x87 exceptions.
console=$work/console.log
status=0
timeout "$guest_limit" qemu-system-i386 -m 2048 -smp "$guest_processors" -nographic -no-reboot \
  -monitor none -kernel "$work/boot/vmlinuz" -initrd "$work/initramfs.cpio.zst" \
  -append "console=ttyS0 quiet panic=-1 rdinit=/init" </dev/null | tr -d '\r' >"$console" ||
  status=$?
echo "guest: $((SECONDS - part_started)) s; by the guest's clock:"
awk '$1 == "@@" && $2 == "phase" {
  printf "  %-8s %4d s\n", ($3 == "booted" ? "boot" : $3), $4 - last; last = $4
}' "$console"
grep '^@@ memory' "$console" || true

# Each half of the rows: its exit, GoogleTest's counts of tests run and passed, and everything it
# wrote when it failed. Each half's summary must be whole (its tests run, as many passed and
# skipped, no FAILED line), and the halves must have run together every test the harness lists.
awk '
  /^@@ listed / { listed = $3; next }
  /^@@ start / { shard = $4; section = ""; ran = 0; passed = -1; skipped = 0; failed = 0; next }
  /^@@ end / {
    whole = ran > 0 && passed + skipped == ran && !failed
    total += ran
    if ($3 != 0 || !whole) printf "%s", section
    printf "half %s: exit %s, %d ran%s\n", shard, $3, ran,
      whole ? "" : ", NO SUMMARY of every test run and passed"
    shard = ""
    next
  }
  { section = section $0 "\n" }
  /^\[==========\] [1-9][0-9]* tests? from .* ran\./ { ran = $2 }
  /^\[  PASSED  \] [0-9]+ tests?\.$/ { passed = $4 }
  /^\[  SKIPPED \] [0-9]+ tests?, listed below:$/ { skipped = $4 }
  /^\[  FAILED  \] / { failed = 1 }
  END {
    if (shard != "") printf "%shalf %s: did not end\n", section, shard
    if (total != listed || !listed) {
      printf "the halves ran %d of the %d tests listed: NO SUMMARY of every test\n", total, listed
    }
  }
' "$console" | tee "$work/rows.log"
count() { grep -cE "^\[ $1 \] .* \([0-9]+ ms\)\$" "$console" || true; }
passed=$(count '      OK')
failed=$(count ' FAILED ')
skipped=$(count ' SKIPPED')
echo "in the guest: $passed passed, $failed failed, $skipped skipped; skipped, by reason:"
awk '/: Skipped$/ { getline reason; print reason }' "$console" | sort | uniq -c
echo "rows that differ from Windows:"
grep '^\[ DIFFERS  \] ' "$console" || echo "none"
grep '^Wine loader start-up failures retried: ' "$console" || true

problems=()
((status == 0)) || problems+=("qemu ended with status $status (124: the guest ran out of time)")
grep -q '^@@ all ran$' "$console" || problems+=("the guest did not reach its end marker")
ended=$(grep -c '^@@ end 0 shard ' "$console" || true)
((ended == guest_processors)) || problems+=("$ended of $guest_processors halves ended with 0")
((failed == 0)) || problems+=("$failed tests failed")
((passed > 0)) || problems+=("no test passed")
grep -qE 'NO SUMMARY|did not end' "$work/rows.log" &&
  problems+=("a half of the rows ended without a summary of tests run and passed")
if ((${#problems[@]} > 0)); then
  printf 'FAILED: %s\n' "${problems[@]}" >&2
  echo "the whole console: $console" >&2
  exit 1
fi
