#!/usr/bin/env bash
# The fuzzing campaign, run by hand (CI only replays tests/fuzz/regressions): builds the
# libFuzzer targets (preset "fuzz", clang with AddressSanitizer and UndefinedBehaviorSanitizer),
# seeds each corpus from the tests' fixtures, samples/demo.rw5 and the regression inputs, writes
# a dictionary per target from its reader's keywords, runs every target for a while and prints
# per target the inputs run, inputs per second and the faults found (crash, timeout, out of
# memory; the inputs are kept in build/fuzz/findings/<target>/).
#
# Usage: fuzz.sh [-t SECONDS] [-j PARALLEL] [-n INPUTS] [--coverage | --coverage-only] [TARGET...]
#   -t  time per target (default 180 s); -n stop a target after this many inputs instead
#   -j  targets run side by side (default: half the cores)
#   --coverage  afterwards, the line coverage of each target's reader files by its corpus
#   --coverage-only  that coverage of the corpora an earlier run left, without fuzzing
#   TARGET  names of tests/fuzz/targets.txt (default: all)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds=180
inputs=""
parallel=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
coverage=0
campaign=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) seconds="$2"; shift 2 ;;
    -n) inputs="$2"; shift 2 ;;
    -j) parallel="$2"; shift 2 ;;
    --coverage) coverage=1; shift ;;
    --coverage-only) coverage=1; campaign=0; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < tests/fuzz/targets.txt

bash scripts/install-deps.sh
if ! command -v clang++ >/dev/null || ! command -v llvm-cov >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends clang llvm >/dev/null
fi

cmake --preset fuzz >/dev/null
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))  # the machine is shared
cmake --build --preset fuzz -j "$jobs" >/dev/null
bin=build/fuzz/fuzz
work=build/fuzz/campaign
mkdir -p "$work/seeds" "$work/dict" "$work/logs"

# Seeds: the fixtures the tests write, by extension, and the sample job.
if [ -x build/test/tests/test_readers ]; then
  rm -rf "$work/seeds/fixtures"
  for t in build/test/tests/test_readers build/test/tests/test_core; do
    [ -x "$t" ] && TARVOLINE_FUZZ_SEED_DIR="$work/seeds/fixtures" QT_QPA_PLATFORM=offscreen \
      ASAN_OPTIONS=detect_leaks=0 "$t" >/dev/null 2>&1 || true
  done
fi
bash scripts/make-demo-job.sh "$work/seeds/demo.rw5" >/dev/null
python3 tests/fuzz/make_dicts.py "$root" "$work/dict"

seed_folders() {  # the fixture folders (by extension) that seed a target
  case "$1" in
    rtk-archive|rtk-entry) echo rtk ;;
    views|koordinat) echo gps ;;
    sorvane) echo txt ;;
    tsj) echo tsj mjf ;;
    yjob) echo yjob tracyjob ;;
    *) echo "$1" ;;
  esac
}

# The import's seeds: each table the tests write (and those of tests/readers/data) behind the
# first byte that picks its kind (the order of the harness's import kinds); text tables
# also behind the bytes that pick the other delimiters.
import_seeds() {
  local corpus="$1" e i d f
  for pair in txt:0 csv:1 xls:2 dbf:3 mdb:4 xml:5 htm:6 html:6; do
    e=${pair%:*}; i=${pair#*:}
    for f in "$work/seeds/fixtures/$e"/* tests/readers/data/*."$e"; do
      [ -f "$f" ] || continue
      for d in 0 1 2 3 4; do
        { [ "$i" -le 1 ] || [ "$d" = 0 ]; } || continue
        { printf "\\$(printf '%03o' $((i + 7 * d)))"; cat "$f"; } > "$corpus/seed-$e-$d-$(basename "$f")"
      done
    done
  done
}

run_target() {
  local t="$1" corpus="$work/corpus/$1" found="build/fuzz/findings/$1"
  mkdir -p "$corpus" "$found"
  for e in $(seed_folders "$t"); do
    [ -d "$work/seeds/fixtures/$e" ] && cp -n "$work/seeds/fixtures/$e"/* "$corpus/" 2>/dev/null || true
  done
  [ -d "tests/fuzz/regressions/$t" ] && cp -n "tests/fuzz/regressions/$t"/* "$corpus/" 2>/dev/null || true
  [ "$t" = rw5 ] && cp -n "$work/seeds/demo.rw5" "$corpus/" || true
  [ "$t" = import ] && import_seeds "$corpus"
  local limit=(-max_total_time="$seconds")
  [ -n "$inputs" ] && limit=(-runs="$inputs")
  TMPDIR=/dev/shm "$bin/fuzz_$t" "$corpus" -dict="$work/dict/$t.dict" "${limit[@]}" -detect_leaks=0 \
    -timeout=20 -rss_limit_mb=2560 -max_len=16384 -print_final_stats=1 -artifact_prefix="$found/" \
    > "$work/logs/$t.log" 2>&1 || true
}
export -f run_target seed_folders import_seeds
export work bin seconds inputs
[ "$campaign" = 0 ] || printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target {}'

if [ "$coverage" = 1 ]; then
  cmake --preset fuzz-coverage >/dev/null
  cmake --build --preset fuzz-coverage -j "$jobs" >/dev/null
  cbin=build/fuzz-coverage/fuzz
  for t in "${targets[@]}"; do
    rm -f "$work/cov-$t".prof*
    LLVM_PROFILE_FILE="$work/cov-$t.profraw" TMPDIR=/dev/shm "$cbin/fuzz_$t" -runs=0 -detect_leaks=0 \
      "$work/corpus/$t" >/dev/null 2>&1 || true
    llvm-profdata merge -sparse "$work/cov-$t.profraw" -o "$work/cov-$t.profdata" 2>/dev/null || continue
    # The report names files as the build saw them (../../main/...): the reader's files are
    # picked out of it, their lines summed; the per-file rows go to coverage-<target>-files.txt.
    python3 tests/fuzz/make_dicts.py "$root" --sources "$t" > "$work/sources-$t.txt"
    llvm-cov report "$cbin/fuzz_$t" -instr-profile="$work/cov-$t.profdata" 2>/dev/null |
      awk -v list="$work/sources-$t.txt" -v files="$work/coverage-$t-files.txt" '
        BEGIN { while ((getline f < list) > 0) want[f] = 1; printf "" > files }
        { f = $1; while (substr(f, 1, 3) == "../") f = substr(f, 4) }
        (f in want) { lines += $8; missed += $9; print f, $8 - $9 "/" $8 >> files }
        END { if (lines > 0) printf "%.1f%%\n", 100 * (lines - missed) / lines }' > "$work/coverage-$t.txt" || true
  done
fi

printf '\n%-12s %12s %10s %8s %s\n' target inputs "inputs/s" faults coverage
for t in "${targets[@]}"; do
  log="$work/logs/$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' || echo 0)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' || echo 0)
  faults=$(find "build/fuzz/findings/$t" -type f 2>/dev/null | wc -l)
  cov="-"
  [ -f "$work/coverage-$t.txt" ] && cov=$(cat "$work/coverage-$t.txt")
  printf '%-12s %12s %10s %8s %s\n' "$t" "${runs:-0}" "${rate:-0}" "$faults" "$cov"
done
