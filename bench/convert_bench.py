#!/usr/bin/env python3
"""End-to-end conversion benchmark for facetforge.

Usage:
    python3 bench/convert_bench.py [BINARY] [--quick] [--timeout SECONDS]
                                   [--only TEXT] [--keep DIR] [--repeat N]
                                   [--no-check]

    BINARY      the facetforge executable; default build/release/facetforge
                under the repository root (then build/bench/facetforge).
    --quick     a short subset of the scenes (a smoke run of a few seconds).
    --timeout   per-scene limit in seconds (default 300); a scene over it is
                killed and its row says so.
    --only      run only the scenes whose name contains TEXT.
    --keep      write the scenes and their .obj files into DIR and keep them
                (default: a temporary folder, removed afterwards).
    --repeat    run every scene N times (default 1) and show the fastest
                wall time and the largest peak; runs whose .obj files differ
                are reported as not deterministic.
    --no-check  skip reading the written .obj back (volume, open edges).

Build a Release binary first, e.g.
    cmake --preset release && ninja -C build/release facetforge

Three families of generated scenes, each primitive well within +-1000 units:
    spheres-N   union of N unit spheres in an overlapping chain
    drill-K     an 8x8x8 box minus K cylinders drilled through it in grids
    cap-R       a box intersected with a sphere of resolution R

Columns: input faces is the sum of the primitives' face counts before any
merge (box 6, sphere of resolution r: r*r, cylinder of n segments: n + 2);
triangles is the tool's "final triangle count"; wall is the elapsed time of
the whole process; csg, constr and merge are the tool's own "CSG Time(s)"
total, construction and merge lines; peak is the process's maximum resident
set size (by /usr/bin/time; without it, the rusage of the forked child,
which then also counts this script's own size). From the written .obj:
polygons (face lines), the enclosed volume (signed tetrahedra), open edges
and slivers. For those two, vertices closer than 4e-6 x the scene's largest
coordinate are welded; a face left with fewer than three distinct corners is
a sliver; every other edge is split at the vertices lying on it (the output
has T-junctions) and a piece that no piece of opposite direction matches is
open. A closed surface has 0 open edges.

The header and footer give the load average and the time of a fixed
CPU-bound loop: on a shared machine wall times vary a lot from run to run,
so compare figures taken together, best with --repeat.

A scene that fails (non-zero exit, no triangle count) or runs over the
timeout says so in its row and the run goes on; the script then exits 1.

Only the Python standard library is used; Linux only (fork, wait4).
"""

import argparse
import hashlib
import os
import re
import shutil
import signal
import sys
import tempfile
import time
from collections import defaultdict

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BINARIES = [
    os.path.join(REPO_ROOT, "build", "release", "facetforge"),
    os.path.join(REPO_ROOT, "build", "bench", "facetforge"),
]

DEFAULT_SPHERE_RESOLUTION = 16
DEFAULT_CYLINDER_SEGMENTS = 32


# ---------------------------------------------------------------- face counts

def sphere_faces(resolution):
    return resolution * resolution if resolution >= 3 else 0


def cylinder_faces(segments):
    return segments + 2 if segments >= 3 else 0


BOX_FACES = 6


# ---------------------------------------------------------------- scenes

def fmt(v):
    return "%g" % v


def vec(x, y, z):
    return "<%s, %s, %s>" % (fmt(x), fmt(y), fmt(z))


def sphere_chain(n):
    """N unit spheres, 1.2 apart along x (each overlaps its neighbours, not
    the ones beyond), with a small z zig-zag so the chain is not planar."""
    lines = ["// union of %d overlapping spheres" % n, "union {"]
    for i in range(n):
        x = 1.2 * (i - (n - 1) / 2.0)
        z = 0.25 if i % 2 else -0.25
        lines.append("  sphere { %s, 1 }" % vec(x, 0, z))
    lines.append("}")
    faces = n * sphere_faces(DEFAULT_SPHERE_RESOLUTION)
    return "\n".join(lines) + "\n", faces


# Holes of the drilled box: (axis, rows, columns). The radii differ per axis
# so crossing holes do not meet in perfectly symmetric seams.
DRILL_PATTERNS = {
    3: [("y", 1, 3)],
    6: [("y", 2, 3)],
    9: [("y", 3, 3)],
    18: [("y", 3, 3), ("x", 3, 3)],
    27: [("y", 3, 3), ("x", 3, 3), ("z", 3, 3)],
}
DRILL_RADIUS = {"y": 0.8, "x": 0.6, "z": 0.5}
GRID_STEP = 2.5
HALF_BOX = 4.0
HALF_DRILL = 5.0


def grid_positions(count):
    return [GRID_STEP * (i - (count - 1) / 2.0) for i in range(count)]


def drilled_box(k):
    lines = ["// box drilled through by %d cylinders" % k, "difference {",
             "  box { %s, %s }" % (vec(-HALF_BOX, -HALF_BOX, -HALF_BOX),
                                   vec(HALF_BOX, HALF_BOX, HALF_BOX))]
    holes = 0
    for axis, rows, cols in DRILL_PATTERNS[k]:
        for a in grid_positions(rows):
            for b in grid_positions(cols):
                if axis == "y":
                    p, q = vec(b, -HALF_DRILL, a), vec(b, HALF_DRILL, a)
                elif axis == "x":
                    p, q = vec(-HALF_DRILL, b, a), vec(HALF_DRILL, b, a)
                else:
                    p, q = vec(a, b, -HALF_DRILL), vec(a, b, HALF_DRILL)
                lines.append("  cylinder { %s, %s, %s }"
                             % (p, q, fmt(DRILL_RADIUS[axis])))
                holes += 1
    assert holes == k
    lines.append("}")
    faces = BOX_FACES + k * cylinder_faces(DEFAULT_CYLINDER_SEGMENTS)
    return "\n".join(lines) + "\n", faces


def capped_sphere(resolution):
    """A 2x2x2 box cut by a sphere of radius 1.3: a cube with rounded
    corners, so every face of both inputs is clipped."""
    text = ("// box intersected with a sphere of resolution %d\n"
            "intersection {\n"
            "  box { <-1, -1, -1>, <1, 1, 1> }\n"
            "  sphere { <0, 0, 0>, 1.3 %d }\n"
            "}\n" % (resolution, resolution))
    return text, BOX_FACES + sphere_faces(resolution)


def scene_list(quick):
    if quick:
        spheres, drills, caps = [2, 4, 8], [3, 9], [16, 32]
    else:
        spheres, drills, caps = [2, 4, 8, 16, 32], [3, 6, 9, 18, 27], \
            [16, 32, 64, 96, 128]
    scenes = []
    for n in spheres:
        scenes.append(("spheres-%d" % n,) + sphere_chain(n))
    for k in drills:
        scenes.append(("drill-%d" % k,) + drilled_box(k))
    for r in caps:
        scenes.append(("cap-%d" % r,) + capped_sphere(r))
    return scenes


# ---------------------------------------------------------------- running

TRIANGLES_RE = re.compile(r"final triangle count (\d+)")
CSG_TOTAL_RE = re.compile(r"total\s*:\s*([0-9.eE+-]+)s")
CONSTRUCTION_RE = re.compile(r"construction time\s*:\s*([0-9.eE+-]+)s")
MERGE_RE = re.compile(r"merge time\s*:\s*([0-9.eE+-]+)s")


TIME_TOOL = "/usr/bin/time"


def run_child(binary, pov, log_path, timeout):
    """Runs the binary on one scene; returns (status, wall s, peak KiB).
    status is the exit code, 'timeout' or 'signal N'.

    The peak comes from /usr/bin/time: the rusage of a child forked straight
    from this script would include the script's own resident size, which
    Linux carries over into the child's high-water mark at exec."""
    rss_path = log_path + ".rss"
    use_time = os.access(TIME_TOOL, os.X_OK)
    argv = [binary, os.path.basename(pov)]
    if use_time:
        argv = [TIME_TOOL, "-f", "%M", "-o", rss_path] + argv
    with open(log_path, "wb") as log, open(log_path + ".err", "wb") as err:
        start = time.monotonic()
        pid = os.fork()
        if pid == 0:  # child: own process group, so a timeout kills it all
            try:
                os.setsid()
                os.chdir(os.path.dirname(pov))
                os.dup2(log.fileno(), 1)
                os.dup2(err.fileno(), 2)
                os.execv(argv[0], argv)
            finally:
                os._exit(127)
        status = "timeout"
        delay = 0.001
        while True:
            done, wait_status, usage = os.wait4(pid, os.WNOHANG)
            if done:
                status = os.waitstatus_to_exitcode(wait_status)
                break
            if time.monotonic() - start > timeout:
                try:
                    os.killpg(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                _, _, usage = os.wait4(pid, 0)
                break
            time.sleep(delay)
            delay = min(delay * 2, 0.05)
        wall = time.monotonic() - start
    peak_kib = usage.ru_maxrss
    if use_time and status != "timeout":
        peak_kib = None
        try:
            with open(rss_path) as f:
                lines = f.read().splitlines()
            for line in lines:
                m = re.match(r"Command terminated by signal (\d+)", line)
                if m:
                    status = "signal " + m.group(1)
            peak_kib = int(lines[-1])
        except (OSError, ValueError, IndexError):
            pass
    return status, wall, peak_kib


def parse_float(regex, text):
    m = regex.search(text)
    return float(m.group(1)) if m else None


def run_scene(binary, pov, obj, log_path, timeout):
    """One conversion; returns (problem text or None, run record)."""
    if os.path.exists(obj):
        os.remove(obj)
    status, wall, peak_kib = run_child(binary, pov, log_path, timeout)
    with open(log_path, errors="replace") as f:
        output = f.read()
    with open(log_path + ".err", errors="replace") as f:
        errors = [l.strip() for l in f.read().splitlines() if l.strip()]
    run = {"wall": wall, "peak_kib": peak_kib, "output": output}
    if status == "timeout":
        return "TIMEOUT after %gs" % timeout, run
    if status != 0:
        message = " | ".join(errors) or "nothing on standard error"
        if len(message) > 160:
            message = message[:157] + "..."
        return "FAILED %s: %s" % (
            status if isinstance(status, str) else "exit %d" % status,
            message), run
    triangles = TRIANGLES_RE.search(output)
    if triangles is None:
        return "FAILED: no triangle count in the output", run
    run["triangles"] = int(triangles.group(1))
    digest = None
    if os.path.exists(obj):
        with open(obj, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
    run["digest"] = digest
    return None, run


# ---------------------------------------------------------------- OBJ check

def read_obj(path):
    positions, faces = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("v "):
                parts = line.split()
                positions.append((float(parts[1]), float(parts[2]),
                                  float(parts[3])))
            elif line.startswith("f "):
                faces.append([int(c.split("/")[0]) - 1
                              for c in line.split()[1:]])
    return positions, faces


def enclosed_volume(positions, faces):
    total = 0.0
    for face in faces:
        ax, ay, az = positions[face[0]]
        for i in range(1, len(face) - 1):
            bx, by, bz = positions[face[i]]
            cx, cy, cz = positions[face[i + 1]]
            total += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx)
                      + az * (bx * cy - by * cx))
    return total / 6.0


def weld(positions, tol):
    """Maps every vertex to one representative among the vertices closer
    than tol to it (union-find over a grid of cell size tol)."""
    parent = list(range(len(positions)))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    grid = defaultdict(list)
    for index, p in enumerate(positions):
        grid[tuple(int(c // tol) for c in p)].append(index)
    for (i, j, k), members in grid.items():
        for di in (-1, 0, 1):
            for dj in (-1, 0, 1):
                for dk in (-1, 0, 1):
                    for other in grid.get((i + di, j + dj, k + dk), ()):
                        for index in members:
                            if other < index and \
                                    _dist(positions[index],
                                          positions[other]) <= tol:
                                parent[find(index)] = find(other)
    return [find(i) for i in range(len(positions))]


def open_edges(positions, faces):
    """Returns (open edge pieces, sliver faces) of a polygon soup.

    Vertices closer than a small tolerance are welded first; a face left
    with fewer than three distinct corners is a sliver and is set aside.
    Every edge is then split at each vertex lying on it, because BSP output
    has T-junctions (one face's edge is matched by several shorter edges of
    its neighbours). A piece without a partner of opposite direction is
    open; a closed surface has none."""
    if not positions:
        return 0, 0
    lo = [min(p[k] for p in positions) for k in range(3)]
    hi = [max(p[k] for p in positions) for k in range(3)]
    extent = max(max(h - l for l, h in zip(lo, hi)), 1e-9)
    # About half the tool's own relative tolerance; the file keeps 6 decimals.
    tol = 4e-6 * max(1.0, max(abs(c) for c in lo + hi))
    rep = weld(positions, tol)

    edges = []
    slivers = 0
    for face in faces:
        ring = []
        for v in face:
            r = rep[v]
            if not ring or ring[-1] != r:
                ring.append(r)
        while len(ring) > 1 and ring[0] == ring[-1]:
            ring.pop()
        if len(set(ring)) < 3:
            slivers += 1
            continue
        for i in range(len(ring)):
            edges.append((ring[i], ring[(i + 1) % len(ring)]))
    if not edges:
        return 0, slivers
    # Grid cells about the mean edge length, so most edges touch few cells.
    mean = sum(_dist(positions[a], positions[b]) for a, b in edges) / len(edges)
    cell = max(mean, extent / 512.0, tol * 4)
    grid = defaultdict(list)
    for index in set(rep):
        p = positions[index]
        grid[tuple(int((p[k] - lo[k]) // cell) for k in range(3))].append(index)

    pieces = defaultdict(int)
    for a, b in edges:
        pa, pb = positions[a], positions[b]
        d = [pb[k] - pa[k] for k in range(3)]
        length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2]
        inner = []
        cmin = [int((min(pa[k], pb[k]) - tol - lo[k]) // cell) for k in range(3)]
        cmax = [int((max(pa[k], pb[k]) + tol - lo[k]) // cell) for k in range(3)]
        for i in range(cmin[0], cmax[0] + 1):
            for j in range(cmin[1], cmax[1] + 1):
                for k in range(cmin[2], cmax[2] + 1):
                    for v in grid.get((i, j, k), ()):
                        if v == a or v == b:
                            continue
                        p = positions[v]
                        w = [p[m] - pa[m] for m in range(3)]
                        t = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / length2
                        if t <= 0.0 or t >= 1.0:
                            continue
                        off = [w[m] - t * d[m] for m in range(3)]
                        if off[0] ** 2 + off[1] ** 2 + off[2] ** 2 <= tol * tol:
                            inner.append((t, v))
        chain = [a] + [v for _, v in sorted(inner)] + [b]
        for u, v in zip(chain, chain[1:]):
            pieces[(u, v)] += 1
    unmatched = 0
    for (u, v), count in pieces.items():
        unmatched += max(0, count - pieces.get((v, u), 0))
    return unmatched, slivers


def _dist(p, q):
    return ((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 + (p[2] - q[2]) ** 2) ** 0.5


# ---------------------------------------------------------------- table

COLUMNS = [
    ("scene", 12, "<"), ("input faces", 11, ">"), ("triangles", 10, ">"),
    ("wall s", 8, ">"), ("csg s", 8, ">"), ("constr s", 8, ">"),
    ("merge s", 8, ">"), ("peak MiB", 8, ">"), ("polygons", 8, ">"),
    ("volume", 10, ">"), ("open edges", 10, ">"), ("slivers", 7, ">"),
]


def row_text(values):
    cells = []
    for (_, width, align), value in zip(COLUMNS, values):
        cells.append(("{:%s%d}" % (align, width)).format(value))
    return "  ".join(cells).rstrip()


def opt(value, pattern):
    return "-" if value is None else pattern % value


def calibration_ms():
    """A fixed CPU-bound loop: on a shared machine its time shows how fast
    the processor ran at that moment, to read the wall times against."""
    start = time.perf_counter()
    total = 0
    for i in range(3000000):
        total += i * i % 7
    return (time.perf_counter() - start) * 1000.0


def main():
    parser = argparse.ArgumentParser(
        description="Convert generated scenes with facetforge and tabulate "
                    "face counts, wall time and peak memory.")
    parser.add_argument("binary", nargs="?", help="facetforge executable")
    parser.add_argument("--quick", action="store_true",
                        help="run a short subset of the scenes")
    parser.add_argument("--timeout", type=float, default=300.0,
                        help="per-scene limit in seconds (default 300)")
    parser.add_argument("--only", default="",
                        help="run only scenes whose name contains this text")
    parser.add_argument("--keep", metavar="DIR",
                        help="write scenes and outputs here and keep them")
    parser.add_argument("--repeat", type=int, default=1,
                        help="runs per scene; the fastest is shown")
    parser.add_argument("--no-check", action="store_true",
                        help="do not read the .obj files back")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat needs at least 1")

    if args.binary:
        binary = os.path.abspath(args.binary)
    else:
        binary = next((b for b in DEFAULT_BINARIES if os.path.isfile(b)),
                      DEFAULT_BINARIES[0])
    if not (os.path.isfile(binary) and os.access(binary, os.X_OK)):
        sys.exit("facetforge binary not found: %s\n(build it with: cmake "
                 "--preset release && ninja -C build/release facetforge)"
                 % binary)

    scenes = [s for s in scene_list(args.quick) if args.only in s[0]]
    if args.keep:
        workdir = os.path.abspath(args.keep)
        os.makedirs(workdir, exist_ok=True)
    else:
        workdir = tempfile.mkdtemp(prefix="facetforge-bench-")

    print("binary : %s" % binary)
    print("scenes : %s" % workdir)
    print("cores  : %d, load average at start: %.2f %.2f %.2f"
          % (((os.cpu_count() or 0),) + os.getloadavg()))
    print("calibration loop at start: %.0f ms" % calibration_ms())
    print()
    header = row_text([c[0] for c in COLUMNS])
    print(header)
    print("-" * len(header))
    sys.stdout.flush()

    failures = 0
    try:
        for name, text, input_faces in scenes:
            pov = os.path.join(workdir, name + ".pov")
            obj = os.path.join(workdir, name + ".obj")
            log_path = os.path.join(workdir, name + ".log")
            with open(pov, "w") as f:
                f.write(text)
            runs = []
            problem = None
            for _ in range(args.repeat):
                problem, run = run_scene(binary, pov, obj, log_path,
                                         args.timeout)
                if problem:
                    break
                runs.append(run)
            values = [name, input_faces]
            if not problem and len({r["digest"] for r in runs}) > 1:
                problem = "NOT DETERMINISTIC: the runs wrote different .obj files"
            if problem:
                failures += 1
                wall = run["wall"] if run else 0.0
                print(row_text(values + ["", "%.2f" % wall]) + "  " + problem)
                sys.stdout.flush()
                continue
            best = min(runs, key=lambda r: r["wall"])
            peaks = [r["peak_kib"] for r in runs if r["peak_kib"] is not None]
            output = best["output"]
            values += [best["triangles"], "%.2f" % best["wall"],
                       opt(parse_float(CSG_TOTAL_RE, output), "%.2f"),
                       opt(parse_float(CONSTRUCTION_RE, output), "%.2f"),
                       opt(parse_float(MERGE_RE, output), "%.2f"),
                       opt(max(peaks) / 1024.0 if peaks else None, "%.1f")]
            if args.no_check or not os.path.exists(obj):
                values += ["-", "-", "-", "-"] if args.no_check else \
                    ["no .obj"]
            else:
                positions, faces = read_obj(obj)
                opened, slivers = open_edges(positions, faces)
                values += [len(faces),
                           "%.4f" % enclosed_volume(positions, faces),
                           opened, slivers]
            print(row_text(values))
            sys.stdout.flush()
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)

    print()
    print("load average at end: %.2f %.2f %.2f" % os.getloadavg())
    print("calibration loop at end: %.0f ms" % calibration_ms())
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
