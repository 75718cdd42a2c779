import json
import subprocess

CREATE_ENV_SCRIPT = r"""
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

python -m venv --system-site-packages /scratch/custom_environment
source /scratch/custom_environment/bin/activate
time_execution "pip install requirements" pip install -r /input/requirements.txt
pip list --format=json > /tmp/pip_list.json
time_execution "compress virtual environment" "tar -cf - -C /scratch custom_environment | zstd -19 -T0 -o /scratch/custom_environment.tar.zst"
time_execution "move environment to output" mv /scratch/custom_environment.tar.zst /output
"""

with open("/tmp/create_env.sh", "w") as script:
    script.write(CREATE_ENV_SCRIPT)

result = subprocess.run(["bash", "/tmp/create_env.sh"], capture_output=True)
out = result.stdout.decode("utf-8", errors="replace")
err = result.stderr.decode("utf-8", errors="replace")
if result.returncode != 0:
    raise Exception("Environment creation failed, out=" + out + " err=" + err)

with open("/tmp/pip_list.json") as pip_list_file:
    pip_list = json.load(pip_list_file)

with open("/output/report.json", "w") as report:
    json.dump({"create_env_stdout_log": out, "create_env_stderr_log": err, "pip_list": pip_list}, report)