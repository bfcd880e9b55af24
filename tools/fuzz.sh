#!/usr/bin/env bash
# The libFuzzer targets built in <fuzz build dir>.
#
#   tools/fuzz.sh <fuzz build dir> <seconds> [target...]
#     explores: runs each target for <seconds> from new random inputs, two at a
#     time, growing its corpus in <fuzz build dir>/work/<target> (seeded from
#     fuzz/corpus/<target>); what it finds lands in
#     <fuzz build dir>/artifacts/<target>/.
#   tools/fuzz.sh --replay <fuzz build dir> <target> [seed dir...]
#     replays: runs the target once over every committed input of
#     fuzz/corpus/<target> (the corpus and every input that ever found a
#     fault) and the files of the seed dirs that exist. No randomness: the
#     same inputs give the same verdict on every run.
#
# Fails when a target found a crash, a leak or a broken property.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Leaks of the libraries under the targets, named in lsan.supp. Only the
# slow unwinder walks through libraries built without frame pointers to the
# function a suppression names.
export LSAN_OPTIONS="suppressions=$root/tools/sanitize/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="fast_unwind_on_malloc=0"

options_for() {
  # Jet files are page-sized: let the mutations keep whole seeds.
  [ "$1" = jet_reader ] && echo "-max_len=140000"
}

if [ "${1:-}" = --replay ]; then
  dir=$2 t=$3; shift 3
  bin="$dir/fuzz_$t"
  if [ ! -x "$bin" ]; then echo "fuzz $t: not built ($bin)"; exit 1; fi
  inputs=()
  for d in "$root/fuzz/corpus/$t" "$@"; do
    [ -d "$d" ] || { [ "$d" = "$root/fuzz/corpus/$t" ] || echo "fuzz $t: no seeds at $d, replaying without them"; continue; }
    while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$d" -type f ! -name '*.md' -print0 | sort -z)
  done
  if [ ${#inputs[@]} -eq 0 ]; then echo "fuzz $t: no inputs to replay"; exit 1; fi
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  # libmdb prints pages it dislikes on stdout.
  "$bin" $(options_for "$t") "${inputs[@]}" >/dev/null 2>"$log"
  rc=$?
  if [ $rc -eq 0 ]; then
    echo "fuzz $t: ${#inputs[@]} inputs replayed, nothing found"
  else
    echo "fuzz $t: FOUND a fault replaying ${#inputs[@]} inputs (exit $rc)"
    grep -E "^Running:|ERROR|SUMMARY|runtime error|#[0-9]+ 0x" "$log" | tail -40
  fi
  exit $rc
fi

dir=$1; seconds=$2; shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for b in "$dir"/fuzz_*; do [ -x "$b" ] && targets+=("${b##*/fuzz_}"); done
fi

run_one() {
  local t=$1 bin="$dir/fuzz_$1"
  if [ ! -x "$bin" ]; then echo "fuzz $t: not built ($bin)"; return 1; fi
  mkdir -p "$dir/work/$t" "$dir/artifacts/$t"
  local log="$dir/artifacts/$t/last.log" seeds=("$root/fuzz/corpus/$t")
  # The public Jet files kept beside the repository, where they are.
  [ "$t" = jet_reader ] && [ -d "$root/../shared/testdata/jet4" ] && seeds+=("$root/../shared/testdata/jet4")
  "$bin" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/$t/" $(options_for "$t") \
      "$dir/work/$t" "${seeds[@]}" >/dev/null 2>"$log"
  local rc=$?
  local runs execs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ $rc -eq 0 ]; then
    echo "fuzz $t: ${runs:-?} runs in ${seconds} s, ${execs:-?} exec/s, nothing found"
  else
    echo "fuzz $t: FOUND a fault after ${runs:-?} runs (exit $rc); input and log in $dir/artifacts/$t/"
    echo "  a fault found and fixed joins the replayed corpus: copy the input into fuzz/corpus/$t/"
    grep -m3 -E "ERROR|SUMMARY|runtime error" "$log"
  fi
  return $rc
}

status=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge 2 ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
