# Merge script: merge.sh REPORT TYPES WORKER
set -euo pipefail
report=$1
types=$2
worker=$3
@include validation/fragments/call_worker.sh

results=0
chunks=
while [ -z "$chunks" ] || [ "$results" -lt "$chunks" ]; do
    read -r kind value _ <&4
    case $kind in
        chunk_count)
            chunks=$value
            ;;
        error)
            echo "Error during validation"
            exit 1
            ;;
        result)
            results=$((results + 1))
            if [ $((results % 64)) -eq 0 ]; then
                echo "Merge high=$results"
                call_worker merge_result "$results"
            fi
            ;;
    esac
done
call_worker merge_result "$results"
mv /tmp/merge_current "$report"
if [ -f /tmp/merge_types ]; then
    mv /tmp/merge_types "$types"
fi
