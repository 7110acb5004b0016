#!/usr/bin/env python3
"""Two builds side by side in alternating rounds: quiz page latency, start-up,
peak memory after one quiz, the JSON reader, and the page markup for fixed
rand() seeds. Every time is reported as min / median per build and as the
ratio of those; only the ratios mean anything on a busy machine.

    xvfb-run -a -s "-screen 0 1280x1024x24" bench/app_rounds.py \
        --before BUILD --after BUILD [--rounds N]

BUILD is a build folder configured with -DVORMINDEL_BENCHMARKS=ON in which
app_bench and json_rounds are built (bench/app_bench, bench/json_rounds) and
the content is staged.
"""
import argparse
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading


def run(build, args, env_extra=None, home=None):
    env = dict(os.environ)
    env["HOME"] = home
    env["NO_AT_BRIDGE"] = "1"
    env["GDK_BACKEND"] = "x11"
    env.update(env_extra or {})
    exe = os.path.join(build, "bench", "app_bench")
    env["VRM_BENCH_SPAWN_NS"] = str(__import__("time").monotonic_ns())
    out = subprocess.run([exe] + args, env=env, capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        sys.stderr.write(out.stderr)
        raise SystemExit("%s %s failed" % (exe, args))
    return out.stdout


def line(label, before, after, unit="ms"):
    def mm(v):
        return min(v), statistics.median(v)
    b, a = mm(before), mm(after)
    print("%-22s before min %8.2f med %8.2f %s | after min %8.2f med %8.2f %s | after/before min %.3f med %.3f"
          % (label, b[0], b[1], unit, a[0], a[1], unit, a[0] / b[0], a[1] / b[1]))


def ratio_line(label, build, ours, yardstick):
    print("%-22s %-6s min %8.2f / %8.2f = %.3f   med %8.2f / %8.2f = %.3f"
          % (label, build, min(ours), min(yardstick), min(ours) / min(yardstick),
             statistics.median(ours), statistics.median(yardstick),
             statistics.median(ours) / statistics.median(yardstick)))


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def stand_in_server(root):
    path = os.path.join(root, "updates", "version1x", "vrmlat")
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "remote_lat.json"), "w") as f:
        json.dump({"MacOSX": []}, f)
    handler = lambda *a, **k: Quiet(*a, directory=root, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "127.0.0.1:%d" % server.server_address[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", default="markup,pages,startup,memory,json")
    parser.add_argument("--content", help="the content document (default: AFTER/content/latin.json)")
    opts = parser.parse_args()
    builds = {"before": opts.before, "after": opts.after}
    only = opts.only.split(",")
    work = tempfile.mkdtemp(prefix="vrm-bench-")
    homes = {}
    for name in builds:
        homes[name] = os.path.join(work, name)
        os.makedirs(homes[name])
    print("load:", open("/proc/loadavg").read().strip())

    def order(r):
        return ["before", "after"] if r % 2 == 0 else ["after", "before"]

    if "markup" in only:
        outs = {n: run(b, ["markup"], home=homes[n]) for n, b in builds.items()}
        same = outs["before"] == outs["after"]
        print("markup of %d question and answer pages: %s"
              % (len(outs["before"].splitlines()), "identical" if same else "DIFFERENT"))
        if not same:
            for a, b in zip(outs["before"].splitlines(), outs["after"].splitlines()):
                if a != b:
                    print("  before", a, "\n  after ", b)

    if "pages" in only:
        times = {n: {} for n in builds}
        digests = {n: [] for n in builds}
        for r in range(opts.rounds):
            for n in order(r):
                for l in run(builds[n], ["pages", "2"], home=homes[n]).splitlines():
                    kind, ms, page = l.split()
                    times[n].setdefault(kind, []).append(float(ms))
                    digests[n].append(page)
        print("pages shown: %s" % ("identical" if digests["before"] == digests["after"] else "DIFFERENT"))
        for kind in ("check_answer", "next_question", "evaluation"):
            line(kind, times["before"][kind], times["after"][kind])

    if "startup" in only:
        server = stand_in_server(os.path.join(work, "server"))
        env = {"VRM_BENCH_SERVER": server}
        t = {n: {"app": [], "minimal": []} for n in builds}
        for r in range(opts.rounds * 2):
            for n in order(r):
                for mode in (["startup", "minimal"] if r % 4 < 2 else ["minimal", "startup"]):
                    out = run(builds[n], [mode], env, home=homes[n])
                    t[n]["app" if mode == "startup" else "minimal"].append(float(out.split()[1]))
        for n in builds:
            ratio_line("startup/minimal", n, t[n]["app"], t[n]["minimal"])
        line("startup", t["before"]["app"], t["after"]["app"])

    if "memory" in only:
        m = {n: {"app": [], "minimal": []} for n in builds}
        for r in range(max(2, opts.rounds // 2)):
            for n in order(r):
                m[n]["app"].append(float(run(builds[n], ["memory"], home=homes[n]).split()[1]) / 1024)
                m[n]["minimal"].append(float(run(builds[n], ["minimal-memory"], home=homes[n]).split()[1]) / 1024)
        for n in builds:
            ratio_line("peak MB/minimal", n, m[n]["app"], m[n]["minimal"])
            print("%-22s %-6s min %.1f MB med %.1f MB" % ("peak after one quiz", n, min(m[n]["app"]),
                                                         statistics.median(m[n]["app"])))

    if "json" in only:
        content = opts.content or os.path.join(opts.after, "content", "latin.json")
        larger = os.path.join(work, "larger.json")
        subprocess.run([os.path.join(opts.after, "bench", "json_rounds"), "--larger", content, larger], check=True)
        for doc in (content, larger):
            print("JSON %s (%d bytes)" % (os.path.basename(doc), os.path.getsize(doc)))
            for r in range(2):
                for n in order(r):
                    out = subprocess.run([os.path.join(builds[n], "bench", "json_rounds"), doc, "15"],
                                         capture_output=True, text=True, check=True).stdout
                    for l in out.splitlines():
                        if l.startswith("ratio"):
                            print("  %-6s %s" % (n, l))
            peaks = {"before": [], "after": [], "rapidjson": []}
            for r in range(3):
                for n in order(r):
                    out = subprocess.run([os.path.join(builds[n], "bench", "json_rounds"), "--once", "reader", doc],
                                         capture_output=True, text=True, check=True).stdout
                    peaks[n].append(int(out.split("peak")[1].split()[0]))
                out = subprocess.run([os.path.join(opts.after, "bench", "json_rounds"), "--once", "rapidjson", doc],
                                     capture_output=True, text=True, check=True).stdout
                peaks["rapidjson"].append(int(out.split("peak")[1].split()[0]))
            for n in builds:
                print("  %-6s peak resident reader/rapidjson min %.2f med %.2f (%d KB vs %d KB)"
                      % (n, min(peaks[n]) / min(peaks["rapidjson"]),
                         statistics.median(peaks[n]) / statistics.median(peaks["rapidjson"]),
                         min(peaks[n]), min(peaks["rapidjson"])))
    print("load:", open("/proc/loadavg").read().strip())


if __name__ == "__main__":
    main()
