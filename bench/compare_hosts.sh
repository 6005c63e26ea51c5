#!/usr/bin/env bash
# Two builds of the host program, run by turns on the shipped demo and on the full-size
# generated network with a procedure point file and a net-map file (switch 7 = 2), each run in
# a fresh state of its folder; prints the medians of the wall times and their ratio.
#
#   bench/compare_hosts.sh FORMER_HOST NEW_HOST [DEMO_ROUNDS [NETWORK_ROUNDS]]
#
# Needs tarvo8_netgen of the bench build (build/bench/bin).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd -P)"
former=$1
new=$2
rounds_demo=${3:-41}
rounds_net=${4:-11}
gen="$here/build/bench/bin/tarvo8_netgen"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/demo" "$work/net"
cp -r "$here/examples/demo/." "$work/demo/"
mkdir -p "$work/demo/out"
"$gen" "$work/net" 65000 68000 mixed >/dev/null
sed -i "s|$work/net/||" "$work/net/bench.ini"
sed -i "0,/^K/s/^K/K 7=2/" "$work/net/bench.str"
printf 'NAME ERGEBNIS NEU=b.pkt\nNAME ERGEBNIS ZEI=b.zei\n' >> "$work/net/bench.ini"
# Wall time of one run in microseconds.
one() {
  local s e
  s=$(date +%s%N)
  (cd "$1" && "$2" "$3" >/dev/null 2>&1) || true
  e=$(date +%s%N)
  echo $(((e - s) / 1000))
}
median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
for spec in "demo demo.ini $rounds_demo" "net bench.ini $rounds_net"; do
  read -r dir ini rounds <<<"$spec"
  : >"$work/former.txt"
  : >"$work/new.txt"
  for _ in $(seq "$rounds"); do
    rm -f "$work/demo/out/"* "$work/net/b.pkt" "$work/net/b.zei" "$work/net/bench.ber"
    one "$work/$dir" "$former" "$ini" >>"$work/former.txt"
    rm -f "$work/demo/out/"* "$work/net/b.pkt" "$work/net/b.zei" "$work/net/bench.ber"
    one "$work/$dir" "$new" "$ini" >>"$work/new.txt"
  done
  f=$(median <"$work/former.txt")
  n=$(median <"$work/new.txt")
  echo "$dir: former $f us, new $n us, new / former $(awk "BEGIN {printf \"%.3f\", $n / $f}")"
done
