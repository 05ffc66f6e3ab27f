#!/usr/bin/env bash
# The README's two quick-start commands, taken from the README itself, one after the other in one
# clean copy of the checkout on a minimal Debian 12 root, as a new user would type them: the first
# must build and start the calculator and answer a dialogue, the second must then build and pass
# every test (and fails when it finds none).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

export DEBIAN_FRONTEND=noninteractive
if ! command -v mmdebstrap >/dev/null; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends mmdebstrap
fi

mirror=http://deb.debian.org
seconds_since() { echo $((SECONDS - $1)); }

# make_pristine DIR: a minimal Debian 12 root in DIR, and DIR.done once it is whole.
make_pristine() {
  local started=$SECONDS
  mmdebstrap --variant=minbase --mode=root --quiet bookworm "$1" \
    "deb $mirror/debian bookworm main" \
    "deb $mirror/debian bookworm-updates main" \
    "deb $mirror/debian-security bookworm-security main"
  touch "$1.done"
  echo "minimal Debian 12 root: $(seconds_since "$started") s"
}

# `fresh_root.sh pristine DIR` only makes the root, so that CI can make it while it builds
# something else (most of it is download); the run below then takes it from
# MIXCALC_PRISTINE_ROOT.
if [[ ${1:-} == pristine ]]; then
  make_pristine "$2"
  exit 0
fi

work=$(mktemp -d /var/tmp/mixcalc-fresh.XXXXXX)
logs=$PWD/build-fresh
mkdir -p "$logs"
mounted=()

undo_mounts() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" || umount -l "${mounted[i]}" || true
  done
  mounted=()
}
cleanup() {
  undo_mounts
  # Never delete through a mount that is still there.
  if ! grep -q " $work/" /proc/mounts; then rm -rf "$work"; fi
}
trap cleanup EXIT

pristine=${MIXCALC_PRISTINE_ROOT:-}
if [[ -z $pristine || ! -e $pristine.done ]]; then
  pristine=$work/pristine
  make_pristine "$pristine"
fi

# A fresh copy of the pristine root with the sources in /root/mixcalc, its kernel file systems
# mounted: a pseudo-terminal instance of its own for the terminal tests.
prepare_root() {
  local root=$1
  cp -a "$pristine" "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mkdir "$root/root/mixcalc"
  git archive --format=tar HEAD | tar -x -C "$root/root/mixcalc"
  mount -t proc proc "$root/proc"
  mounted+=("$root/proc")
  mount -t sysfs sysfs "$root/sys"
  mounted+=("$root/sys")
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
  mounted+=("$root/dev/pts")
  mount -t tmpfs tmpfs "$root/dev/shm"
  mounted+=("$root/dev/shm")
}

# The command as a user at a root shell in the sources would type it; CI's warnings-as-errors
# reaches it from outside the command, as every preset reads it from the environment.
run_in_root() {
  local root=$1 command=$2
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive CMAKE_COMPILE_WARNING_AS_ERROR=ON \
    /bin/bash -c "cd /root/mixcalc && $command"
}

# What the command installed, from apt's own account of it.
report_installed() {
  sed -n '/^The following NEW packages will be installed:/,/^[0-9]* upgraded/p' "$1" |
    sed '1d;$d' | tr -s ' \n' ' ' | sed 's/^ *//' | fold -s -w 96 | sed 's/^/  /'
  echo
  grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$1" | sed 's/^/  /'
}

# The first command: build and start, answered with a dialogue; the answer line must close its
# output and the run must end with 0.
root=$work/root
run_command=$(bash .ci/readme_command.sh run)
prepare_root "$root"
started=$SECONDS
status=0
printf '2 20\n3 70\n\n' | run_in_root "$root" "$run_command" >"$logs/run.out" 2>"$logs/run.err" ||
  status=$?
echo "README run command on a fresh root: $(seconds_since "$started") s, exit $status"
report_installed "$logs/run.out"
answer=$(tail -c 21 "$logs/run.out" | od -An -c | tr -s ' ')
expected=$(printf ': v= 5.00; t= 50.00\r\n' | od -An -c | tr -s ' ')
if [[ $status -ne 0 || $answer != "$expected" ]]; then
  echo "the run command did not answer as expected; its output ends with:$answer" >&2
  tail -n 40 "$logs/run.err" >&2
  exit 1
fi

# The second command, after the first in the same checkout: every test must pass.
test_command=$(bash .ci/readme_command.sh test)
started=$SECONDS
status=0
run_in_root "$root" "$test_command" </dev/null >"$logs/test.out" 2>&1 || status=$?
echo "README test command on a fresh root: $(seconds_since "$started") s, exit $status"
report_installed "$logs/test.out"
grep -E 'tests passed|tests failed' "$logs/test.out" | sed 's/^/  /' || true
undo_mounts
if [[ $status -ne 0 ]]; then
  tail -n 80 "$logs/test.out" >&2
  exit 1
fi
echo "fresh root: both README commands work"
