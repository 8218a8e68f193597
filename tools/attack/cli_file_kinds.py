#!/usr/bin/env python3
"""Every tamvik-cli command that takes a file, against the kinds of file a user or another
program may hand it: a FIFO, a folder, a symbolic link, a hard link, an unreadable file, a
read-only file, an empty file, a job database that another SQLite program has open in WAL mode,
and an output path equal to the input.

Each case runs in a fresh folder with its own TAMVIK_HOME and TMPDIR, as an unprivileged user
when started as root (root reads and writes files whatever their permissions). A case holds when
the command ends (no hang), ends by itself (no signal), leaves no working copy or temporary file
behind, and either does its work on the file it was meant for (keeping links as links) or fails
with a message and leaves the file as it was.

    tools/attack/cli_file_kinds.py build/tools/cli/tamvik-cli build/tools/devsim/tamvik-devsim

Prints one line per case and the counts; the exit status is 1 when a case does not hold.
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

TIMEOUT = 10
BLOCKED = "Adatok blokkolva (HASZNÁLATBAN)!"

# The commands and where the attacked file goes: name, arguments, what the attacked file stands
# for ("job": the job database, "image": the transfer image, "output": a file the command
# writes), and whether the command changes the job database when it succeeds. In the arguments
# `{job}` is a job database with one series (header 1), `{image}` a transfer image, `{out}` a
# fresh output path and `{kind}` the attacked file.
COMMANDS = [
    ("info", ["info", "{kind}"], "job", False),
    ("tree", ["tree", "{kind}"], "job", False),
    ("list", ["list", "{kind}"], "job", False),
    ("evaluate", ["evaluate", "{kind}", "1"], "job", False),
    ("report", ["report", "{kind}", "1", "--pdf", "{out}"], "job", False),
    ("overview", ["overview", "{kind}", "--pdf", "{out}"], "job", False),
    ("upgrade", ["upgrade", "{kind}"], "job", True),
    ("store", ["store", "{image}", "{kind}"], "job", True),
    ("receive", ["receive", "{kind}", "--serial", "ZI0815"], "job", True),
    ("new --force", ["new", "{kind}", "--force"], "job", True),
    ("store IMAGE", ["store", "{kind}", "{job}"], "image", False),
    ("decode", ["decode", "{kind}"], "image", False),
    ("receive-image", ["receive-image", "--serial", "ZI0815", "{kind}"], "output", False),
]

KINDS = ["fifo", "folder", "symlink", "hardlink", "unreadable", "read-only", "empty", "wal", "same-as-input"]


def demote():
    if os.geteuid() == 0:
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)


def run(cli, args, env, cwd):
    try:
        p = subprocess.run([cli] + args, env=env, cwd=cwd, capture_output=True, timeout=TIMEOUT,
                           preexec_fn=demote)
    except subprocess.TimeoutExpired:
        return None
    return p


def content(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def leftovers(folder, tmp):
    left = [n for n in os.listdir(tmp) if n.startswith("TV")]
    left += [n for n in os.listdir(folder) if n.startswith(".") and not n.endswith("-wal") and not n.endswith("-shm")]
    left += [n for n in os.listdir(folder) if n.endswith("-journal")]
    return left


def make_fixtures(cli, devsim, base):
    """A job database with one series and the transfer image it came from."""
    env = dict(os.environ, TAMVIK_HOME=base, TMPDIR=base)
    job = os.path.join(base, "base.tvd")
    image = os.path.join(base, "demo.bin")
    subprocess.run([cli, "new", job], env=env, check=True, capture_output=True)
    sim = subprocess.Popen([devsim, "--fast", "--once"], stdout=subprocess.PIPE, text=True)
    env["TAMVIK_SERIAL_PORTS"] = sim.stdout.readline().strip()
    subprocess.run([cli, "receive-image", image], env=env, check=True, capture_output=True)
    sim.wait(timeout=TIMEOUT)
    subprocess.run([cli, "store", image, job], env=env, check=True, capture_output=True)
    return job, image


def run_case(cli, job0, image0, command, kind):
    name, template, slot, writes = command
    folder = tempfile.mkdtemp(prefix="tamvik-attack-")
    os.chmod(folder, 0o777)
    home = os.path.join(folder, "home")
    tmp = os.path.join(folder, "tmp")
    for d in (home, tmp):
        os.mkdir(d)
        os.chmod(d, 0o777)
    job = os.path.join(folder, "job.tvd")
    image = os.path.join(folder, "image.bin")
    shutil.copy(job0, job)
    shutil.copy(image0, image)
    for f in (job, image):
        os.chmod(f, 0o666)
    real = {"job": job, "image": image, "output": job}[slot]  # what the attacked path stands for
    attacked = os.path.join(folder, "attacked" + os.path.splitext(real)[1])
    out = os.path.join(folder, "out.pdf")
    other = None  # another program's connection (WAL)
    expect_work = False  # the command should do its work
    if kind == "fifo":
        os.mkfifo(attacked, 0o666)
    elif kind == "folder":
        os.mkdir(attacked)
    elif kind == "symlink":
        os.symlink(real, attacked)
        expect_work = True
    elif kind == "hardlink":
        os.link(real, attacked)
        expect_work = True
    elif kind == "unreadable":
        shutil.copy(real, attacked)
        os.chmod(attacked, 0o200)
    elif kind == "read-only":
        shutil.copy(real, attacked)
        os.chmod(attacked, 0o444)
        expect_work = not writes
    elif kind == "empty":
        open(attacked, "wb").close()
        os.chmod(attacked, 0o666)
    elif kind == "wal":
        if slot == "image":
            shutil.rmtree(folder)
            return None  # a transfer image is no database
        shutil.copy(real, attacked)
        os.chmod(attacked, 0o666)
        other = sqlite3.connect(attacked)
        other.execute("pragma journal_mode=wal")
        other.execute("create table if not exists other_program(a)")
        other.execute("insert into other_program values (1)")
        other.commit()
    elif kind == "same-as-input":
        if name not in ("report", "overview"):
            shutil.rmtree(folder)
            return None  # only the PDF commands have an input and an output
        attacked = job
        out = job
    if slot == "output" and kind not in ("same-as-input",):
        expect_work = False  # every kind above stands for a job database: refused
    if name == "new --force" and kind in ("empty", "symlink", "hardlink"):
        expect_work = True  # it replaces the file by an empty job database
    if name in ("receive", "receive-image"):
        expect_work = False  # no instrument: fails after the file is checked
    before = content(attacked) if os.path.isfile(attacked) else None
    target_before = content(real)
    args = [a.format(kind=attacked, job=job, image=image, out=out) for a in template]
    env = dict(os.environ, TAMVIK_HOME=home, TMPDIR=tmp, QT_QPA_PLATFORM="offscreen",
               TAMVIK_SERIAL_PORTS=os.path.join(folder, "no-port") + ":ZI0815:RO-ZARUZOR IRE")
    p = run(cli, args, env, folder)
    problems = []
    if p is None:
        problems.append("hangs")
    else:
        err = p.stderr.decode("utf-8", "replace").strip()
        err = "\n".join(l for l in err.splitlines() if not l.startswith("QStandardPaths"))
        if not err and name in ("receive", "receive-image"):
            err = p.stdout.decode("utf-8", "replace").strip()  # the transfer log names the failure
        if p.returncode < 0:
            problems.append("killed by signal %d" % -p.returncode)
        elif expect_work and p.returncode not in (0, 2):
            problems.append("fails (%d): %s" % (p.returncode, err.splitlines()[-1] if err else ""))
        elif not expect_work and p.returncode == 0 and kind != "read-only":
            problems.append("exit 0")
        if kind == "read-only" and writes and p.returncode in (0, 2):
            problems.append("replaced a read-only file")
        if p.returncode not in (0, 2) and not err:
            problems.append("no message")
        if slot == "output" and kind != "empty" and p.stdout.strip():
            problems.append("began the transfer before refusing the output")  # its log is on stdout
        if kind == "unreadable" and BLOCKED in err:
            problems.append("says in use: " + err)
        if kind == "empty" and "no such table" in err:
            problems.append("says: " + err)
        if p.returncode not in (0, 2) and before is not None and content(attacked) != before:
            problems.append("changed the file although it failed")
        if kind == "symlink" and not os.path.islink(attacked):
            problems.append("replaced the link")
        if kind == "hardlink" and os.stat(attacked).st_ino != os.stat(real).st_ino:
            problems.append("split the hard link")
        if kind == "same-as-input" and content(job) != target_before:
            problems.append("wrote over the input")
        if kind == "wal" and (p.returncode == 0 or content(attacked) != before):
            problems.append("used a file another program has open in WAL mode")
        left = leftovers(folder, tmp)
        if left:
            problems.append("left " + ", ".join(sorted(left)))
    if other is not None:
        try:
            if other.execute("pragma integrity_check").fetchone()[0] != "ok":
                problems.append("the other program's database is damaged")
        except sqlite3.DatabaseError as e:
            problems.append("the other program's database is damaged: %s" % e)
        other.close()
    shutil.rmtree(folder, ignore_errors=True)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("devsim")
    parser.add_argument("--command", action="append", help="only these commands")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    base = tempfile.mkdtemp(prefix="tamvik-attack-base-")
    job, image = make_fixtures(cli, os.path.abspath(args.devsim), base)
    ran = held = 0
    for command in COMMANDS:
        if args.command and command[0] not in args.command:
            continue
        for kind in KINDS:
            problems = run_case(cli, job, image, command, kind)
            if problems is None:
                continue
            ran += 1
            held += not problems
            print("%-14s %-14s %s" % (command[0], kind, "holds" if not problems else "; ".join(problems)))
            sys.stdout.flush()
    shutil.rmtree(base, ignore_errors=True)
    print("%d cases, %d hold, %d do not" % (ran, held, ran - held))
    return 0 if held == ran else 1


if __name__ == "__main__":
    sys.exit(main())
