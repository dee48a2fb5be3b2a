#!/usr/bin/env bash
# Runs bench/<area>/compare.sh for every area that has a target in bench/targets.txt (or for the areas
# named), shows their output, then prints each case above its target and each case with a target that
# its area did not print, and one summary line:
#   check: N cases with targets, M measured, K above target, L not printed by their area
# Exits 1 when a case is above its target, a case with a target was not printed (or printed no figure,
# as in ratio=n/a), or a compare script failed; 2 when an area or the targets file is unusable.
#
# Usage: bench/check.sh [AREA...]
# Environment:
#   BUILD_DIR, RUNS (or REPETITIONS), MIN_TIME   passed to the compare scripts as in bench/lib.sh
#   CHECK_TARGETS   the targets file (default bench/targets.txt)
#   CHECK_AREAS     the folder holding the areas (default bench/); with CHECK_TARGETS, the way to try
#                   the check on fake areas whose compare.sh prints known lines
#
# A case is named after the start of its ratio= line: the text before the first two spaces or before
# " ours=", single spaces turned into "_" ("create size=16 edge=0" -> "create_size=16_edge=0"). From
# Google Benchmark's console lines the script drops a leading "BM_Name/" (when a name part follows),
# "/iterations:N" and the like, "/real_time" or "/manual_time" and a "_median" suffix; the other
# aggregate lines (_mean, _stddev, _cv, _min, _max) are skipped, so "BM_Widgets/widget_buttons_500/
# iterations:15 ... ratio=R" is case widget_buttons_500. When a case is printed twice, the last line
# counts. A ratio with an SI suffix (Google Benchmark's "950m") is read as its value.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
targets="${CHECK_TARGETS:-$here/targets.txt}"
areas_dir="${CHECK_AREAS:-$here}"
[[ -r "$targets" ]] || { echo "check: no targets file $targets" >&2; exit 2; }

# The targets' areas in file order, when none is named.
bad="$(awk '!/^[[:space:]]*(#|$)/ && (NF != 4 || $3 !~ /^[0-9]+(\.[0-9]+)?$/) { print FILENAME ":" FNR ": " $0 }' "$targets")"
[[ -z "$bad" ]] || { echo "check: lines not of the form 'area case target issue':" >&2; echo "$bad" >&2; exit 2; }
areas=("$@")
if ((${#areas[@]} == 0)); then
  mapfile -t areas < <(awk '!/^[[:space:]]*(#|$)/ && !seen[$1]++ { print $1 }' "$targets")
fi
for area in "${areas[@]}"; do
  [[ -x "$areas_dir/$area/compare.sh" ]] || { echo "check: no $areas_dir/$area/compare.sh" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/bench-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
: >"$work/measured"
failed_areas=()
for area in "${areas[@]}"; do
  echo "==== $area"
  "$areas_dir/$area/compare.sh" | tee "$work/out"
  status=${PIPESTATUS[0]}
  ((status == 0)) || { echo "check: $area/compare.sh exited with status $status"; failed_areas+=("$area"); }
  awk -v area="$area" '
    function value(text,   n, suffix, scale) {
      if (!match(text, /^[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?/)) return "n/a"
      n = substr(text, 1, RLENGTH) + 0; suffix = substr(text, RLENGTH + 1)
      scale = index(" k M G m u n", " " suffix)
      if (suffix == "") return n
      if (length(suffix) != 1 || !scale) return "n/a"
      return n * (suffix == "k" ? 1e3 : suffix == "M" ? 1e6 : suffix == "G" ? 1e9 : suffix == "m" ? 1e-3 : suffix == "u" ? 1e-6 : 1e-9)
    }
    match($0, /(^|[ \t])ratio=[^ \t]*/) {
      ratio = substr($0, RSTART, RLENGTH); sub(/.*ratio=/, "", ratio)
      name = $0; gsub(/\t/, " ", name); sub(/^ +/, "", name)
      if ((i = index(name, "  ")) > 0) name = substr(name, 1, i - 1)
      if ((i = index(name, " ours=")) > 0) name = substr(name, 1, i - 1)
      sub(/ +$/, "", name); gsub(/ +/, "_", name)
      if (name ~ /_(mean|stddev|cv|min|max)$/) next
      sub(/_median$/, "", name)
      gsub(/\/(iterations|repeats|threads|min_time|min_warmup_time):[^\/]*/, "", name)
      sub(/\/(real_time|manual_time)$/, "", name)
      if (name ~ /^BM_[^\/]*\/./) sub(/^BM_[^\/]*\//, "", name)
      if (name != "") print area, name, value(ratio), ratio
    }' "$work/out" >>"$work/measured"
done

echo "==== check"
printf '%s\n' "${areas[@]}" >"$work/areas"
awk -v failed="${failed_areas[*]}" '
  FILENAME == ARGV[1] { chosen[$1] = 1; next }
  FILENAME == ARGV[2] { ratio[$1, $2] = $3; shown[$1, $2] = $4; next }
  /^[[:space:]]*(#|$)/ || !($1 in chosen) { next }
  {
    cases++
    key = $1 SUBSEP $2
    if (!(key in ratio)) {
      missing++
      printf "not printed: %-10s %-28s target=%s issue=%s\n", $1, $2, $3, $4
    } else if (ratio[key] == "n/a") {
      missing++
      printf "no figure:   %-10s %-28s ratio=%s target=%s issue=%s\n", $1, $2, shown[key], $3, $4
    } else {
      measured++
      if (ratio[key] > $3 + 0) {
        above++
        printf "above:       %-10s %-28s ratio=%s target=%s issue=%s\n", $1, $2, shown[key], $3, $4
      }
    }
  }
  END {
    printf "check: %d cases with targets, %d measured, %d above target, %d not printed by their area", cases,
           measured, above, missing
    if (failed != "") printf " (compare.sh failed: %s)", failed
    printf "\n"
    exit (above || missing || failed != "") ? 1 : 0
  }' "$work/areas" "$work/measured" "$targets"
