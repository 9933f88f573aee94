#!/usr/bin/env python3
"""Tally of the --povray front end over POV-Ray's sample scenes.

Usage:
    python3 bench/povray_samples.py BINARY OUTDIR [--examples DIR]
                                    [--jobs N] [--timeout S] [--memory GB]
                                    [--povray-timeout S] [--no-povray]
                                    [--only TEXT] [--list] [--clean]
                                    [--threads N]

    BINARY      the facetforge executable, e.g. build/release/facetforge.
    OUTDIR      scratch folder: the sample tree is copied into OUTDIR/scenes
                (scenes may write files of their own) and every scene's mesh
                goes to OUTDIR/obj; OUTDIR/results.json keeps the raw rows.
    --examples  the sample scenes; default Debian's povray-examples folder,
                /usr/share/doc/povray/examples (gzipped scenes are unpacked).
    --jobs      scenes run side by side (default 8).
    --timeout   limit per facetforge run in seconds (default 120).
    --memory    address-space limit per run in GB (default 8).
    --povray-timeout
                limit per POV-Ray run in seconds (default 60).
    --no-povray do not ask POV-Ray which scenes it parses.
    --only      run only the scenes whose path contains TEXT.
    --list      also print one line per scene with its class.
    --clean     convert with --clean as well.
    --threads   threads of each conversion (default 1); with --jobs 1 and
                more threads, heavy scenes show what all cores give.

Each scene is converted as `BINARY --povray SCENE -o OUT.obj --threads N`
from the scene's own folder, and classed as
    full      exit 0 and no warning: every solid converted;
    warnings  exit 0 with warnings, counted by kind (the text after
              "file:line:col:", e.g. "isosurface is not converted");
    fail      a nonzero exit, counted by its message with file names,
              places and numbers normalised;
    crash     ended by a signal (an exhausted memory limit ends here too);
    hang      still running at the timeout.
POV-Ray itself is run as `povray +I<scene> +W8 +H8 -D -GA +O/dev/null` with
the scene's folder and Debian's include folder on its library path. A
"Parse Error" (with -GA: "Fatal error in parser") in its output counts as POV-Ray failing; a run that times out
without one has read the scene (it was rendering). The last table lists the
scenes POV-Ray reads that do not read to the end with --povray.
"""

import argparse
import collections
import concurrent.futures
import gzip
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import time

DEBIAN_EXAMPLES = "/usr/share/doc/povray/examples"
DEBIAN_INCLUDES = "/usr/share/povray-3.7/include"


def copy_scenes(examples, dest):
    """Copy the sample tree into dest, unpacking gzipped files; returns the
    scenes' paths relative to dest."""
    scenes = []
    for root, _dirs, files in os.walk(examples):
        rel = os.path.relpath(root, examples)
        out = os.path.join(dest, rel)
        os.makedirs(out, exist_ok=True)
        for name in files:
            src = os.path.join(root, name)
            if name.endswith(".gz"):
                name = name[:-3]
                with gzip.open(src, "rb") as fin, open(os.path.join(out, name), "wb") as fout:
                    shutil.copyfileobj(fin, fout)
            else:
                shutil.copyfile(src, os.path.join(out, name))
            if name.endswith(".pov"):
                scenes.append(os.path.normpath(os.path.join(rel, name)))
    return sorted(scenes)


def limit(memory_gb):
    def apply():
        os.setsid()
        size = int(memory_gb * (1 << 30))
        resource.setrlimit(resource.RLIMIT_AS, (size, size))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return apply


def run(cmd, cwd, timeout, memory_gb):
    """Runs cmd; returns (exit code or None on timeout, stdout+stderr, seconds)."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            preexec_fn=limit(memory_gb))
    try:
        out, _ = proc.communicate(timeout=timeout)
        code = proc.returncode
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        code = None
    return code, out.decode("utf-8", "replace"), time.monotonic() - start


PLACE = re.compile(r"^\S+?:\d+:\d+:\s*")


def normalise(message):
    message = PLACE.sub("", message.strip())
    message = re.sub(r"'[^']*'", "'…'", message)
    message = re.sub(r'"[^"]*"', '"…"', message)
    message = re.sub(r"\S+\.(pov|inc|obj|ttf|df3|png|tga|gif)\b", "FILE", message)
    message = re.sub(r"-?\d+(\.\d+)?(e[-+]?\d+)?", "N", message)
    return message


def failure(lines, code):
    """The error of a failed run: the lines from the last one naming an error
    up to the closing "file '...' cannot be read." (scenes print #debug text
    on the same stream, so the first line is not always the error)."""
    end = len(lines)
    for i in range(len(lines) - 1, -1, -1):
        if re.match(r"^file '.*' cannot be read\.$", lines[i]):
            end = i
            break
    for i in range(end - 1, -1, -1):
        if "error" in lines[i].lower():
            text = " ".join(l.strip() for l in lines[i:end])
            # #debug text without a newline may stand before "error: ".
            at = text.find("error: ")
            return text[at + len("error: "):] if at >= 0 else text
    return lines[end - 1] if end > 0 else "exit %d" % code


WARNING_INNER = re.compile(r"^'[^']*' \(\S+?:\d+:\d+: (.*)\)$")


def warning_kind(text):
    """The kind of a warning, with the chain of declared names that led to it
    peeled off: "'A' (f:1:2: 'B' (g:3:4: blob is not converted))" is a blob."""
    text = PLACE.sub("", text)
    while True:
        m = WARNING_INNER.match(text)
        if not m:
            return text
        text = m.group(1)


def facetforge_row(binary, scenes_dir, obj_dir, scene, args):
    cwd = os.path.join(scenes_dir, os.path.dirname(scene))
    out = os.path.join(obj_dir, scene.replace(os.sep, "__")[:-4] + ".obj")
    cmd = [binary, "--povray", os.path.basename(scene), "-o", out, "--threads", str(args.threads),
           "--no-progress", "--quiet"] + (["--clean"] if args.clean else [])
    code, text, seconds = run(cmd, cwd, args.timeout, args.memory)
    lines = [l for l in text.splitlines() if l.strip()]
    warnings = [warning_kind(l[len("warning: "):]) for l in lines if l.startswith("warning: ")]
    row = {"scene": scene, "seconds": round(seconds, 2), "warnings": warnings}
    if code is None:
        row["class"] = "hang"
    elif code < 0:
        row["class"] = "crash"
        row["message"] = signal.Signals(-code).name
    elif code != 0:
        row["class"] = "fail"
        row["message"] = normalise(failure(lines, code))
        row["raw"] = failure(lines, code)
    else:
        row["class"] = "warnings" if warnings else "full"
    if os.path.exists(out):
        os.remove(out)  # keep the scratch folder small; the class is what counts
    return row


def povray_row(scenes_dir, scene, args):
    cwd = os.path.join(scenes_dir, os.path.dirname(scene))
    cmd = ["povray", "+I" + os.path.basename(scene), "+W8", "+H8", "-D", "-GA", "+O/dev/null",
           "+L" + cwd, "+L" + DEBIAN_INCLUDES]
    code, text, _ = run(cmd, cwd, args.povray_timeout, args.memory)
    if "Parse Error" in text or "Fatal error in parser" in text:
        return "fails"
    if code is None:
        return "reads (timed out rendering)"
    if code != 0 and "Parse" not in text:
        return "reads (render exit %d)" % code
    return "reads"


def table(title, counter, total=None):
    print("\n%s" % title)
    width = max([len(k) for k in counter] + [10])
    for key, n in sorted(counter.items(), key=lambda kv: (-kv[1], kv[0])):
        print("  %-*s %5d" % (width, key, n))
    if total is not None:
        print("  %-*s %5d" % (width, "total", total))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("outdir")
    parser.add_argument("--examples", default=DEBIAN_EXAMPLES)
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--memory", type=float, default=8)
    parser.add_argument("--povray-timeout", type=float, default=60)
    parser.add_argument("--no-povray", action="store_true")
    parser.add_argument("--only", default="")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--clean", action="store_true")
    parser.add_argument("--threads", type=int, default=1)
    args = parser.parse_args()

    binary = os.path.abspath(args.binary)
    # Scenes run from their own folders: every path given them is absolute.
    args.outdir = os.path.abspath(args.outdir)
    scenes_dir = os.path.join(args.outdir, "scenes")
    obj_dir = os.path.join(args.outdir, "obj")
    shutil.rmtree(scenes_dir, ignore_errors=True)
    os.makedirs(obj_dir, exist_ok=True)
    scenes = [s for s in copy_scenes(args.examples, scenes_dir) if args.only in s]

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        rows = list(pool.map(lambda s: facetforge_row(binary, scenes_dir, obj_dir, s, args), scenes))
        if not args.no_povray:
            verdicts = list(pool.map(lambda s: povray_row(scenes_dir, s, args), scenes))
            for row, verdict in zip(rows, verdicts):
                row["povray"] = verdict

    with open(os.path.join(args.outdir, "results.json"), "w") as f:
        json.dump(rows, f, indent=1)

    classes = collections.Counter(r["class"] for r in rows)
    table("scenes by class (--povray%s)" % (" --clean" if args.clean else ""), classes, len(rows))
    kinds = collections.Counter(w for r in rows if r["class"] == "warnings"
                                for w in sorted(set(r["warnings"])))
    table("scenes with warnings, by kind (a scene counts once per kind)", kinds)
    table("failures by message", collections.Counter(r["message"] for r in rows
                                                      if r["class"] == "fail"))
    table("crashes by signal", collections.Counter(r["message"] for r in rows
                                                   if r["class"] == "crash"))
    if not args.no_povray:
        table("POV-Ray itself", collections.Counter(r["povray"].split(" ")[0] for r in rows),
              len(rows))
        missed = [r for r in rows if r["povray"].startswith("reads")
                  and r["class"] in ("fail", "crash", "hang")]
        print("\nscenes POV-Ray reads that --povray does not read to the end: %d" % len(missed))
        for r in missed:
            print("  %-50s %-6s %s" % (r["scene"], r["class"], r.get("raw") or r.get("message", "")))
    slow = sorted(rows, key=lambda r: -r["seconds"])[:5]
    print("\nslowest: " + ", ".join("%s %.1fs" % (r["scene"], r["seconds"]) for r in slow))
    if args.list:
        for r in rows:
            print("%-50s %-8s %s" % (r["scene"], r["class"], r.get("povray", "")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
