# call_worker FUNCTION ARGUMENTS...: calls FUNCTION of the run script ($worker), imported as a
# module from its own folder, with the ARGUMENTS, which are also its command line.
worker_dir=$(dirname "$worker")
worker_module=$(basename "$worker")
worker_module=${worker_module%.*}
call_worker() {
    python3 -c 'import importlib, sys; sys.path.insert(0, sys.argv.pop(1)); module = importlib.import_module(sys.argv.pop(1)); getattr(module, sys.argv.pop(1))(*sys.argv[1:])' \
        "$worker_dir" "$worker_module" "$@"
}
