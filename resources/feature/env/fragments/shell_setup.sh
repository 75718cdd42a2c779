set -euo pipefail

time_execution() {
    local label="$1"
    shift
    echo "Starting '$label'"
    echo "Running $*"
    local start end
    start=$(date +%s)
    eval "$@"
    end=$(date +%s)
    echo "Completed in $((end - start)) seconds"
}

prepend_dirs() {
    local variable="$1" pattern="$2" dirs
    dirs=$(ls -1 $pattern 2>/dev/null | xargs -r -n1 dirname | sort -u | tr '\n' ':' || true)
    dirs="${dirs%:}"
    [ -n "$dirs" ] || return 0
    if [ -n "${!variable:-}" ]; then
        export "$variable"="${dirs}:${!variable}"
    else
        export "$variable"="${dirs}"
    fi
}

prepend_dirs PATH "/nix/store/*git*/bin/*"
prepend_dirs PATH "/nix/store/*zstd*/bin/*"
prepend_dirs LD_LIBRARY_PATH "/nix/store/*zlib*/lib/libz.so"
prepend_dirs LD_LIBRARY_PATH "/nix/store/*gcc*/lib/libstdc++.so"
export PYTHONPATH=$(python -c 'import sys; print(sys.path[-1])')
