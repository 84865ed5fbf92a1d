#!/usr/bin/python3
"""Runs every drawing of a folder through planivo-areas and planivo-host, as a new user would,
and says which open, how many areas each gives, and whether the host's saved drawing reads back
in ezdxf with every entity and no more audit errors than its input.

Usage: check_corpus.py FOLDER AREAS_TOOL HOST WORKDIR [--tolerance VALUE]
Prints one line a drawing, then "readable N/M, saved clean N/M". Not a test: the drawings it is
meant for are other people's files, which the project does not keep.
"""

import collections
import os
import subprocess
import sys

from ezdxf import recover

from check_messy import blocks_in_file

SCRIPT = "PLANIVO\nALL\n\n"


def entity_counts(path, blocks):
    doc, auditor = recover.readfile(path)
    counts = collections.Counter(e.dxftype() for e in doc.modelspace())
    for block in doc.blocks:
        name = block.name.lower()
        if name.startswith("*paper") or name.startswith("*model") or name not in blocks:
            continue
        counts.update("%s in block" % e.dxftype() for e in block)
    auditor = doc.audit()
    return counts, len(auditor.errors)


def main():
    args = sys.argv[1:]
    if len(args) < 4:
        sys.exit(__doc__)
    folder, tool, host, work = args[:4]
    extra = args[4:]
    os.makedirs(work, exist_ok=True)
    script = os.path.join(work, "run.scr")
    with open(script, "w") as f:
        f.write(SCRIPT)
    names = sorted(n for n in os.listdir(folder) if n.lower().endswith(".dxf"))
    readable = clean = 0
    for name in names:
        path = os.path.join(folder, name)
        r = subprocess.run([tool, path, "--json", *extra], capture_output=True, text=True,
                           errors="replace", timeout=900)
        areas = len([line for line in r.stdout.splitlines() if line.strip()])
        saved = os.path.join(work, name)
        if os.path.exists(saved):
            os.remove(saved)
        h = subprocess.run([host, path, "--script", script, "--save", saved,
                            "--settings-dir", os.path.join(work, "settings")],
                           capture_output=True, text=True, errors="replace", timeout=900)
        ok = r.returncode == 0 and h.returncode == 0
        readable += ok
        verdict = ""
        if h.returncode == 0 and os.path.exists(saved):
            try:
                blocks = blocks_in_file(path)
                before, before_errors = entity_counts(path, blocks)
                after, after_errors = entity_counts(saved, blocks)
                lost = {k: before[k] - after[k] for k in before if after[k] < before[k]}
                if lost or after_errors > before_errors:
                    verdict = "lost %s, audit errors %d -> %d" % (lost, before_errors, after_errors)
                else:
                    clean += 1
                    verdict = "saved clean (audit errors %d -> %d)" % (before_errors, after_errors)
            except Exception as e:  # noqa: BLE001 - the line says what went wrong
                verdict = "ezdxf cannot read the saved drawing: %s" % e
        why = ""
        if r.returncode != 0:
            why = (r.stderr.strip().splitlines() or [""])[0][:160]
        elif h.returncode != 0:
            why = "host %d: %s" % (h.returncode, (h.stderr.strip().splitlines() or [""])[0][:160])
        print("%-66s areas %4s  tool %d host %d  %s %s" % (name, areas, r.returncode, h.returncode,
                                                         verdict, why), flush=True)
    print("readable %d/%d, saved clean %d/%d" % (readable, len(names), clean, len(names)))


if __name__ == "__main__":
    main()
