#!/usr/bin/python3
"""Writes floorplan.dxf, the bundled example: a small flat of three rooms drawn in metres.

The outer wall is one closed polyline, the partitions are lines, a round column stands in the
living room and the outer wall curves into the living room (a polyline arc). Run with Debian's python3
(python3-ezdxf): /usr/bin/python3 examples/make_floorplan.py [OUT.dxf]
"""
import sys

import ezdxf


def build(path):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 6  # metres
    doc.layers.add("WALLS", color=7)
    doc.layers.add("COLUMNS", color=1)
    msp = doc.modelspace()

    # Outer wall, 12 x 8; its left side curves into the living room, a half circle of radius 1.5.
    msp.add_lwpolyline(
        [(0, 0, 0), (12, 0, 0), (12, 8, 0), (0, 8, 0), (0, 5.5, -1.0), (0, 2.5, 0)],
        format="xyb",
        close=True,
        dxfattribs={"layer": "WALLS"},
    )
    # Partitions: living room on the left (6 x 8), bedroom and kitchen on the right.
    msp.add_line((6, 0), (6, 8), dxfattribs={"layer": "WALLS"})
    msp.add_line((6, 4), (12, 4), dxfattribs={"layer": "WALLS"})
    # A round column in the living room: an island.
    msp.add_circle((3, 4), 0.3, dxfattribs={"layer": "COLUMNS"})
    doc.saveas(path)


if __name__ == "__main__":
    build(sys.argv[1] if len(sys.argv) > 1 else "floorplan.dxf")
