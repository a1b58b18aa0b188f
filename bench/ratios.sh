#!/usr/bin/env bash
# Side-by-side figures of the program against outside programs on the same generated points,
# measured in pairs in one run (a loaded machine shifts both sides of a pair alike):
#   bench/ratios.sh [--pairs N] [--points N]          (default 3 pairs of 10^6 points)
# Builds the release preset's targets it needs, writes an RW5 job, a GPX file and a
# "longitude latitude" text of the same points, then times per pair
#   - gpsbabel GPX -> CSV (unicsv) against the real program opening the RW5 job and the GPX
#     file until its RTK grid is filled (bench_program_open);
#   - the program's peak resident size against the size of the file it opened;
#   - the proj command line (tmerc exact and +approx, forward and inverse) against the series
#     on the same points (bench_tm_points), and the in-process pairs of bench_geodesy_bench;
#   - zip of the RTK grid's text against the .xlsx save of the same grid, and against
#     libxlsxwriter alone writing the same cells (bench_xlsx_save).
# Prints one line per figure: name, each pair's ratio, min, median, target, met / not met.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pairs=3
points=1000000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --pairs) pairs="$2"; shift 2 ;;
    --points) points="$2"; shift 2 ;;
    *) echo "usage: bench/ratios.sh [--pairs N] [--points N]" >&2; exit 2 ;;
  esac
done
for tool in gpsbabel proj zip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

build="$root/build/release"
export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}" CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
(cd "$root" && cmake --preset release >/dev/null &&
  cmake --build --preset release -j6 --target bench_make_jobs bench_tm_points bench_xlsx_save bench_program_open \
    bench_geodesy_bench >/dev/null) || { echo "the release build failed" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/tarvoline-ratios.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_make_jobs" --points "$points" "$work" rw5 gpx lonlat >/dev/null
rw5="$work/job-rw5.rw5" gpx="$work/job-gpx.gpx" lonlat="$work/job-lonlat.txt"
exact="+proj=tmerc +lat_0=0 +lon_0=33 +k=1 +x_0=500000 +y_0=0 +ellps=WGS84"
approx="+proj=tmerc +approx +lat_0=0 +lon_0=33 +k=1 +x_0=500000 +y_0=0 +ellps=WGS84"
echo "points: $points, pairs: $pairs, rw5 $(stat -c %s "$rw5") bytes, gpx $(stat -c %s "$gpx") bytes" >&2

now() { date +%s.%N; }
# wall SECONDS of a command (its output discarded)
wall() { local t0; t0=$(now); "$@" >/dev/null 2>&1; echo "$(now) - $t0" | bc -l; }
# VALUE of KEY=VALUE in a line
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
program_open() {
  local out
  out=$("$build/bin/bench_program_open" "$1" 2>"$work/program.err") || {
    echo "bench_program_open $1 failed:" >&2; cat "$work/program.err" >&2; exit 1; }
  echo "$out"
}

# Per figure, one ratio per pair, in files named after the figure.
declare -A target note
add() { echo "$2" >>"$work/fig.$1"; }
figures=()
figure() { figures+=("$1"); target[$1]="$2"; note[$1]="$3"; : >"$work/fig.$1"; }
figure rw5_open_vs_gpsbabel 0.3333 "program opens the RW5 job / gpsbabel GPX->CSV"
figure gpx_open_vs_gpsbabel 0.5 "program opens the GPX file / gpsbabel GPX->CSV"
figure rw5_peak_vs_file 4 "program's peak resident size / RW5 file size"
figure gpx_peak_vs_file 4 "program's peak resident size / GPX file size"
figure gpsbabel_peak_vs_file - "gpsbabel's peak resident size / GPX file size"
figure tm_fwd_vs_proj_cli_exact - "TmForward per point / proj command line, exact, per point"
figure tm_fwd_vs_proj_cli_approx - "TmForward per point / proj command line, +approx, per point"
figure tm_inv_vs_proj_cli_exact - "TmInverse per point / proj -I, exact, per point"
figure tm_inv_vs_proj_cli_approx - "TmInverse per point / proj -I, +approx, per point"
figure xlsx_vs_zip 3 ".xlsx save of the RTK grid / zip of its text"
figure xlsx_floor_vs_zip - "libxlsxwriter alone writing the same cells / zip of the text"

gpsbabel_run() { gpsbabel -i gpx -f "$gpx" -o unicsv -F "$work/gpsbabel.csv"; }
for ((p = 1; p <= pairs; p++)); do
  echo "pair $p" >&2
  # gpsbabel first in odd pairs, second in even ones
  if ((p % 2)); then g=$(wall gpsbabel_run); fi
  r=$(program_open "$rw5")
  x=$(program_open "$gpx")
  if ((p % 2 == 0)); then g=$(wall gpsbabel_run); fi
  gk=$( { /usr/bin/time -f %M gpsbabel -i gpx -f "$gpx" -o unicsv -F "$work/gpsbabel.csv"; } 2>&1 >/dev/null | tail -1)
  add rw5_open_vs_gpsbabel "$(echo "$(field grid_filled_s "$r") / $g" | bc -l)"
  add gpx_open_vs_gpsbabel "$(echo "$(field grid_filled_s "$x") / $g" | bc -l)"
  add rw5_peak_vs_file "$(echo "$(field peak_rss_kb "$r") * 1024 / $(stat -c %s "$rw5")" | bc -l)"
  add gpx_peak_vs_file "$(echo "$(field peak_rss_kb "$x") * 1024 / $(stat -c %s "$gpx")" | bc -l)"
  add gpsbabel_peak_vs_file "$(echo "$gk * 1024 / $(stat -c %s "$gpx")" | bc -l)"
  echo "  gpsbabel ${g}s; program rw5: $r" >&2
  echo "  program gpx: $x" >&2

  t=$("$build/bench/bench_tm_points" "$lonlat" "$work/en.txt")
  pe=$(wall sh -c "proj $exact -f %.4f <'$lonlat'")
  pa=$(wall sh -c "proj $approx -f %.4f <'$lonlat'")
  ie=$(wall sh -c "proj -I $exact -f %.9f <'$work/en.txt'")
  ia=$(wall sh -c "proj -I $approx -f %.9f <'$work/en.txt'")
  per() { echo "$1 * 1000000000 / $points" | bc -l; }
  add tm_fwd_vs_proj_cli_exact "$(echo "$(field fwd_ns "$t") / $(per "$pe")" | bc -l)"
  add tm_fwd_vs_proj_cli_approx "$(echo "$(field fwd_ns "$t") / $(per "$pa")" | bc -l)"
  add tm_inv_vs_proj_cli_exact "$(echo "$(field inv_ns "$t") / $(per "$ie")" | bc -l)"
  add tm_inv_vs_proj_cli_approx "$(echo "$(field inv_ns "$t") / $(per "$ia")" | bc -l)"
  echo "  series: $t; proj exact ${pe}s, approx ${pa}s, -I exact ${ie}s, -I approx ${ia}s" >&2
done

# The .xlsx save and zip: the job is opened once, then the pairs run in one process.
"$build/bench/bench_xlsx_save" --pairs "$pairs" "$rw5" "$work/xlsx" >"$work/xlsx.out"
while read -r line; do
  echo "  $line" >&2
  add xlsx_vs_zip "$(echo "$(field xlsx_s "$line") / $(field zip_s "$line")" | bc -l)"
  add xlsx_floor_vs_zip "$(echo "$(field floor_s "$line") / $(field zip_s "$line")" | bc -l)"
done <"$work/xlsx.out"

# The in-process pairs of the geodesy benchmark (its own points, PROJ's proj_trans).
"$build/bench/bench_geodesy_bench" --benchmark_filter=BM_TmAgainstProj --benchmark_format=json \
  >"$work/geodesy.json" 2>/dev/null

report() {  # NAME TARGET NOTE RATIO...
  local name=$1 tgt=$2 what=$3; shift 3
  /usr/bin/python3 - "$name" "$tgt" "$what" "$@" <<'PY'
import statistics, sys
name, target, what, values = sys.argv[1], sys.argv[2], sys.argv[3], [float(v) for v in sys.argv[4:]]
lo, med = min(values), statistics.median(values)
verdict = "-" if target == "-" else ("met" if med <= float(target) else "not met")
print(f"{name:28} pairs {' '.join(f'{v:.3f}' for v in values):28} min {lo:.3f} median {med:.3f} "
      f"target {'<= ' + target if target != '-' else '-':9} {verdict:8} ({what})")
PY
}
for f in "${figures[@]}"; do
  mapfile -t values <"$work/fig.$f"
  report "$f" "${target[$f]}" "${note[$f]}" "${values[@]}"
done
/usr/bin/python3 - "$work/geodesy.json" <<'PY'
import json, sys
b = [x for x in json.load(open(sys.argv[1]))["benchmarks"] if x["name"].startswith("BM_TmAgainstProj")][0]
for key, target, what in [("fwd_exact", "1.0", "TmForward / proj_trans exact"),
                          ("fwd_approx", "-", "TmForward / proj_trans +approx"),
                          ("inv_exact", "1.5", "TmInverse / proj_trans exact"),
                          ("inv_approx", "-", "TmInverse / proj_trans +approx")]:
    lo, med = b[key + "_min"], b[key + "_med"]
    verdict = "-" if target == "-" else ("met" if med <= float(target) else "not met")
    print(f"{'tm_' + key + '_in_process':28} pairs {'(5 in the benchmark)':28} min {lo:.3f} median {med:.3f} "
          f"target {'<= ' + target if target != '-' else '-':9} {verdict:8} ({what})")
PY
