#!/usr/bin/python3
"""Runs planivo-areas on drawings that make_rooms.py generates and checks what it prints
against the areas the generator knows.

Usage: check_areas.py CASE TOOL WORKDIR
Cases: floorplan, off-plane, islands-off, gap, single-line, bad-input. Exit status 0 when the case passes.
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
NOT_FOUND = "Closed area was not found!"

# Areas are exact up to rounding; the tolerance follows the drawing's size.
RELATIVE_TOLERANCE = 1e-7


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def report(checks):
    """Runs the checks; prints "passed", or the failure and exits with status 1."""
    try:
        checks()
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("passed")


def generate(workdir, name, *options):
    drawing = os.path.join(workdir, name + ".dxf")
    areas = os.path.join(workdir, name + ".json")
    subprocess.run([PYTHON, os.path.join(HERE, "make_rooms.py"), *options, drawing, areas], check=True)
    with open(areas) as f:
        return drawing, json.load(f)


def run_tool(tool, *args):
    result = subprocess.run([tool, *args], capture_output=True, text=True, timeout=600)
    return result.returncode, result.stdout, result.stderr


def run_json(tool, drawing, *options):
    code, out, err = run_tool(tool, drawing, "--json", *options)
    check(code == 0, "planivo-areas %s ended with %d:\n%s" % (" ".join(options), code, err))
    rows = [json.loads(line) for line in out.splitlines() if line.strip()]
    check([row["index"] for row in rows] == list(range(1, len(rows) + 1)),
          "indices are not 1..n: %s" % [row["index"] for row in rows])
    return rows, err


def inside(point, ring):
    x, y = point
    result = False
    for i in range(len(ring)):
        x0, y0 = ring[i - 1]
        x1, y1 = ring[i]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            result = not result
    return result


def fits(row, room, size):
    return (abs(row["area"] - room["area"]) <= RELATIVE_TOLERANCE * size * size and
            abs(row["perimeter"] - room["perimeter"]) <= RELATIVE_TOLERANCE * size and
            inside((row["x"], row["y"]), room["outline"]) and
            not any(inside((row["x"], row["y"]), hole) for hole in room["holes"]))


def match_rooms(rows, rooms, size):
    """Every room matched by exactly one row: same area, same perimeter, inside point in it."""
    check(len(rows) == len(rooms), "%d areas found, %d expected:\n%s" %
          (len(rows), len(rooms), "\n".join(json.dumps(r) for r in rows)))
    unused = list(rows)
    for room in rooms:
        match = next((row for row in unused if fits(row, room, size)), None)
        check(match is not None, "no area found for the room \"%s\" (area %.17g, perimeter %.17g); found:\n%s" %
              (room["name"], room["area"], room["perimeter"], "\n".join(json.dumps(r) for r in unused)))
        unused.remove(match)


def case_floorplan(tool, workdir):
    drawing, expected = generate(workdir, "rooms", "--grid", "2")
    rows, err = run_json(tool, drawing)
    match_rooms(rows, expected["islands_on"], expected["size"])
    check("boundary pipeline" in err and "total" in err, "no stage report on stderr:\n" + err)
    code, out, _ = run_tool(tool, drawing)
    check(code == 0 and out.splitlines()[0].split("\t") == ["index", "area", "perimeter", "x", "y"],
          "the text form lacks its header:\n" + out)
    check(len(out.splitlines()) == len(rows) + 1, "the text form has not one line an area:\n" + out)


def case_off_plane(tool, workdir):
    """The plan turned out of the XY plane, and turned over (its normal along -Z), gives the same
    areas, with the inside points back in world coordinates."""
    for tilt, lift in (("30", "5"), ("180", "-3")):
        drawing, expected = generate(workdir, "rooms-tilt" + tilt, "--tilt", tilt, "--lift", lift)
        rows, _ = run_json(tool, drawing)
        match_rooms(rows, expected["islands_on"], expected["size"])


def case_islands_off(tool, workdir):
    drawing, expected = generate(workdir, "rooms", "--grid", "1")
    on, _ = run_json(tool, drawing, "--islands", "on")
    off, _ = run_json(tool, drawing, "--islands", "off")
    match_rooms(off, expected["islands_off"], expected["size"])
    halls_on = sorted(r["area"] for r in on if r["area"] > 150)
    halls_off = sorted(r["area"] for r in off if r["area"] > 150)
    check(halls_on != halls_off, "--islands off left the hall's area as it was: %s" % halls_off)


def case_gap(tool, workdir):
    gap = 0.5
    drawing, expected = generate(workdir, "gap", "--gap", str(gap))
    square = expected["closed"][0]
    closed, _ = run_json(tool, drawing, "--tolerance", str(2 * gap))
    check(len(closed) == 1, "--tolerance %g gave %d areas, not the closed square" % (2 * gap, len(closed)))
    # Closing the gap may cut or fill the open corner: at most the gap's square either way.
    check(abs(closed[0]["area"] - square["area"]) <= gap * gap,
          "the closed square measures %.17g, not about %g" % (closed[0]["area"], square["area"]))
    check(inside((closed[0]["x"], closed[0]["y"]), square["outline"]), "the inside point is outside the square")
    open_rows, err = run_json(tool, drawing, "--tolerance", str(gap / 5))
    check(open_rows == [], "--tolerance %g closed a gap of %g: %s" % (gap / 5, gap, open_rows))
    check(err.count(NOT_FOUND) == 1, "the open square did not say \"%s\" once:\n%s" % (NOT_FOUND, err))


def case_single_line(tool, workdir):
    drawing = os.path.join(workdir, "line.dxf")
    subprocess.run([PYTHON, "-c", "import ezdxf, sys\n"
                    "doc = ezdxf.new('R2010'); doc.modelspace().add_line((0, 0), (10, 0)); doc.saveas(sys.argv[1])",
                    drawing], check=True)
    rows, err = run_json(tool, drawing)
    check(rows == [], "a single line gave areas: %s" % rows)
    check(err.count(NOT_FOUND) == 1, "a single line did not say \"%s\" once:\n%s" % (NOT_FOUND, err))


def case_bad_input(tool, workdir):
    damaged = os.path.join(workdir, "damaged.dxf")
    with open(damaged, "w") as f:
        f.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n")
    empty = os.path.join(workdir, "empty.dxf")
    subprocess.run([PYTHON, "-c", "import ezdxf, sys\nezdxf.new('R2010').saveas(sys.argv[1])", empty], check=True)
    cases = [
        ([os.path.join(workdir, "missing.dxf")], 1, "cannot read the drawing"),
        ([damaged], 1, "cannot read the drawing " + damaged + ": "),
        ([empty, "--tolerance", "0"], 2, "positive number"),
        ([empty, "--tolerance", "-1"], 2, "positive number"),
        ([empty, "--tolerance", "small"], 2, "positive number"),
        ([empty, "--islands", "yes"], 2, "on or off"),
        ([], 2, "no drawing given"),
        ([empty], 0, "no objects in model space"),
    ]
    for args, want_code, want_text in cases:
        code, out, err = run_tool(tool, *args)
        check(code == want_code, "planivo-areas %s ended with %d, not %d:\n%s" % (args, code, want_code, err))
        check(want_text in err, "planivo-areas %s did not say \"%s\":\n%s" % (args, want_text, err))
        check(want_code != 0 or out.strip() == "index\tarea\tperimeter\tx\ty", "areas printed for %s: %s" % (args, out))
        check(want_code == 0 or out == "", "output printed for %s: %s" % (args, out))
    # Rows that cannot be written are a failure, not an empty answer.
    with open("/dev/full", "w") as full:
        result = subprocess.run([tool, empty], stdout=full, stderr=subprocess.PIPE, text=True, timeout=600)
    check(result.returncode == 1 and "cannot write the areas" in result.stderr,
          "a failed write ended with %d:\n%s" % (result.returncode, result.stderr))
    code, out, _ = run_tool(tool, "--help")
    check(code == 0 and "make_rooms.py" in out, "--help does not tell how to time large drawings")


CASES = {
    "floorplan": case_floorplan,
    "off-plane": case_off_plane,
    "islands-off": case_islands_off,
    "gap": case_gap,
    "single-line": case_single_line,
    "bad-input": case_bad_input,
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        sys.exit(__doc__)
    case, tool, workdir = sys.argv[1:]
    os.makedirs(workdir, exist_ok=True)
    report(lambda: CASES[case](tool, workdir))


if __name__ == "__main__":
    main()
