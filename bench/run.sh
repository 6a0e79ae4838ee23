#!/usr/bin/env bash
# Benchmark of brackenfold-cli on generated inputs, beside the floors of the machine and gpsbabel.
#
#   bench/run.sh                      10 MB, 200 MB and 1 GB logs, every mode, best of 5
#   BENCH_SIZES="1" BENCH_REPS=1 bench/run.sh     a quick look
#
# For each size (MiB of GPS-CS1K log) it generates the log and the Mapple import and export text
# of the same track, then for each mode times brackenfold-cli and reads its peak resident memory
# (GNU time). In the same run it times the floors: reading the input (cat INPUT > /dev/null) and
# writing as many bytes as the mode wrote (dd bs=1M to the same folder; with conv=fsync when the
# program syncs its outputs to the disk; "x w256K" beside it, against dd bs=256K, the blocks the
# program writes), and gpsbabel's NMEA to KML conversion of the log.
# Then it converts a batch of small logs (16 of 4 MB) with --jobs 1 and --jobs 8, checks that
# both leave the same bytes, and times beside them 8 processes started by xargs -P 8, the same
# two runs with the syncs made no-ops (the program's own speed-up), and the batch's floors: dd
# writing files of the batch's sizes, one after the other and 8 at once, synced as the outputs
# are and into the page cache alone: what the machine's disk and page cache give by themselves.
# Every figure is the best of BENCH_REPS runs with a warm file cache; before each run, dirty
# pages are written back (sync) so no run pays for the one before. The bytes written are those of
# the files a mode leaves; the Mapple import text that modes 1 and 3 write and delete again on the
# way is not counted.
#
# Settings (environment):
#   BENCH_SIZES          log sizes in MiB (default "10 200 1024"; empty: the batch alone)
#   BENCH_MODES          modes to run (default "0 1 2 3")
#   BENCH_REPS           runs per figure, the best counts (default 5: on a shared virtual machine
#                        the same run takes up to 1.7 times as long from one minute to the next)
#   BENCH_GPSBABEL       1: time gpsbabel as well (default 1); 0: leave it out
#   BENCH_GPSBABEL_REPS  runs of gpsbabel per size (default 1: it needs minutes per GB)
#   BENCH_DIR            scratch folder (default: a new folder under $TMPDIR or /tmp), removed after
#   BENCH_BUILD_DIR      build folder (default build-bench), built with BENCH_BUILD_TYPE (Release)
#   BENCH_JOBS           parallel build jobs (default: the number of cores)
#   BENCH_BATCH_LOGS     logs in the batch (default 16; 0 leaves the batch out)
#   BENCH_BATCH_SIZE     MiB of each log of the batch (default 4)
#   BENCH_BATCH_JOBS     the --jobs of the batch, against --jobs 1 (default 8)
#   BENCH_BATCH_MODES    modes of the batch (default "0 1")
#   BENCH_FSYNC          1 or 0: whether the write floor syncs (default: 1 when the program calls
#                        fsync, as its dynamic symbols show)
#   BENCH_STRICT         1: exit 1 when a target is missed
#
# Mode 1 also runs with the syncs made no-ops (bench/Bench_NoSync.cpp, preloaded): the "sync cost"
# line gives the time of the normal run as a ratio to that one, the price of syncing each output
# once before its rename (the renames themselves are a few metadata updates and are in both).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

sizes=${BENCH_SIZES-"10 200 1024"}
modes=${BENCH_MODES:-"0 1 2 3"}
reps=${BENCH_REPS:-5}
use_gpsbabel=${BENCH_GPSBABEL:-1}
gpsbabel_reps=${BENCH_GPSBABEL_REPS:-1}
build=${BENCH_BUILD_DIR:-build-bench}
build_type=${BENCH_BUILD_TYPE:-Release}
batch_logs=${BENCH_BATCH_LOGS:-16}
batch_size=${BENCH_BATCH_SIZE:-4}
batch_jobs=${BENCH_BATCH_JOBS:-8}
batch_modes=${BENCH_BATCH_MODES:-"0 1"}
cores=$(nproc)

packages=(build-essential cmake ninja-build time)
[ "$use_gpsbabel" = 1 ] && packages+=(gpsbabel)
scripts/deps.sh "${packages[@]}"

echo "building brackenfold-cli and the generator ($build_type) in $build" >&2
mkdir -p "$build"
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DBRACKENFOLD_TESTS=OFF \
        -DBRACKENFOLD_GUI=OFF >"$build/bench-build.log" 2>&1 ||
   ! cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}" --target brackenfold-cli brackenfold-bench-gen brackenfold-bench-nosync >>"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log" >&2
    exit 1
fi
cli=$PWD/$build/brackenfold-cli
gen=$PWD/$build/bench/brackenfold-bench-gen
nosync=$PWD/$build/bench/libbrackenfold-bench-nosync.so

# The write floor is synced when the outputs are.
fsync=${BENCH_FSYNC:-}
if [ -z "$fsync" ]; then
    fsync=0
    objdump -T "$cli" 2>/dev/null | grep -Eqw 'fsync|fdatasync' && fsync=1
fi
dd_sync=()
[ "$fsync" = 1 ] && dd_sync=(conv=fsync)

work=${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/brackenfold-bench.XXXXXX")}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# Room for the largest size: its inputs, the largest output set (mode 1 writes about 5 times the
# log) and gpsbabel's KML (about 6.5 times the log), with a margin.
largest=0
for s in $sizes; do [ "$s" -gt "$largest" ] && largest=$s; done
need_mib=$((largest * 14 + 64))
free_mib=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_mib" -lt "$need_mib" ]; then
    echo "bench: $work has $free_mib MiB free, $need_mib MiB needed for $largest MiB logs" >&2
    exit 1
fi

# Names of the outputs do not change between runs, so each run replaces the one before.
export SOURCE_DATE_EPOCH=1247590629

T=0      # seconds of the last measured command
RSS=0    # its peak resident memory, KiB
# measure STDOUT CMD...: runs CMD once under GNU time with its output to STDOUT.
measure() {
    local out=$1 t0 t1
    shift
    sync
    t0=$EPOCHREALTIME
    if ! /usr/bin/time -f '%M' -o "$work/time.txt" "$@" >"$out" 2>"$work/stderr.txt"; then
        echo "bench: failed: $*" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    t1=$EPOCHREALTIME
    T=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
    RSS=$(tail -n 1 "$work/time.txt")
}
# best OLD NEW: the smaller of two times.
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

echo "Brackenfold benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)"
echo "scratch: $work ($(df -PT "$work" | awk 'NR == 2 { print $2 }')), build: $build_type, best of $reps"
echo "write floor: dd bs=1M$([ "$fsync" = 1 ] && echo " conv=fsync (the program syncs its outputs)" || echo " (the program does not sync its outputs)")"
[ "$use_gpsbabel" = 1 ] && echo "gpsbabel: $(gpsbabel -V 2>&1 | grep -o 'Version [^ ]*' || true), best of $gpsbabel_reps"
echo
printf '%-8s %-5s %9s %9s %8s %9s %9s %9s %8s %8s %8s %8s %8s\n' \
    size mode "input MB" "MB/s" "time s" "RSS MB" "out MB" "read s" "write s" "x read" "x write" "x r+w" "x w256K"

results=$work/results.txt
: >"$results"
for size in $sizes; do
    log=$work/log_$size.log
    "$gen" log "${size}M" "$log"
    "$gen" import "${size}M" "$work/import_$size.txt"
    "$gen" export "${size}M" "$work/export_$size.csv"
    # The generator writes mode 0's exact output as the import text; check it on the way.
    checked_import=0

    gb_time=""
    gb_rss=0
    if [ "$use_gpsbabel" = 1 ]; then
        cat "$log" >/dev/null
        for _ in $(seq "$gpsbabel_reps"); do
            measure /dev/null gpsbabel -i nmea -f "$log" -o kml -F "$work/gpsbabel.kml"
            gb_time=$(best "$gb_time" "$T")
            gb_rss=$RSS
            rm -f "$work/gpsbabel.kml"
        done
    fi

    for mode in $modes; do
        case $mode in
            0|1) input=$log ;;
            2) input=$work/import_$size.txt ;;
            3) input=$work/export_$size.csv ;;
            *) echo "bench: no mode $mode" >&2; exit 1 ;;
        esac
        in_bytes=$(stat -c %s "$input")
        cat "$input" >/dev/null  # into the file cache
        run_time=""
        peak=0
        out_bytes=0
        for _ in $(seq "$reps"); do
            measure "$work/written.txt" "$cli" --mode "$mode" "$input"
            run_time=$(best "$run_time" "$T")
            [ "$RSS" -gt "$peak" ] && peak=$RSS
            # stderr is no terminal here: the progress bar must stay away.
            if [ -s "$work/stderr.txt" ]; then
                echo "bench: brackenfold-cli wrote to stderr, which is no terminal:" >&2
                cat "$work/stderr.txt" >&2
                exit 1
            fi
            out_bytes=0
            while IFS= read -r line; do
                line=${line%$'\r'}
                [ -f "$line" ] || continue
                out_bytes=$((out_bytes + $(stat -c %s "$line")))
                if [ "$mode" = 0 ] && [ "$checked_import" = 0 ]; then
                    cmp -s "$line" "$work/import_$size.txt" ||
                        { echo "bench: mode 0 output differs from the generated import text" >&2; exit 1; }
                    checked_import=1
                fi
                rm -f "$line"
            done <"$work/written.txt"
        done

        read_time=""
        write_time=""
        small_write_time=""
        for _ in $(seq "$reps"); do
            measure /dev/null cat "$input"
            read_time=$(best "$read_time" "$T")
            measure /dev/null dd if=/dev/zero of="$work/floor.out" bs=1M count="$out_bytes" iflag=count_bytes status=none "${dd_sync[@]}"
            write_time=$(best "$write_time" "$T")
            rm -f "$work/floor.out"
            # The same bytes in the blocks the program writes: on some machines the kernel takes
            # 1 MiB writes much slower than 256 KiB ones, which the judged floor then hides.
            measure /dev/null dd if=/dev/zero of="$work/floor.out" bs=256K count="$out_bytes" iflag=count_bytes status=none "${dd_sync[@]}"
            small_write_time=$(best "$small_write_time" "$T")
            rm -f "$work/floor.out"
        done

        if [ "$mode" = 1 ]; then
            # The same run with fsync a no-op: what syncing the outputs before their renames costs.
            unsynced=""
            for _ in $(seq "$reps"); do
                measure "$work/written.txt" env LD_PRELOAD="$nosync" "$cli" --mode "$mode" "$input"
                unsynced=$(best "$unsynced" "$T")
                while IFS= read -r line; do rm -f "${line%$'\r'}"; done <"$work/written.txt"
            done
            sync_note="sync cost, ${size}MB mode 1: $(ratio "$run_time" "$unsynced")x the run without fsync ($run_time s against $unsynced s; one fsync per output, one of the folder)"
        fi

        floors=$(awk -v a="$read_time" -v b="$write_time" 'BEGIN { printf "%.6f", a + b }')
        printf '%-8s %-5s %9s %9s %8.3f %9s %9s %9.3f %9.3f %8s %8s %8s %8s\n' \
            "${size}MB" "$mode" "$(mib "$in_bytes")" "$(awk -v b="$in_bytes" -v t="$run_time" 'BEGIN { printf "%.0f", b / 1048576 / t }')" \
            "$run_time" "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" "$(mib "$out_bytes")" \
            "$read_time" "$write_time" "$(ratio "$run_time" "$read_time")" "$(ratio "$run_time" "$write_time")" \
            "$(ratio "$run_time" "$floors")" "$(ratio "$run_time" "$small_write_time")"
        echo "$size $mode $run_time $peak $floors ${gb_time:-0} $write_time" >>"$results"
    done

    if [ -n "${sync_note:-}" ]; then
        echo "$sync_note"
        sync_note=""
    fi
    if [ -n "$gb_time" ]; then
        printf '%-8s %-5s %9s %9s %8.3f %9s   gpsbabel nmea -> kml' "${size}MB" "gpsb" "$(mib "$(stat -c %s "$log")")" \
            "$(awk -v b="$(stat -c %s "$log")" -v t="$gb_time" 'BEGIN { printf "%.1f", b / 1048576 / t }')" "$gb_time" \
            "$(awk -v k="$gb_rss" 'BEGIN { printf "%.1f", k / 1024 }')"
        for mode in $modes; do
            case $mode in 0|1) printf ', mode %s is %sx as fast' "$mode" \
                "$(ratio "$gb_time" "$(awk -v s="$size" -v m="$mode" '$1 == s && $2 == m { print $3 }' "$results")")" ;;
            esac
        done
        echo
    fi
    rm -f "$log" "$work/import_$size.txt" "$work/export_$size.csv"
done

# A batch of small logs, one file after the other and several at once.
batch_results=$work/batch.txt
: >"$batch_results"
# clean_batch WRITTEN SUMS: removes the files a batch run wrote, their checksums to SUMS first.
clean_batch() {
    local line
    : >"$2"
    while IFS= read -r line; do
        [ -f "$line" ] || continue
        md5sum "$line" >>"$2"
        rm -f "$line"
    done <"$1"
}
# batch_floor DD_SYNC: F1 and FN, the seconds dd takes to write files of the names and sizes in
# sizes.txt (under the batch folder) one after the other, and batch_jobs at once.
F1=0
FN=0
batch_floor() {
    DDSYNC=$1 measure /dev/null sh -c 'while read -r n b; do
        dd if=/dev/zero of="$n.floor" bs=256K count="$b" iflag=count_bytes status=none $DDSYNC; done <"$1"' \
        sh "$work/sizes.txt"
    F1=$T
    rm -f "$batch"/*.floor
    DDSYNC=$1 measure /dev/null sh -c 'xargs -n 2 -P "$2" sh -c '"'"'
        dd if=/dev/zero of="$0.floor" bs=256K count="$1" iflag=count_bytes status=none $DDSYNC'"'"' <"$1"' \
        sh "$work/sizes.txt" "$batch_jobs"
    FN=$T
    rm -f "$batch"/*.floor
}
if [ "$batch_logs" -gt 0 ]; then
    batch=$work/batch
    mkdir -p "$batch"
    "$gen" log "${batch_size}M" "$batch/log_1.log"
    "$gen" import "${batch_size}M" "$batch/import_1.txt"
    "$gen" export "${batch_size}M" "$batch/export_1.csv"
    for i in $(seq 2 "$batch_logs"); do
        cp "$batch/log_1.log" "$batch/log_$i.log"
        cp "$batch/import_1.txt" "$batch/import_$i.txt"
        cp "$batch/export_1.csv" "$batch/export_$i.csv"
    done
    echo
    echo "batch: $batch_logs files of a ${batch_size} MB log's track, $cores cores; best of $reps"
    printf '%-5s %10s %10s %10s %9s %9s %9s %9s %10s %10s %9s %9s %9s\n' \
        mode "-j 1 s" "-j $batch_jobs s" "xargs s" speed-up "RSS MB" "MB/job" "xargs x" \
        "floor 1 s" "floor $batch_jobs s" "floor x" "cache x" "nosync x"
    for mode in $batch_modes; do
        case $mode in
            0|1) inputs=("$batch"/log_*.log) ;;
            2) inputs=("$batch"/import_*.txt) ;;
            3) inputs=("$batch"/export_*.csv) ;;
            *) echo "bench: no mode $mode" >&2; exit 1 ;;
        esac
        cat "${inputs[@]}" >/dev/null
        one=""
        many=""
        by_xargs=""
        one_unsynced=""
        many_unsynced=""
        floor_one=""
        floor_many=""
        cache_one=""
        cache_many=""
        many_rss=0
        for rep in $(seq "$reps"); do
            measure "$work/written.txt" "$cli" --mode "$mode" -j 1 "${inputs[@]}"
            one=$(best "$one" "$T")
            if [ "$rep" = 1 ]; then
                # Names (under the batch folder) and sizes of the files the batch writes.
                : >"$work/sizes.txt"
                while IFS= read -r line; do
                    line=${line%$'\r'}
                    [ -f "$line" ] && echo "$batch/$(basename "$line") $(stat -c %s "$line")" >>"$work/sizes.txt"
                done <"$work/written.txt"
            fi
            clean_batch "$work/written.txt" "$work/sums-1.txt"
            measure "$work/written.txt" "$cli" --mode "$mode" -j "$batch_jobs" "${inputs[@]}"
            many=$(best "$many" "$T")
            [ "$RSS" -gt "$many_rss" ] && many_rss=$RSS
            clean_batch "$work/written.txt" "$work/sums-n.txt"
            # Several at once must leave exactly the bytes of one after the other.
            if ! cmp -s "$work/sums-1.txt" "$work/sums-n.txt"; then
                echo "bench: -j $batch_jobs wrote other files than -j 1 in mode $mode:" >&2
                diff "$work/sums-1.txt" "$work/sums-n.txt" >&2 || true
                exit 1
            fi
            measure "$work/written.txt" sh -c 'j=$1 cli=$2 mode=$3; shift 3
                printf "%s\0" "$@" | xargs -0 -n 1 -P "$j" "$cli" --mode "$mode"' sh "$batch_jobs" "$cli" "$mode" "${inputs[@]}"
            by_xargs=$(best "$by_xargs" "$T")
            clean_batch "$work/written.txt" "$work/sums-x.txt"
            # The program's own share: the same two runs with fsync a no-op.
            measure "$work/written.txt" env LD_PRELOAD="$nosync" "$cli" --mode "$mode" -j 1 "${inputs[@]}"
            one_unsynced=$(best "$one_unsynced" "$T")
            clean_batch "$work/written.txt" "$work/sums-u.txt"
            measure "$work/written.txt" env LD_PRELOAD="$nosync" "$cli" --mode "$mode" -j "$batch_jobs" "${inputs[@]}"
            many_unsynced=$(best "$many_unsynced" "$T")
            clean_batch "$work/written.txt" "$work/sums-u.txt"
            # The machine's share: the batch's files written by dd, one after the other and
            # batch_jobs at once, synced as the program syncs and into the page cache alone.
            batch_floor "${dd_sync[*]}"
            floor_one=$(best "$floor_one" "$F1")
            floor_many=$(best "$floor_many" "$FN")
            batch_floor ""
            cache_one=$(best "$cache_one" "$F1")
            cache_many=$(best "$cache_many" "$FN")
        done
        printf '%-5s %10.3f %10.3f %10.3f %9s %9s %9s %9s %10.3f %10.3f %9s %9s %9s\n' "$mode" "$one" "$many" "$by_xargs" "$(ratio "$one" "$many")" \
            "$(awk -v k="$many_rss" 'BEGIN { printf "%.1f", k / 1024 }')" \
            "$(awk -v k="$many_rss" -v j="$batch_jobs" 'BEGIN { printf "%.1f", k / 1024 / j }')" "$(ratio "$one" "$by_xargs")" \
            "$floor_one" "$floor_many" "$(ratio "$floor_one" "$floor_many")" "$(ratio "$cache_one" "$cache_many")" \
            "$(ratio "$one_unsynced" "$many_unsynced")"
        echo "$mode $one $many $many_rss $by_xargs $one_unsynced $many_unsynced $floor_one $floor_many $cache_one $cache_many" >>"$batch_results"
    done
fi

# The targets.
echo
missed=0
target() {  # target TEXT OK
    if [ "$2" = 1 ]; then echo "met:     $1"; else echo "short:   $1"; missed=1; fi
}
smallest=$(awk '$2 == 1 { print $1 }' "$results" | sort -n | head -n 1)
biggest=$(awk '$2 == 1 { print $1 }' "$results" | sort -n | tail -n 1)
if [ -n "$biggest" ]; then
    small_rss=$(awk -v s="$smallest" '$1 == s && $2 == 1 { print $4 }' "$results")
    big_rss=$(awk -v s="$biggest" '$1 == s && $2 == 1 { print $4 }' "$results")
    target "mode 1, ${biggest} MB log: peak RSS $(awk -v k="$big_rss" 'BEGIN { printf "%.1f", k / 1024 }') MB < 32 MB" \
        "$(awk -v k="$big_rss" 'BEGIN { print (k < 32 * 1024) ? 1 : 0 }')"
    target "mode 1: peak RSS at ${biggest} MB within 10 % of ${smallest} MB ($(ratio "$big_rss" "$small_rss")x)" \
        "$(awk -v a="$big_rss" -v b="$small_rss" 'BEGIN { print (a <= b * 1.1) ? 1 : 0 }')"
fi
while read -r size mode run_time peak floors gb write_time; do
    if [ "$mode" = 1 ] && [ "$gb" != 0 ]; then
        target "mode 1, ${size} MB: $(ratio "$gb" "$run_time")x the throughput of gpsbabel (>= 20x)" \
            "$(awk -v g="$gb" -v t="$run_time" 'BEGIN { print (g >= 20 * t) ? 1 : 0 }')"
    fi
    if [ "$mode" = 0 ]; then
        target "mode 0, ${size} MB: $(ratio "$run_time" "$floors")x read floor + write floor (<= 3x)" \
            "$(awk -v f="$floors" -v t="$run_time" 'BEGIN { print (t <= 3 * f) ? 1 : 0 }')"
    else
        target "mode $mode, ${size} MB: $(ratio "$run_time" "$write_time")x the write floor of its output (<= 2x)" \
            "$(awk -v f="$write_time" -v t="$run_time" 'BEGIN { print (t <= 2 * f) ? 1 : 0 }')"
    fi
done <"$results"
# Several files at once: at least 0.6 x min(jobs, cores) as fast, at most 8 MB a job.
want=$(awk -v j="$batch_jobs" -v c="$cores" 'BEGIN { printf "%.2f", 0.6 * (j < c ? j : c) }')
while read -r mode one many many_rss by_xargs one_unsynced many_unsynced floor_one floor_many cache_one cache_many; do
    target "batch, mode $mode: -j $batch_jobs $(ratio "$one" "$many")x as fast as -j 1 (>= ${want}x: 0.6 x min($batch_jobs, $cores cores))" \
        "$(awk -v a="$one" -v b="$many" -v w="$want" 'BEGIN { print (a >= w * b) ? 1 : 0 }')"
    target "batch, mode $mode, fsync a no-op: -j $batch_jobs $(ratio "$one_unsynced" "$many_unsynced")x as fast as -j 1 (>= ${want}x)" \
        "$(awk -v a="$one_unsynced" -v b="$many_unsynced" -v w="$want" 'BEGIN { print (a >= w * b) ? 1 : 0 }')"
    # What the machine allows: the writes of the same files by dd, batch_jobs at once against one
    # after the other, synced (the pace of the program's own runs, whose outputs go to the disk)
    # and into the page cache alone (beside the runs with fsync a no-op, which also compute).
    echo "note:    batch, mode $mode: dd writes the batch's files, synced, $(ratio "$floor_one" "$floor_many")x as fast $batch_jobs at once as one after the other ($floor_one s, $floor_many s); -j 1 takes $(ratio "$one" "$floor_one")x and -j $batch_jobs $(ratio "$many" "$floor_many")x those times"
    echo "note:    batch, mode $mode: dd writes the batch's files into the page cache alone $(ratio "$cache_one" "$cache_many")x as fast $batch_jobs at once as one after the other ($cache_one s, $cache_many s), beside $(ratio "$one_unsynced" "$many_unsynced")x of the runs with fsync a no-op"
    target "batch, mode $mode: -j $batch_jobs peak RSS $(awk -v k="$many_rss" -v j="$batch_jobs" 'BEGIN { printf "%.1f", k / 1024 / j }') MB a job (<= 8 MB)" \
        "$(awk -v k="$many_rss" -v j="$batch_jobs" 'BEGIN { print (k <= 8 * 1024 * j) ? 1 : 0 }')"
    target "batch, mode $mode: -j $batch_jobs at least as fast as $batch_jobs processes by xargs -P ($(ratio "$by_xargs" "$many")x)" \
        "$(awk -v a="$by_xargs" -v b="$many" 'BEGIN { print (b <= a * 1.05) ? 1 : 0 }')"
done <"$batch_results"
if [ "$missed" = 1 ] && [ "${BENCH_STRICT:-0}" = 1 ]; then exit 1; fi
exit 0
