#!/usr/bin/env python3
"""Runs the rows of bench/table.tsv and prints the benchmark table (started by bench/run).

Each row runs as a process of its own with --benchmark_format=json and its output in a temporary
file, so that each row has its own peak memory (the child's maximum resident set). A row reads the
counters "ratio", "time_ms" and "baseline_ms" that every benchmark of the table sets; a row whose
program is not built is reported as such and skipped, a row that fails is reported as failed.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

DEFAULT_SEED = 20250308
ROW_TIMEOUT_S = 300


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) < 6:
                sys.exit(f"{path}: a row needs at least six tab-separated columns: {line!r}")
            program, name, work, baseline, aim_text, aim = cols[:6]
            extra = cols[6] if len(cols) > 6 and cols[6] not in ("", "-") else ""
            conditions = []
            for cond in filter(None, (c.strip() for c in extra.split(","))):
                m = re.fullmatch(r"(\w+)\s*<=\s*([0-9.eE+-]+)", cond)
                if not m:
                    sys.exit(f"{path}: a condition must read COUNTER<=NUMBER: {cond!r}")
                conditions.append((m.group(1), float(m.group(2))))
            rows.append(
                {
                    "row": len(rows) + 1,
                    "program": program,
                    "benchmark": name,
                    "work": work,
                    "baseline": baseline,
                    "aim": aim_text,
                    "aim_ratio": float(aim),
                    "conditions": conditions,
                }
            )
    return rows


def select_rows(rows, spec):
    if not spec:
        return rows
    numbers = set()
    if re.fullmatch(r"[0-9,\- ]+", spec):
        for part in filter(None, (p.strip() for p in spec.split(","))):
            first, _, last = part.partition("-")
            numbers.update(range(int(first), int(last or first) + 1))
        return [r for r in rows if r["row"] in numbers]
    pattern = re.compile(spec)
    return [r for r in rows if pattern.search(r["program"]) or pattern.search(r["benchmark"])]


def run_row(row, build_dir, seed):
    """Runs one row; returns the row with its results filled in."""
    result = dict(row)
    result["conditions"] = [f"{c}<={v:g}" for c, v in row["conditions"]]
    program = os.path.join(build_dir, "bench", row["program"])
    if not os.access(program, os.X_OK):
        result["status"] = "not built"
        return result
    env = dict(os.environ)
    env["TAMVIK_BENCH_SEED"] = str(seed)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    # Names of benchmarks run with fixed iterations or manual time carry suffixes ("/iterations:10").
    regex = "^" + row["benchmark"] + "(/|$)"
    with tempfile.TemporaryDirectory(prefix="tamvik-bench-") as tmp:
        out = os.path.join(tmp, "out.json")
        log = os.path.join(tmp, "log.txt")
        env["TMPDIR"] = tmp
        started = time.monotonic()
        with open(log, "w") as log_file:
            child = subprocess.Popen(
                [program, f"--benchmark_filter={regex}", "--benchmark_format=json", f"--benchmark_out={out}",
                 "--benchmark_out_format=json"],
                stdout=subprocess.DEVNULL, stderr=log_file, env=env, cwd=tmp)
            status, usage = wait_with_timeout(child, ROW_TIMEOUT_S)
        result["run_s"] = round(time.monotonic() - started, 1)
        result["peak_rss_mb"] = round(usage.ru_maxrss / 1024.0, 1) if usage else None
        if status is None:
            result["status"] = f"timed out after {ROW_TIMEOUT_S} s"
            return result
        try:
            with open(out, encoding="utf-8") as f:
                report = json.load(f)
        except (OSError, ValueError):
            report = {}
        if status != 0 or not report:
            result["status"] = f"failed (exit {status})"
            result["log"] = tail(log)
            return result
    runs = [b for b in report.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"]
    if not runs:
        result["status"] = "no such benchmark"
        return result
    bench = runs[0]
    result["name"] = bench.get("name")
    if bench.get("error_occurred"):
        result["status"] = "error: " + str(bench.get("error_message", ""))
        return result
    for counter in ("ratio", "time_ms", "baseline_ms"):
        result[counter] = bench.get(counter)
    extras = {k: v for k, v in bench.items() if isinstance(v, (int, float)) and k not in result
              and k not in ("family_index", "per_family_instance_index", "repetitions", "repetition_index",
                            "threads", "iterations", "real_time", "cpu_time")}
    result["counters"] = extras
    if result["ratio"] is None:
        result["status"] = 'no counter "ratio"'
        return result
    met = result["ratio"] <= row["aim_ratio"]
    for counter, limit in row["conditions"]:
        value = bench.get(counter)
        met = met and value is not None and value <= limit
    result["met"] = met
    result["status"] = "ok"
    return result


def wait_with_timeout(child, timeout):
    """Waits for the child with os.wait4 (for its resource usage); kills it after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid == child.pid:
            child.returncode = os.waitstatus_to_exitcode(status)
            return child.returncode, usage
        if time.monotonic() > deadline:
            child.kill()
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            return None, usage
        time.sleep(0.05)


def tail(path, lines=10):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError:
        return ""


def fmt_ms(value):
    if value is None:
        return "-"
    return f"{value / 1000:.2f} s" if value >= 10000 else f"{value:.1f} ms"


def print_table(results, out):
    header = ["#", "work", "baseline", "time", "baseline time", "ratio", "aim", "met", "peak MB"]
    lines = []
    for r in results:
        if r.get("status") != "ok":
            lines.append([str(r["row"]), r["work"], r["baseline"], r.get("status", "?"), "", "", r["aim"], "",
                          "" if r.get("peak_rss_mb") is None else f"{r['peak_rss_mb']:.0f}"])
            continue
        extra = ""
        for cond in r["conditions"]:
            counter = cond.split("<=")[0]
            value = r["counters"].get(counter, r.get(counter))
            if value is not None:
                extra += f", {counter} {value:.3g}"
        lines.append([str(r["row"]), r["work"], r["baseline"], fmt_ms(r["time_ms"]), fmt_ms(r["baseline_ms"]),
                      f"{r['ratio']:.3f}×{extra}", r["aim"], "yes" if r["met"] else "NO",
                      f"{r['peak_rss_mb']:.0f}"])
    widths = [max(len(x) for x in col) for col in zip(header, *lines)]
    right = {0, 3, 4, 8}

    def row_text(cells):
        return "  ".join(c.rjust(w) if i in right else c.ljust(w) for i, (c, w) in enumerate(zip(cells, widths)))

    print(row_text(header).rstrip(), file=out)
    print("  ".join("-" * w for w in widths), file=out)
    for cells in lines:
        print(row_text(cells).rstrip(), file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--rows", default="")
    parser.add_argument("--json", dest="json_file")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    args = parser.parse_args()

    rows = select_rows(read_table(args.table), args.rows)
    if not rows:
        sys.exit(f"no row of {args.table} matches {args.rows!r}")
    started = time.monotonic()
    load_before = os.getloadavg()
    results = []
    for row in rows:
        print(f"[{row['row']}/{len(read_table(args.table))}] {row['program']} {row['benchmark']}", file=sys.stderr,
              flush=True)
        results.append(run_row(row, args.build_dir, args.seed))
        if results[-1].get("log"):
            print(results[-1]["log"], file=sys.stderr)
    print_table(results, sys.stdout)
    summary = {
        "seed": args.seed,
        "cores": os.cpu_count(),
        "load_average_before": [round(x, 2) for x in load_before],
        "load_average_after": [round(x, 2) for x in os.getloadavg()],
        "total_s": round(time.monotonic() - started, 1),
        "rows": results,
    }
    print(f"\nseed {args.seed}, {summary['total_s']} s, load average {summary['load_average_before'][0]} before, "
          f"{summary['load_average_after'][0]} after, {os.cpu_count()} cores", file=sys.stdout)
    if args.json_file:
        with open(args.json_file, "w", encoding="utf-8") as f:
            json.dump(summary, f, ensure_ascii=False, indent=2)
            f.write("\n")
    # Rows that failed to run make the command fail; an aim that is not met does not.
    failed = [r for r in results if r["status"] not in ("ok", "not built")]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
