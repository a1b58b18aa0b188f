#!/usr/bin/env bash
# Writes a small RW5 field job, samples/demo.rw5 (code page 1254, CR LF line ends): one real
# base and eight RTK points measured from it, with their quality, time and antenna lines.
# Open it with:  bash scripts/run.sh samples/demo.rw5
# Usage: make-demo-job.sh [output file]   (default: samples/demo.rw5 in the repository)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/samples/demo.rw5}"
mkdir -p "$(dirname "$out")"

# line TEXT: one job line; TEXT is a printf format, so \xHH writes a code-page-1254 byte
# (\xD0 is the dotless-G-breve letter, \xDD the dotted capital I, \xC7 C-cedilla, ...).
line() { printf -- "$1\r\n"; }

# point NAME LAT LON HEIGHT CODE HRMS VRMS SATS PDOP TIME [READINGS]
point() {
  line "GPS,PN$1,LA$2,LN$3,EL$4,--$5"
  line "--HRMS:$6 VRMS:$7 STATUS:FIXED SATS:$8 PDOP:$9"
  line "--Valid Readings: ${11:-1} of ${11:-1}"
  line "--DT05-14-2024"
  line "--TM${10}"
}

{
  line "JB,NMDEMO,DT05-14-2024,TM09:12:05"
  line "--Demo job: parcel survey beside the village road"
  line "--RTK Method: RTK, Radio"
  line "--Antenna Type: [GNSS ROVER],RA0.0800m,SHMP0.0450m,L10.0620m"
  line "LS,HR2.000"
  line "BP,PNBAZ1,LA39.553012,LN32.503510,EL938.412,AG1.650"
  point 1   39.553105 32.503622 940.118 'K\xD6\xDEE'       0.011 0.018 14 1.4 09:14:30
  point 2   39.553147 32.503701 940.352 'K\xD6\xDEE'       0.012 0.019 14 1.4 09:15:12
  point 3   39.553189 32.503655 940.507 'DUVAR'            0.010 0.017 15 1.3 09:16:03 10
  point 4   39.553166 32.503583 940.231 'DUVAR'            0.013 0.021 13 1.6 09:16:48
  point 5   39.553120 32.503540 939.904 'A\xD0A\xC7'       0.015 0.024 12 1.8 09:17:35
  point 6   39.553078 32.503601 939.788 'YOL'              0.009 0.016 16 1.2 09:18:20
  point 7   39.553044 32.503688 939.655 'YOL'              0.011 0.018 15 1.3 09:19:02
  point 8   39.553091 32.503743 939.970 '\xDDN\xDE'        0.014 0.022 13 1.7 09:19:51 5
} > "$out"
echo "wrote $out"
