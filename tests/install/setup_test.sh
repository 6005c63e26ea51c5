#!/usr/bin/env bash
# The set-up of ./run and ./test on a machine that lacks packages, with stand-ins on PATH: a
# dpkg-query that knows the packages listed in a file, an apt-get, an id reporting a chosen
# uid, and a cmake, ctest and host program that only record their calls. The two commands run
# from a scratch copy, so nothing is installed, built or written in the source tree.
#   setup_test.sh SOURCE_DIR
set -uo pipefail
src=${1:?source folder}
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# What each command must install (the release build; the tests and their oracles on top).
release_pkgs="cmake g++ pkg-config libgeographiclib-dev"
test_pkgs="$release_pkgs libgtest-dev libeigen3-dev proj-bin"

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/examples/demo" "$tree/build/release/bin" "$tree/fuzz" "$work/bin" "$work/user"
cp "$src/run" "$src/test" "$tree/"
cp "$src/scripts/install-packages" "$tree/scripts/"
: >"$tree/examples/demo/demo.ini"
: >"$work/user/net.ini"

log=$work/calls      # one line per recorded call, in order
state=$work/state    # installed (package names), uid, apt_fails, host_status
mkdir -p "$state"
standin() {  # NAME BODY: a script on the stand-in PATH (or at a path) that runs BODY
  local f=$1
  [[ $f == */* ]] || f=$work/bin/$1
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$f"
  chmod +x "$f"
}
standin dpkg-query "pkg=\${!#}
if grep -qx -- \"\$pkg\" '$state/installed'; then printf 'install ok installed'; exit 0; fi
echo \"dpkg-query: no packages found matching \$pkg\" >&2; exit 1"
standin apt-get "echo \"apt-get \$*\" >>'$log'
[ \"\$1\" = install ] && [ -e '$state/apt_fails' ] && exit 100
exit 0"
standin id "[ \"\$1\" = -u ] && cat '$state/uid'"
standin cmake "echo \"cmake \$*\" >>'$log'"
standin ctest "echo \"ctest \$*\" >>'$log'"
standin "$tree/fuzz/run" "echo \"fuzz \$*\" >>'$log'"
standin "$tree/build/release/bin/tarvo8" "echo \"host \$PWD \$*\" >>'$log'; exit \$(cat '$state/host_status')"

# Runs a command of the copy (run or test, with arguments) on a machine with the given uid and
# packages ("all" installed or "none"); leaves the calls in $log, stdout and stderr in $out
# and $err, the status in $status.
out=$work/out
err=$work/err
run_as() {
  local uid=$1 pkgs=$2
  shift 2
  : >"$log"
  echo "$uid" >"$state/uid"
  echo 0 >"$state/host_status"
  if [ "$pkgs" = all ]; then tr ' ' '\n' <<<"$test_pkgs" >"$state/installed"; else : >"$state/installed"; fi
  PATH="$work/bin:$PATH" "$tree/$@" >"$out" 2>"$err"
  status=$?
}

# The packages named after "apt-get install" in the lines of a file, sorted (options dropped).
installs() {
  grep -o 'apt-get install .*' "$1" | sed 's/^apt-get install //' | tr ' ' '\n' | grep -v '^-' | grep -v '^$' | sort | tr '\n' ' '
}
sorted() { tr ' ' '\n' <<<"$1" | sort | tr '\n' ' '; }
called() { grep -q "^$1" "$log"; }
# Line number of the first call starting with $1 (a large number when there is none).
first() { local n; n=$(grep -n "^$1" "$log" | head -1 | cut -d: -f1); echo "${n:-99999}"; }

for cmd in run test; do
  [ $cmd = run ] && pkgs=$release_pkgs || pkgs=$test_pkgs

  # Root on a bare machine: installs its packages, then builds.
  run_as 0 none $cmd
  [ "$(installs "$log")" = "$(sorted "$pkgs")" ] || fail "$cmd as root installs '$(installs "$log")', not '$pkgs'"
  called "apt-get update" || fail "$cmd as root does not update the package lists"
  called cmake || fail "$cmd as root does not go on to CMake after installing"
  [ "$(first "apt-get install")" -lt "$(first cmake)" ] || fail "$cmd runs CMake before installing"
  [ $status -eq 0 ] || fail "$cmd as root ends with status $status"

  # Root with every package present (as in CI): nothing installed, nothing said.
  run_as 0 all $cmd
  called apt-get && fail "$cmd calls apt-get with every package present"
  [ -s "$err" ] && fail "$cmd says on stderr with every package present: $(cat "$err")"
  called cmake || fail "$cmd with every package present does not run CMake"

  # Root, but the installation fails: the command stops before CMake.
  touch "$state/apt_fails"
  run_as 0 none $cmd
  rm "$state/apt_fails"
  [ $status -ne 0 ] || fail "$cmd ends with status 0 when installing fails"
  called cmake && fail "$cmd runs CMake when installing failed"
  grep -q 'failed' "$err" || fail "$cmd does not report the failed installation"

  # Not root: nothing installed; the message names the packages and the command that installs
  # them. ./run stops before CMake with a non-zero status, ./test goes on.
  run_as 1000 none $cmd
  called apt-get && fail "$cmd not as root calls apt-get"
  [ "$(installs "$err")" = "$(sorted "$pkgs")" ] ||
    fail "$cmd not as root names the install command for '$(installs "$err")', not '$pkgs': $(cat "$err")"
  if [ $cmd = run ]; then
    [ $status -ne 0 ] || fail "run not as root with packages missing ends with status 0"
    called cmake && fail "run not as root with packages missing runs CMake"
    called host && fail "run not as root with packages missing runs the host program"
  else
    [ $status -eq 0 ] || fail "test not as root ends with status $status"
    called cmake || fail "test not as root does not go on"
    called ctest || fail "test not as root does not run the tests"
  fi
done

# ./run on a user's INI file: runs in its folder and makes nothing beside it.
run_as 1000 all run "$work/user/net.ini"
grep -qx "host $work/user $work/user/net.ini" "$log" || fail "run INI calls the host as: $(grep '^host' "$log")"
[ "$(ls -A "$work/user")" = net.ini ] || fail "run INI made beside it: $(ls -A "$work/user")"
# The host program's status is the command's.
echo 3 >"$state/host_status"
PATH="$work/bin:$PATH" "$tree/run" "$work/user/net.ini" >"$out" 2>"$err"
[ $? -eq 3 ] || fail "run does not end with the host program's status"

# The shipped demo, by default or named: its out/ folder is made for it.
for args in "" "$tree/examples/demo/demo.ini"; do
  rm -rf "$tree/examples/demo/out"
  run_as 1000 all run $args
  grep -qx "host $tree/examples/demo $tree/examples/demo/demo.ini" "$log" ||
    fail "run '$args' calls the host as: $(grep '^host' "$log")"
  [ -d "$tree/examples/demo/out" ] || fail "run '$args' does not make the demo's out/"
  grep -q "$tree/examples/demo/out/" "$out" || fail "run '$args' does not say where the results went"
done

# ./run --help and -h print the usage, as the host program does, and build and run nothing;
# another option or a second argument gets the usage on stderr and status 2.
for args in --help -h; do
  run_as 1000 all run $args
  [ $status -eq 0 ] || fail "run $args ends with status $status"
  grep -q '^usage: ./run \[INI\]$' "$out" || fail "run $args does not print the usage: $(cat "$out")"
  [ -s "$log" ] && fail "run $args calls: $(cat "$log")"
done
for args in --bogus "a.ini b.ini"; do
  run_as 1000 all run $args
  [ $status -eq 2 ] || fail "run $args ends with status $status, not 2"
  grep -q '^usage: ./run \[INI\]$' "$err" || fail "run $args does not print the usage on stderr"
  [ -s "$log" ] && fail "run $args calls: $(cat "$log")"
done

[ $failures -eq 0 ] && echo "all set-up checks passed"
exit $((failures > 0))
