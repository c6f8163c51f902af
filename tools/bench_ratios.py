#!/usr/bin/env python3
"""Runs tessarine_bench once and prints its ratios as a markdown table.

Usage: bench_ratios.py [--json FILE] [--throughput] BENCH_BINARY [-- BENCHMARK_ARGS...]

Every ratio comes from the one run: the median CPU time of each benchmark over the
repetitions (by default 9, interleaved in random order so that a change of machine load
falls on all subjects alike; BENCHMARK_ARGS replace the defaults). Columns, per code page:
  peers/Tessarine      8191 bytes: time of the faster peer (iconv or ICU; a peer whose text
                       differs from ICU's is left out) over Tessarine's, the speed-up;
                       Tessarine as a caller uses it (std::u16string result), then writing
                       into a reused buffer (target: at least 2)
  Tessarine/floor      8191 bytes: Tessarine's time over the memcpy floor (target: at most 3);
                       then the same from each one's fastest repetition, the least disturbed
                       by other work on a shared machine
  char: Tessarine/alloc  one character: Tessarine's time over allocating its result as
                       std::u16string (target: at most 3), the same from the fastest
                       repetitions, then over one heap block
  char: peers/Tessarine  one character: the speed-up over the faster peer
  allocs               operator new calls per Tessarine call (8191 bytes / one character)
A mark after a code page says its Tessarine text differs from ICU's (see the notes), so its
ratios compare unlike work. With --throughput a second table gives input MB/s.
"""
import argparse
import json
import subprocess
import sys

CODE_PAGES = [936, 932, 949, 950, 1256, 1255, 1250, 1251, 1253, 1254, 1257, 1258, 874]
DEFAULT_ARGS = ["--benchmark_repetitions=9", "--benchmark_min_time=0.1", "--benchmark_enable_random_interleaving=true"]


def run(binary, extra):
    args = [binary, "--benchmark_format=json", "--benchmark_report_aggregates_only=true"]
    args += extra if extra else DEFAULT_ARGS
    if not any(a.startswith("--benchmark_repetitions") for a in args):
        args.append("--benchmark_repetitions=9")
    done = subprocess.run(args, stdout=subprocess.PIPE, check=True)
    return json.loads(done.stdout)


def collect(report):
    """name -> {cpu_ns, label, allocs, bytes_per_second}, from the medians; each fastest
    repetition's time under name + "#min"."""
    results = {}
    for b in report["benchmarks"]:
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "min":
            results[b["run_name"] + "#min"] = {"cpu": b["cpu_time"] * scale}
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if "error_occurred" in b and b["error_occurred"]:
            results[b["run_name"]] = {"error": b.get("error_message", "error")}
            continue
        results[b.get("run_name", b["name"])] = {
            "cpu": b["cpu_time"] * scale,
            "label": b.get("label", ""),
            "allocs": b.get("allocs"),
            "rate": b.get("bytes_per_second"),
        }
    return results


def fmt(value, digits=2):
    return "n/a" if value is None else f"{value:.{digits}f}"


def ratio(results, numerator, denominator):
    a, b = results.get(numerator), results.get(denominator)
    if not a or not b or "cpu" not in a or "cpu" not in b:
        return None
    return a["cpu"] / b["cpu"]


def faster_peer(results, prefix):
    """The faster peer's time; a peer whose text differs from ICU's does another job and
    does not count (glibc's CP1258 composes the tone marks with their letters)."""
    times = []
    for peer in ("iconv", "icu"):
        r = results.get(f"{prefix}/{peer}", {})
        if "cpu" in r and not r.get("label"):
            times.append(r["cpu"])
    return min(times) if times else None


def table(results):
    lines = [
        "| code page | peers/Tessarine | same, reused buffer | Tessarine/floor | same, fastest runs "
        "| char: Tessarine/alloc | same, fastest runs | char: Tessarine/malloc | char: peers/Tessarine | allocs |",
        "|---|---|---|---|---|---|---|---|---|---|",
    ]
    notes = []
    for cp in CODE_PAGES:
        text, char = f"cp{cp}/text", f"cp{cp}/char"
        mark = ""
        for name in (f"{text}/tessarine", f"{char}/tessarine", f"{text}/iconv", f"{char}/iconv"):
            label = results.get(name, {}).get("label") or results.get(name, {}).get("error")
            if label:
                notes.append(f"{name}: {label}")
                if "tessarine" in name:
                    mark = " \u2020"
        peer_text, peer_char = faster_peer(results, text), faster_peer(results, char)

        def speedup(name, peer):
            t = results.get(name, {}).get("cpu")
            return None if t is None or peer is None else peer / t

        allocs = " / ".join(fmt(results.get(f"{p}/tessarine", {}).get("allocs"), 0) for p in (text, char))
        lines.append(
            f"| {cp}{mark} | {fmt(speedup(f'{text}/tessarine', peer_text))} "
            f"| {fmt(speedup(f'{text}/tessarine_buffer', peer_text))} "
            f"| {fmt(ratio(results, f'{text}/tessarine', f'{text}/memcpy'))} "
            f"| {fmt(ratio(results, f'{text}/tessarine#min', f'{text}/memcpy#min'))} "
            f"| {fmt(ratio(results, f'{char}/tessarine', f'{char}/alloc'))} "
            f"| {fmt(ratio(results, f'{char}/tessarine#min', f'{char}/alloc#min'))} "
            f"| {fmt(ratio(results, f'{char}/tessarine', f'{char}/malloc'))} "
            f"| {fmt(speedup(f'{char}/tessarine', peer_char))} | {allocs} |"
        )
    lines.append("")
    lines.append("Targets: peers/Tessarine at least 2; Tessarine/floor at most 3; char: Tessarine/alloc at most 3.")
    if notes:
        lines.append("")
        lines.append("Texts that differ from ICU's (\u2020: Tessarine's, so that row compares unlike work):")
        lines += [f"- {n}" for n in notes]
    return "\n".join(lines)


def throughput(results):
    subjects = ["tessarine", "tessarine_buffer", "iconv", "icu", "memcpy"]
    lines = ["| input | " + " | ".join(subjects) + " |", "|---" * (len(subjects) + 1) + "|"]
    for cp in CODE_PAGES:
        for kind in ("text", "char"):
            row = []
            for s in subjects:
                rate = results.get(f"cp{cp}/{kind}/{s}", {}).get("rate")
                row.append(fmt(rate / 1e6 if rate else None, 1))
            lines.append(f"| cp{cp}/{kind} | " + " | ".join(row) + " |")
    return "\n".join(lines)


def main():
    argv = sys.argv[1:]
    extra = []
    if "--" in argv:
        cut = argv.index("--")
        argv, extra = argv[:cut], argv[cut + 1:]
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", help="path of tessarine_bench")
    parser.add_argument("--json", help="also save the benchmark's JSON report here")
    parser.add_argument("--throughput", action="store_true", help="also print input MB/s")
    options = parser.parse_args(argv)

    report = run(options.binary, extra)
    if options.json:
        with open(options.json, "w", encoding="utf-8") as out:
            json.dump(report, out, indent=1)
    results = collect(report)
    print(table(results))
    if options.throughput:
        print()
        print("Input MB/s (10^6 bytes of code page text per second):")
        print()
        print(throughput(results))


if __name__ == "__main__":
    main()
