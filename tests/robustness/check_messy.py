#!/usr/bin/python3
"""Runs one messy drawing of make_messy.py through planivo-areas and through planivo-host.

planivo-areas must end with the expected status, print the expected message and find the
expected areas. planivo-host runs PLANIVO on every object of the drawing and saves it: it must
end normally (status 0, or 2 for a drawing it cannot read) and leave the drawing's objects as
they were, with no temporary block left behind.

Usage: check_messy.py CASE AREAS_TOOL HOST WORKDIR
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from check_areas import PYTHON, check, report  # noqa: E402

SCRIPT = "PLANIVO\nALL\n\n"
TEMPORARY_BLOCK = "Mrv_Tmp_Btr_1"


def run(args, timeout=600):
    result = subprocess.run(args, capture_output=True, text=True, errors="replace", timeout=timeout)
    return result.returncode, result.stdout, result.stderr


def close_to(found, wanted, tolerance):
    return abs(found - wanted) <= tolerance


def check_areas_tool(tool, drawing, wanted):
    code, out, err = run([tool, drawing, "--json", *wanted["options"]])
    check(code >= 0, "planivo-areas was killed by signal %d:\n%s" % (-code, err))
    want_code = 1 if wanted.get("damaged") else wanted["exit"]
    if wanted.get("damaged"):
        # A damaged drawing is refused with the file named, or read with the damage left out.
        check(code in (0, 1), "planivo-areas ended with %d on a damaged drawing:\n%s" % (code, err))
        if code == 1:
            check("cannot read the drawing " + drawing in err, "the refusal does not name the file:\n" + err)
            check(out == "", "areas printed for a drawing that was not read:\n" + out)
        return
    check(code == want_code, "planivo-areas ended with %d, not %d:\n%s" % (code, want_code, err))
    if wanted["message"]:
        check(wanted["message"] in err, "planivo-areas did not say \"%s\":\n%s" % (wanted["message"], err))
    rows = [json.loads(line) for line in out.splitlines() if line.strip()]
    areas = sorted(row["area"] for row in rows)
    expected = wanted["areas"] if wanted["areas"] is not None else wanted["contains"]
    scale = max([abs(a) for a in expected] + [1.0])
    tolerance = wanted["rtol"] * scale
    if wanted["areas"] is not None:
        check(len(areas) == len(expected), "%d areas found, %d expected: %s, not %s" %
              (len(areas), len(expected), areas, sorted(expected)))
    unused = list(areas)
    for want in sorted(expected):
        match = next((a for a in unused if close_to(a, want, tolerance)), None)
        check(match is not None, "no area of %.17g (within %g) among %s" % (want, tolerance, unused))
        unused.remove(match)
    for row in rows:
        check(row["area"] is not None and row["area"] > 0 and row["perimeter"] is not None,
              "an area that is not a positive number: %s" % row)


def blocks_in_file(path):
    """The names of the blocks the file itself holds, in lower case: ezdxf adds arrow blocks of
    its own to drawings of some versions as it loads them."""
    with open(path, "rb") as f:
        lines = [line.strip() for line in f.read().decode("latin-1").splitlines()]
    names = set()
    for i in range(len(lines) - 1):
        if lines[i] == "0" and lines[i + 1] == "BLOCK":
            for k in range(i + 2, min(i + 40, len(lines) - 1), 2):
                if lines[k] == "2":
                    names.add(lines[k + 1].lower())
                    break
    return names


def entity_summary(path, blocks):
    """What must not change: model space and the contents of the given blocks, by type, layer
    and handle."""
    import ezdxf
    doc = ezdxf.readfile(path)
    spaces = {"*MODEL": [(e.dxftype(), e.dxf.layer, e.dxf.handle) for e in doc.modelspace()]}
    for block in doc.blocks:
        name = block.name.lower()
        if not name.startswith("*paper") and (name in blocks or name.startswith("*model")):
            spaces[block.name] = sorted((e.dxftype(), e.dxf.layer) for e in block)
    layers = sorted((layer.dxf.name, layer.is_frozen(), layer.is_on(), layer.is_locked()) for layer in doc.layers)
    return spaces, layers


def check_host(host, drawing, wanted, workdir):
    saved = os.path.join(workdir, "saved.dxf")
    script = os.path.join(workdir, "run.scr")
    with open(script, "w") as f:
        f.write(SCRIPT)
    if os.path.exists(saved):
        os.remove(saved)
    code, out, err = run([host, drawing, "--script", script, "--save", saved,
                          "--settings-dir", os.path.join(workdir, "settings")])
    check(code >= 0, "planivo-host was killed by signal %d:\n%s\n%s" % (-code, out[-3000:], err[-3000:]))
    if code == 2:
        check(wanted.get("damaged"), "planivo-host could not read a sound drawing:\n" + err)
        check(not os.path.exists(saved), "a drawing that was not read was saved")
        check(err.strip() != "", "planivo-host refused the drawing without a message")
        return
    check(code == 0, "planivo-host ended with %d:\n%s\n%s" % (code, out[-3000:], err[-3000:]))
    check("Planivo v. " in out and "started..." in out, "the command did not start:\n" + out[-3000:])
    if wanted.get("host_message"):
        check(wanted["host_message"] in out, "the command did not show \"%s\":\n%s" %
              (wanted["host_message"], out[-3000:]))
    for fault in ("Internal Error", "Critical Error"):
        check(fault not in out, "the run showed \"%s\":\n%s" % (fault, out[-3000:]))
    check(os.path.exists(saved), "planivo-host did not save the drawing:\n" + out[-3000:])
    blocks = blocks_in_file(drawing)
    try:
        before_spaces, before_layers = entity_summary(drawing, blocks)
    except Exception:
        # A damaged drawing that the host read but ezdxf refuses: there is nothing to compare.
        check(wanted.get("damaged"), "ezdxf cannot read the generated drawing " + drawing)
        return
    after_spaces, after_layers = entity_summary(saved, blocks)
    check(TEMPORARY_BLOCK not in after_spaces, "the temporary block is left in the saved drawing")
    check(before_spaces == after_spaces, "the saved drawing's objects differ from the drawing read:\n%s\n%s" %
          (before_spaces, after_spaces))
    # The output layer, named after the product, is made for what the run inserts.
    after_layers = [layer for layer in after_layers if layer[0] != "Planivo"]
    check(before_layers == after_layers, "the saved drawing's layers differ from the drawing read:\n%s\n%s" %
          (before_layers, after_layers))


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    case, tool, host, workdir = sys.argv[1:]
    os.makedirs(workdir, exist_ok=True)
    drawing = os.path.join(workdir, case + ".dxf")
    expectation = os.path.join(workdir, case + ".json")
    subprocess.run([PYTHON, os.path.join(HERE, "make_messy.py"), case, drawing, expectation], check=True)
    with open(expectation) as f:
        wanted = json.load(f)

    def checks():
        check_areas_tool(tool, drawing, wanted)
        check_host(host, drawing, wanted, workdir)

    report(checks)


if __name__ == "__main__":
    main()
