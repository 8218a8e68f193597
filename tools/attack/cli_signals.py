#!/usr/bin/env python3
"""Ctrl+C (SIGINT) or SIGTERM at a random moment of `tamvik-cli store` and `upgrade`, many rounds.

A round holds when the command ends by itself with status 0 (it finished before the signal) or
3 (it stopped), or was killed by the signal before it had begun (its handlers were not yet
installed), the job database is a whole database with either its old or its new series,
and neither a working copy (TV*.tmp in the command's temp folder) nor a temporary file beside
the job database is left.

    tools/attack/cli_signals.py build/tools/cli/tamvik-cli build/tools/devsim/tamvik-devsim [--rounds 40]
"""
import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time


def headers(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        if db.execute("pragma integrity_check").fetchone()[0] != "ok":
            return None
        return db.execute("select count(*) from headers").fetchone()[0]
    except sqlite3.DatabaseError:
        return None
    finally:
        db.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("devsim")
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    random.seed(args.seed)
    cli = os.path.abspath(args.cli)
    base = tempfile.mkdtemp(prefix="tamvik-signals-")
    env = dict(os.environ, TAMVIK_HOME=base, TMPDIR=base)
    image = os.path.join(base, "demo.bin")
    job = os.path.join(base, "base.tvd")
    sim = subprocess.Popen([os.path.abspath(args.devsim), "--fast", "--once"], stdout=subprocess.PIPE, text=True)
    env["TAMVIK_SERIAL_PORTS"] = sim.stdout.readline().strip()
    subprocess.run([cli, "receive-image", image], env=env, check=True, capture_output=True)
    sim.wait(timeout=20)
    subprocess.run([cli, "new", job], env=env, check=True, capture_output=True)
    for _ in range(30):  # a job database large enough that a save takes a moment
        subprocess.run([cli, "store", image, job], env=env, capture_output=True)
    old = headers(job)

    # How long each command takes when left alone: the signals fall within that time.
    durations = {}
    for name, command in (("store", [cli, "store", image]), ("upgrade", [cli, "upgrade"])):
        work = os.path.join(base, "timing.tvd")
        shutil.copy(job, work)
        start = time.monotonic()
        subprocess.run(command + [work], env=env, capture_output=True)
        durations[name] = time.monotonic() - start
        os.remove(work)

    counts = {}
    for round_ in range(args.rounds):
        for name, command in (("store", [cli, "store", image]), ("upgrade", [cli, "upgrade"])):
            folder = tempfile.mkdtemp(prefix="round-", dir=base)
            tmp = os.path.join(folder, "tmp")
            os.mkdir(tmp)
            work = os.path.join(folder, "job.tvd")
            shutil.copy(job, work)
            sig = random.choice((signal.SIGINT, signal.SIGTERM))
            delay = random.uniform(0, durations[name])
            p = subprocess.Popen(command + [work], env=dict(env, TMPDIR=tmp, TAMVIK_HOME=folder),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(delay)
            p.send_signal(sig)
            try:
                p.wait(timeout=60)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
            problems = []
            # Killed by the signal: only before tamvik-cli has installed its handlers, when it
            # has made nothing yet (the checks below tell).
            if p.returncode not in (0, 3, -sig):
                problems.append("status %d" % p.returncode)
            n = headers(work)
            expected = {old} if name == "upgrade" else {old, old + 7}
            if n not in expected:
                problems.append("headers %s" % n)
            left = [f for f in os.listdir(tmp) if f.startswith("TV")]
            left += [f for f in os.listdir(folder) if f.startswith(".") or f.endswith("-journal")]
            if left:
                problems.append("left " + ", ".join(left))
            key = (name, p.returncode, not problems)
            counts[key] = counts.get(key, 0) + 1
            if problems:
                print("%s %s after %.3f s: %s" % (name, signal.Signals(sig).name, delay, "; ".join(problems)))
            shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(base, ignore_errors=True)
    held = sum(c for (_, _, ok), c in counts.items() if ok)
    total = sum(counts.values())
    for (name, status, ok), c in sorted(counts.items()):
        print("%-8s status %3d %-10s %d" % (name, status, "holds" if ok else "does not", c))
    print("timings: store %.3f s, upgrade %.3f s" % (durations["store"], durations["upgrade"]))
    print("%d rounds, %d hold, %d do not" % (total, held, total - held))
    return 0 if held == total else 1


if __name__ == "__main__":
    sys.exit(main())
