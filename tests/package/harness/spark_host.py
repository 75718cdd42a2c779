"""Runs inside a fresh mount namespace and keeps one Spark JVM for many runs: each run's folders
are bound over their targets (with the mounts below them), its script runs with the JVM's
gateway in its environment (a `SparkSession` it builds then connects to that JVM instead of
starting its own), forked from a fork server of this namespace (fork_server.py, one for each
interpreter and environment of the runs), and the binds are taken off again when it ends. The
JVM lives in this namespace, so it sees each run's "/input", "/output", "/scratch" and "/tmp" as
the run itself does.

Requests are JSON lines on stdin, one per run: {"binds": [[SOURCE, TARGET], ...], "python": PATH,
"script": PATH, "env": {...}, "timeout": SECONDS}, the binds made in their order (each SOURCE an
absolute path, which a TARGET bound before it must not hide: the run's "/tmp" comes last) and
taken off in the reverse order when the run ends. Each answer is one JSON line on stdout:
{"returncode": N, "stdout": TEXT, "stderr": TEXT}. Before it, for a run that needs a fork server
not started yet, the host asks the caller to judge each of that server's two reports, of its
interpreter and module path before it starts and of its modules after (whose a file is shows only
outside the host's user namespace): {"report": REPORT} on stdout (fork_server.foreign_in), answered
by {"foreign": [...]} on stdin; with anything foreign, the host ends.
The JVM starts with the folder TMP bound over "/tmp" (taken off again once it runs), so that what
it makes there as it starts (spark-submit's own "spark-<uuid>" folder) lies in the caller's folder
TMP, whatever ends the JVM; after its start it works in each run's "/tmp". BINDS (JSON, as a
request's) are bound first, the package environment below TMP where it lies below "/tmp".
The host starts isolated (python -I), once its caller has judged its interpreter and PYTHONPATH's
entries as a fork server's (fork_server.isolated_start); it runs mount and umount by their paths,
not through PATH, whose folders no one judges.
Usage: python -I spark_host.py OUTER LOG TMP BINDS, OUTER the caller's mount namespace (the link
/proc/self/ns/mnt), LOG the file the JVM writes its own output to, TMP a folder of the caller's."""

import json
import os
import subprocess
import sys

# Isolated, the module path lacks the script's folder, which holds fork_server.py and quarlex_util:
# first, as a start that is not isolated puts it.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fork_server import ForeignModules, ForkServer  # noqa: E402

# The programs of util-linux that bind and unbind the runs' folders (Debian's /usr is merged).
MOUNT = "/usr/bin/mount"
UMOUNT = "/usr/bin/umount"


def _jvm_object(jvm, name):
    """The Scala object `name`, whose package-private members have no static forwarders."""
    return jvm.java.lang.Class.forName(name + "$").getField("MODULE$").get(None)


def launch(settings, log, tmp, binds):
    """The JVM's gateway, the JVM started with `settings` and its output appended to the file `log`,
    with the folder `tmp` bound over "/tmp" (`binds` first) while it starts."""
    from pyspark import SparkConf
    from pyspark.java_gateway import launch_gateway

    conf = SparkConf(loadDefaults=False).setAll(settings)
    # The launcher's JVM that starts the host's writes no performance data file to /tmp either.
    os.environ["SPARK_LAUNCHER_OPTS"] = "-XX:-UsePerfData"
    with open(log, "ab") as out:  # opened before "/tmp", which may hold it, is bound over
        for source, target in binds:
            os.makedirs(target, exist_ok=True)
            subprocess.run([MOUNT, "--rbind", source, target], check=True)
        subprocess.run([MOUNT, "--rbind", tmp, "/tmp"], check=True)
        try:
            return launch_gateway(conf, popen_kwargs={"cwd": "/", "stdout": out, "stderr": subprocess.STDOUT})
        finally:
            subprocess.run([UMOUNT, "--lazy", "/tmp"], check=True)


def end_leftovers(jvm):
    """Stops a context a run left running (its process is gone; a new one would be refused), and
    forgets the local folders the JVM keeps from the run's settings."""
    active = _jvm_object(jvm, "org.apache.spark.SparkContext").getActive()
    if active.isDefined():
        active.get().stop()
    jvm.org.apache.spark.sql.SparkSession.clearDefaultSession()
    jvm.org.apache.spark.sql.SparkSession.clearActiveSession()
    _jvm_object(jvm, "org.apache.spark.util.Utils").clearLocalRootDirs()


def judged_by_caller(protocol):
    """The judge of a fork server's reports (fork_server.ForkServer) that asks the caller."""
    def judge(report):
        protocol.write(json.dumps({"report": report}) + "\n")
        protocol.flush()
        return json.loads(sys.stdin.readline())["foreign"]
    return judge


def run(request, gateway, servers, judge):
    params = gateway.java_parameters
    env = dict(request["env"], PYSPARK_GATEWAY_PORT=str(params.port), PYSPARK_GATEWAY_SECRET=params.auth_token)
    # The run's fork server is ready (its script and libraries read) before the run's folders are
    # bound, "/tmp" among them, which may hide the server's script or interpreter.
    key = (request["python"], tuple(sorted(env.items())))
    if key not in servers:
        servers[key] = ForkServer(request["python"], env, judge=judge)
    bound = []
    try:
        for source, target in request["binds"]:
            os.makedirs(target, exist_ok=True)
            subprocess.run([MOUNT, "--rbind", source, target], check=True)
            bound.append(target)
        try:
            returncode, stdout, stderr = servers[key].run(request["script"], timeout=request["timeout"])
            answer = {"returncode": returncode, "stdout": stdout, "stderr": stderr}
        except subprocess.TimeoutExpired as timeout:
            answer = {"returncode": -9, "stdout": str(timeout.stdout or ""),
                      "stderr": f"{timeout.stderr or ''}\ntimed out after {request['timeout']} s"}
        end_leftovers(gateway.jvm)
        return answer
    finally:
        # Lazily: the JVM may still hold a file of the run open.
        for target in reversed(bound):
            subprocess.run([UMOUNT, "--lazy", target], check=True)


def main(argv):
    if os.readlink("/proc/self/ns/mnt") == argv[1]:
        sys.exit("spark_host: not in a private mount namespace; run it under unshare -m")
    from quarlex_util.spark import LOCAL_SETTINGS

    # The local settings are the JVM's defaults: every session of a run starts from them, the
    # package's own sessions too, as from the environment's Spark defaults.
    gateway = launch(LOCAL_SETTINGS, argv[2], argv[3], json.loads(argv[4]))
    protocol = sys.stdout
    sys.stdout = sys.stderr
    servers, judge = {}, judged_by_caller(protocol)
    for line in sys.stdin:
        try:
            answer = run(json.loads(line), gateway, servers, judge)
        except ForeignModules as refused:
            sys.exit(f"spark_host: {refused}")
        protocol.write(json.dumps(answer) + "\n")
        protocol.flush()
    for server in servers.values():
        server.close()


if __name__ == "__main__":
    main(sys.argv)
