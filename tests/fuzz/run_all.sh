#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time, several at once.
#   tests/fuzz/run_all.sh [seconds per target, default 20]
# FUZZ_BUILD names the build directory (default build-fuzz at the top of the
# checkout), FUZZ_JOBS how many targets run at once (default: the cores).
# Each target starts from a fresh copy of its seeds in
# tests/fuzz/corpus/<name>/ (<name> is the target without "_fuzz"); the
# script fails when any target finds a crash, a leak or a hang, and leaves
# the input that did it in the printed directory.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-20}
build=${FUZZ_BUILD:-$top/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/venso_fuzz_run.XXXXXX")

shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (configure with clang and -DVENSO_FUZZ=ON)" >&2
  exit 1
fi

run_one() {
  local target=$1 seconds=$2 top=$3 work=$4
  local name
  name=$(basename "$target")
  local seeds=$top/tests/fuzz/corpus/${name%_fuzz}
  local dir=$work/$name
  mkdir -p "$dir/corpus" "$dir/artifacts"
  if [ -d "$seeds" ]; then cp -r "$seeds"/. "$dir/corpus/"; fi
  # Standard output is closed: the readers' warnings would only slow the run.
  if "$target" "$dir/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
       </dev/null >"$dir/log" 2>&1; then
    echo "ok      $name ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" |
                           grep -o '[0-9]*$') runs)"
  else
    echo "FAILED  $name: see $dir/log and $dir/artifacts/"
    tail -n 40 "$dir/log"
    return 1
  fi
}
export -f run_one

printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$top" "$work"
rc=$?
if [ $rc -eq 0 ]; then
  rm -rf "$work"
  echo "all ${#targets[@]} fuzz targets ran ${seconds} s without a finding"
else
  echo "fuzz findings under $work" >&2
fi
exit $rc
