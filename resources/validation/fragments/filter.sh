# Chunk filter: filter.sh RECORDS, with the chunk, RECORDS records, on standard input.
set -euo pipefail
records=$1
# Waits for a free worker slot.
read -r token <&3
if [ "$token" = error ]; then
    exit 1
fi
read -r program config <<<"$token"
if [ -f /tmp/chunk_count ]; then
    chunk=$(($(cat /tmp/chunk_count) + 1))
else
    chunk=1
fi
printf '%s' "$chunk" >/tmp/chunk_count
input=/tmp/input_$chunk.csv
report=/tmp/output_$chunk.json
types=/tmp/types_$chunk
row_count=/tmp/row_count_$chunk
partial_report=/tmp/partial_output_$chunk.json
cat >"$input"
# The report gets its name only once the row count is written: the merge takes a chunk whose
# report exists for finished.
(
    status=0
    "$program" "$config" "$input" "$partial_report" "$types" || status=$?
    rm -f "$input"
    if [ "$status" -eq 0 ] &&
        printf '%s\n' "$records" >"$row_count" &&
        mv "$partial_report" "$report" &&
        echo "result $report $types $row_count" >&4 &&
        echo "$token" >&3; then
        :
    else
        echo error >&3
        echo error >&4
    fi
) &
