# Driver: run.sh PROGRAM CONFIG INPUT REPORT TYPES CHUNK_SIZE WORKER FORMAT
# FORMAT is "plain", or "numbered" when every record of INPUT starts with its number and a comma.
set -euo pipefail
program=$1
config=$2
input=$3
report=$4
types=$5
chunk_size=$6
worker=$7
input_format=$8
@include validation/fragments/call_worker.sh

size=$(stat --printf=%s "$input")
if [ "$size" -lt "$chunk_size" ]; then
    if [ "$input_format" = numbered ]; then
        plain=$input.temp
        trap 'rm -f "$plain"' EXIT
        call_worker remove_line_numbers_from_file_and_write_file "$input" "$plain"
    else
        plain=$input
    fi
    "$program" "$config" "$plain" "$report" "$types"
    exit 0
fi

rm -f /tmp/chunk_count /tmp/merge_low_watermark /tmp/merge_row_offset /tmp/merge_current /tmp/merge_types

if [ -f /sys/fs/cgroup/memory.max ]; then
    memory=$(cat /sys/fs/cgroup/memory.max)
elif [ -f /sys/fs/cgroup/memory/memory.limit_in_bytes ]; then
    memory=$(cat /sys/fs/cgroup/memory/memory.limit_in_bytes)
else
    echo "Cannot determine available memory"
    exit 1
fi
# One worker per processor but one, as far as the memory goes: each needs 128 MiB besides its
# chunk, and 64 MiB are kept back. "max", or a number too large to compute with, is no limit.
parallelism=$(($(nproc) - 1))
if [[ $memory =~ ^[0-9]{1,18}$ ]]; then
    memory_term=$(((10#$memory - 64 * 1024 * 1024) / (128 * 1024 * 1024 + chunk_size)))
    if [ "$memory_term" -lt "$parallelism" ]; then
        parallelism=$memory_term
    fi
elif [ "$memory" != max ] && ! [[ $memory =~ ^[0-9]+$ ]]; then
    echo "Cannot determine available memory"
    exit 1
fi
if [ "$parallelism" -gt 12 ]; then
    parallelism=12
fi
if [ "$parallelism" -lt 1 ]; then
    parallelism=1
fi
echo "Parallelism is $parallelism"

rm -f /tmp/task /tmp/result
mkfifo /tmp/task /tmp/result
exec 3<>/tmp/task 4<>/tmp/result
for _ in $(seq "$parallelism"); do
    echo "$program $config" >&3
done

bash /tmp/merge.sh "$report" "$types" "$worker" &
merge=$!
trap 'kill "$merge" 2>/dev/null || true' EXIT
call_worker split_into_chunks "$input" "$chunk_size" "$input_format"
chunks=$(cat /tmp/chunk_count)
echo "chunk_count $chunks" >&4
wait "$merge"
trap - EXIT
