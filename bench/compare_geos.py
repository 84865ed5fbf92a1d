#!/usr/bin/python3
"""Compares planivo-areas with GEOS (shapely's unary_union + polygonize) on the same messy
floor plan (messy_plan.py), side by side on one core: prints both CPU times, both face counts
and the ratio.

The planivo-areas time is the CPU time (user + system) of its collect and boundary-pipeline
stages, read from its stage table, and of the whole process; the GEOS time is the CPU time of
unary_union + polygonize of the plan's lines and of its circles as 64-sided rings. Both run
pinned to one core (--cpu), each --repeat times, and the best of each is printed: the machine
is shared and the best run is the one least disturbed.

Usage: compare_geos.py [--columns 160] [--rows 130] [--seed 17] [--cpu 0] [--repeat 3]
                       [--areas build/bin/planivo-areas] [--keep DIR]
"""

import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import messy_plan  # noqa: E402

CIRCLE_SIDES = 64


def run_planivo(areas_tool, drawing):
    """One run of planivo-areas: (areas, process CPU seconds, stage table as {name: (wall ms,
    cpu ms, peak KiB)})."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run([areas_tool, drawing], capture_output=True, text=True, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit("planivo-areas failed (%d): %s" % (done.returncode, done.stderr[-2000:]))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    areas = max(0, len(done.stdout.splitlines()) - 1)
    stages = {}
    for line in done.stderr.splitlines():
        m = re.match(r"^(\s*)(\S.*?)\s+([\d.]+)\s+([\d.]+)\s+(-?\d+)", line)
        if m:
            stages[(len(m.group(1)) // 2, m.group(2))] = (float(m.group(3)), float(m.group(4)),
                                                          int(m.group(5)))
    return areas, cpu, stages, done.stderr


def run_geos(lines, circles):
    """unary_union + polygonize of the plan: (faces, CPU seconds)."""
    import math

    from shapely.geometry import LineString
    from shapely.ops import polygonize, unary_union

    geometries = [LineString(line) for line in lines]
    for (cx, cy), r in circles:
        ring = [(cx + r * math.cos(2 * math.pi * k / CIRCLE_SIDES),
                 cy + r * math.sin(2 * math.pi * k / CIRCLE_SIDES)) for k in range(CIRCLE_SIDES)]
        geometries.append(LineString(ring + [ring[0]]))
    start = time.process_time()
    faces = list(polygonize(unary_union(geometries)))
    return len(faces), time.process_time() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--columns", type=int, default=160)
    parser.add_argument("--rows", type=int, default=130)
    parser.add_argument("--seed", type=int, default=17)
    parser.add_argument("--cpu", type=int, default=0, help="the core both run on")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--areas", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "bin", "planivo-areas"))
    parser.add_argument("--keep", help="folder to keep the drawing in")
    args = parser.parse_args()

    os.sched_setaffinity(0, {args.cpu})
    lines, circles = messy_plan.plan(args.columns, args.rows, args.seed)
    folder = args.keep or tempfile.mkdtemp(prefix="planivo-geos-")
    drawing = os.path.join(folder, "messy_plan_%dx%d_%d.dxf" % (args.columns, args.rows,
                                                                args.seed))
    if not os.path.exists(drawing):
        messy_plan.write_drawing(drawing, lines, circles)
    print("plan: %d x %d rooms, %d lines, %d circles, %.1f MB (%s)" % (
        args.columns, args.rows, len(lines), len(circles), os.path.getsize(drawing) / 1e6,
        drawing))

    best = None
    for _ in range(args.repeat):
        areas, cpu, stages, report = run_planivo(args.areas, drawing)
        collect = stages.get((0, "collect"), (0, 0, 0))
        pipeline = stages.get((0, "boundary pipeline"), (0, 0, 0))
        work = (collect[1] + pipeline[1]) / 1000.0
        if best is None or work < best[1]:
            best = (areas, work, cpu, report)
    areas, work, process_cpu, report = best

    geos = None
    for _ in range(args.repeat):
        faces, seconds = run_geos(lines, circles)
        if geos is None or seconds < geos[1]:
            geos = (faces, seconds)
    faces, geos_seconds = geos

    print("planivo-areas stages (best run):")
    sys.stdout.write(report)
    print("planivo-areas: %d areas, collect + boundary pipeline %.3f s CPU, whole process "
          "%.3f s CPU" % (areas, work, process_cpu))
    print("GEOS:          %d faces, unary_union + polygonize %.3f s CPU" % (faces, geos_seconds))
    print("ratio GEOS / planivo (collect + pipeline): %.2f; faces GEOS / planivo: %.1f%%" % (
        geos_seconds / work if work > 0 else float("inf"), 100.0 * faces / max(1, areas)))
    print("load: %s" % " ".join("%.2f" % v for v in os.getloadavg()))


if __name__ == "__main__":
    main()
