#!/usr/bin/python3
"""Writes one messy drawing of the kind real users have, and what the tools are to make of it.

Each case is a function that fills a new drawing and returns its expectation:
  areas       the net areas the run is to find (any order), or None when only a clean end counts
  contains    areas that must be among those found, whatever else is found
  rtol        relative tolerance of an area, against the largest expected area
  options     extra planivo-areas options
  exit        planivo-areas' exit status (1 for a drawing that cannot be read)
  message     a text the run must print on standard error
  host_message  a text the command must show in planivo-host
Damaged drawings are written as text; their expectation says the reader refuses them.

Usage: make_messy.py CASE DRAWING.dxf EXPECT.json
       make_messy.py --list
"""

import json
import math
import sys

import ezdxf
from ezdxf.math import closed_uniform_bspline

NOT_FOUND = "Closed area was not found!"


def expect(areas=None, contains=(), rtol=1e-7, options=(), exit=0, message=None, host_message=None):
    return {"areas": areas, "contains": list(contains), "rtol": rtol, "options": list(options),
            "exit": exit, "message": message, "host_message": host_message}


def bulged_area(vertices):
    """Signed area of a closed outline of (x, y, bulge) vertices."""
    area = 0.0
    n = len(vertices)
    for i in range(n):
        x0, y0, b = vertices[i]
        x1, y1, _ = vertices[(i + 1) % n]
        area += (x0 * y1 - x1 * y0) / 2.0
        if b:
            theta = 4.0 * math.atan(b)
            chord = math.hypot(x1 - x0, y1 - y0)
            radius = chord / (2.0 * abs(math.sin(theta / 2.0)))
            area += radius * radius / 2.0 * (theta - math.sin(theta))
    return area


def flattened_area(entity, distance=1e-4):
    """Area of a closed curve from a fine flattening, for curves without a closed form."""
    points = list(entity.flattening(distance))
    return abs(sum(points[i - 1].x * points[i].y - points[i].x * points[i - 1].y
                   for i in range(len(points))) / 2.0)


def lines_of_rectangle(msp, x0, y0, x1, y1, overshoot=0.0, gap=0.0, **attribs):
    """A rectangle of four separate lines, each running past its corners by `overshoot`, the
    last one stopping `gap` short of its end."""
    o = overshoot
    msp.add_line((x0 - o, y0), (x1 + o, y0), dxfattribs=attribs)
    msp.add_line((x1, y0 - o), (x1, y1 + o), dxfattribs=attribs)
    msp.add_line((x1 + o, y1), (x0 - o, y1), dxfattribs=attribs)
    msp.add_line((x0, y1 + o), (x0, y0 - o + gap), dxfattribs=attribs)


# --- walls ------------------------------------------------------------------------------------

def case_double_walls(doc, msp):
    """Two rooms side by side, walls 0.2 thick as double lines running 0.1 past the corners.
    The rooms' overshoots meet in the middle of the wall between them and close it off; the
    outer wall is an area with the rooms and that wall as islands."""
    t, o = 0.2, 0.1
    lines_of_rectangle(msp, 0, 0, 20.2, 8.2, overshoot=o)
    lines_of_rectangle(msp, t, t, 10.0, 8.0, overshoot=o)
    lines_of_rectangle(msp, 10.2, t, 20.0, 8.0, overshoot=o)
    inner = [9.8 * 7.8, 9.8 * 7.8, 0.2 * 7.8]
    return expect(areas=inner + [20.2 * 8.2 - sum(inner)])


def case_wall_gaps(doc, msp):
    """A room whose walls stop 0.05 short of their corners; a tolerance of 0.2 closes them."""
    for (x0, y0, x1, y1) in [(0, 0, 9.95, 0), (10, 0.05, 10, 7.95), (10, 8, 0.05, 8), (0, 7.95, 0, 0.05)]:
        msp.add_line((x0, y0), (x1, y1))
    return expect(areas=[80.0], rtol=2e-3, options=["--tolerance", "0.2"])


def case_open_walls(doc, msp):
    """Walls of a room that stop a metre short of a corner, far beyond any tolerance: both tools
    say that no closed area was found."""
    for a, b in [((0, 0), (10, 0)), ((10, 0), (10, 8)), ((10, 8), (0, 8)), ((0, 8), (0, 1))]:
        msp.add_line(a, b)
    return expect(areas=[], message=NOT_FOUND, host_message=NOT_FOUND)


def case_duplicate_layers(doc, msp):
    """The same walls on three layers, once as lines, once as a polyline, once as lines drawn
    backwards: one room."""
    for name in ("A-WALL", "A-WALL-OLD", "0-COPY"):
        doc.layers.add(name)
    lines_of_rectangle(msp, 0, 0, 6, 4, layer="A-WALL")
    msp.add_lwpolyline([(0, 0), (6, 0), (6, 4), (0, 4)], close=True, dxfattribs={"layer": "A-WALL-OLD"})
    for a, b in [((0, 0), (0, 4)), ((0, 4), (6, 4)), ((6, 4), (6, 0)), ((6, 0), (0, 0))]:
        msp.add_line(a, b, dxfattribs={"layer": "0-COPY"})
    return expect(areas=[24.0])


def case_overlapping_collinear(doc, msp):
    """Walls drawn as pieces that overlap along their length, as after copy and stretch."""
    for a, b in [((0, 0), (6, 0)), ((4, 0), (10, 0)), ((2, 0), (8, 0)), ((10, 0), (10, 5)),
                 ((10, 5), (3, 5)), ((7, 5), (0, 5)), ((0, 5), (0, 0))]:
        msp.add_line(a, b)
    return expect(areas=[50.0])


# --- polylines --------------------------------------------------------------------------------

def case_zero_segments(doc, msp):
    """Closed polylines with repeated vertices, a zero-length closing segment, and a polyline
    of one point repeated."""
    msp.add_lwpolyline([(0, 0), (0, 0), (5, 0), (5, 0), (5, 0), (5, 3), (0, 3), (0, 0)], close=True)
    msp.add_lwpolyline([(10, 0), (14, 0), (14, 4), (14, 4), (10, 4), (10, 0)], close=False)
    msp.add_lwpolyline([(20, 0), (20, 0), (20, 0)], close=True)
    msp.add_line((30, 0), (30, 0))
    return expect(areas=[15.0, 16.0])


def case_bulges(doc, msp):
    """Bulges near 0 (a side that is all but straight) and large (an arc that is all but a full
    circle), and a bulge of exactly 1 (a half circle)."""
    shapes = [
        [(0, 0, 1e-12), (10, 0, 0), (10, 5, 0), (0, 5, 0)],
        [(100, 0, 0), (101, 0, 50), (101, 1, 0), (100, 1, 0)],
        [(40, 0, 0), (44, 0, 1), (44, 4, 0), (40, 4, 0)],
    ]
    for shape in shapes:
        msp.add_lwpolyline(shape, format="xyb", close=True)
    return expect(areas=[abs(bulged_area(s)) for s in shapes], rtol=1e-6)


def case_polyline_3d(doc, msp):
    """A 3D polyline in the XY plane and a 2D polyline (old style) with widths."""
    msp.add_polyline3d([(0, 0, 0), (8, 0, 0), (8, 2, 0), (0, 2, 0)], close=True)
    p = msp.add_polyline2d([(10, 0), (13, 0), (13, 3), (10, 3)], close=True)
    p.dxf.default_start_width = 0.2
    p.dxf.default_end_width = 0.2
    return expect(areas=[16.0, 9.0])


def case_extrusion_minus_z(doc, msp):
    """A circle, an arc with its chord, an elliptical arc with its axis and polylines (one bulged
    and raised) whose extrusion points down: their object coordinates are mirrored in x."""
    msp.add_circle((5, 5), 2, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_lwpolyline([(20, 0), (24, 0), (24, 3), (20, 3)], close=True, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_arc((-40, 0), 3, 0, 180, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_line((37, 0), (43, 0))
    bulged = [(40, 10, 0), (44, 10, -0.5), (44, 14, 0), (40, 14, 0)]
    msp.add_lwpolyline(bulged, format="xyb", close=True, dxfattribs={"extrusion": (0, 0, -1), "elevation": 3})
    msp.add_ellipse((10, 20, 0), major_axis=(3, 0, 0), ratio=0.5, start_param=0, end_param=math.pi,
                    dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_line((7, 20), (13, 20))
    return expect(areas=[math.pi * 4, 12.0, math.pi * 9 / 2, abs(bulged_area(bulged)), math.pi * 3 * 1.5 / 2],
                  rtol=1e-6)


# --- arcs, splines, ellipses ------------------------------------------------------------------

def case_arc_radii(doc, msp):
    """A room whose ceiling is an arc of huge radius (flatter than the tolerance), beside a
    circle of radius 1e-3 (smaller than the tolerance, so left out)."""
    msp.add_circle((0, 0), 1e-3)
    r = 1e6
    half = math.degrees(math.asin(5.0 / r))
    msp.add_arc((105, -r * math.cos(math.radians(half)) + 10), r, 90 - half, 90 + half)
    msp.add_line((100, 10), (100, 0))
    msp.add_line((100, 0), (110, 0))
    msp.add_line((110, 0), (110, 10))
    sagitta_area = r * r / 2.0 * (math.radians(2 * half) - math.sin(math.radians(2 * half)))
    return expect(areas=[100.0 + sagitta_area], rtol=1e-6)


def case_site_circle(doc, msp):
    """A room of 10 x 10 inside a site boundary, a circle of radius 1e4. The automatic tolerance
    follows the longest curve and swallows the room, so the user gives a tolerance."""
    lines_of_rectangle(msp, 100, 0, 110, 10)
    msp.add_circle((0, 0), 1e4)
    return expect(areas=[100.0, math.pi * 1e8 - 100.0], rtol=1e-9, options=["--tolerance", "0.01"])


def case_splines(doc, msp):
    """Splines of every kind: a closed one through fit points, a closed one of control points,
    a periodic one, and a figure eight that crosses itself."""
    found = []
    s = msp.add_spline(fit_points=[(0, 0), (4, -1), (6, 2), (3, 5), (-1, 3), (0, 0)])
    s.closed = False
    for points, weights in [([(10, 0), (16, 0), (16, 6), (10, 6)], None),
                            ([(20, 0), (26, 0), (26, 6), (20, 6), (23, 3)], [1, 2, 1, 2, 0.5])]:
        curve = closed_uniform_bspline(points, order=4, weights=weights)
        s = msp.add_spline()
        s.apply_construction_tool(curve)
        s.closed = True
        found.append(flattened_area(curve))
    points = [(40 + 4 * math.sin(2 * a), 4 * math.sin(a)) for a in
              (2 * math.pi * i / 16 for i in range(17))]
    msp.add_spline(fit_points=points)
    return expect(contains=found, rtol=1e-3)


def case_ellipses(doc, msp):
    """A full ellipse, a turned one, and half an ellipse closed by its axis."""
    msp.add_ellipse((0, 0), major_axis=(5, 0), ratio=0.4)
    msp.add_ellipse((20, 0), major_axis=(3, 3), ratio=0.5)
    msp.add_ellipse((40, 0), major_axis=(4, 0), ratio=0.5, start_param=0, end_param=math.pi)
    msp.add_line((36, 0), (44, 0))
    a = math.hypot(3, 3)
    return expect(areas=[math.pi * 5 * 2, math.pi * a * a * 0.5, math.pi * 4 * 2 / 2], rtol=1e-6)


# --- blocks -----------------------------------------------------------------------------------

def case_nested_mirrored_blocks(doc, msp):
    """A room three blocks deep, each level mirrored or scaled: its area scales by the product
    of the squared scales."""
    a = doc.blocks.new("ROOM_A")
    a.add_lwpolyline([(1, 1), (3, 1), (3, 4), (1, 4)], close=True)
    b = doc.blocks.new("ROOM_B")
    b.add_blockref("ROOM_A", (2, 0), dxfattribs={"xscale": -1, "yscale": 1, "rotation": 30})
    c = doc.blocks.new("ROOM_C")
    c.add_blockref("ROOM_B", (0, 5), dxfattribs={"xscale": 2, "yscale": -2})
    msp.add_blockref("ROOM_C", (100, 100), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 90})
    msp.add_blockref("ROOM_C", (0, 0), dxfattribs={"xscale": -1, "yscale": -1})
    return expect(areas=[6.0 * 4 * 2.25, 6.0 * 4])


def case_minsert(doc, msp):
    """A block inserted as 2 rows of 3 columns: every instance is an area."""
    cell = doc.blocks.new("CELL")
    cell.add_lwpolyline([(0, 0), (2, 0), (2, 1), (0, 1)], close=True)
    ref = msp.add_blockref("CELL", (0, 0))
    ref.grid(size=(2, 3), spacing=(5, 5))
    return expect(areas=[2.0] * 6)


def case_minsert_rotated(doc, msp):
    """A unit square inserted 2 x 2, rotated and scaled: the rows and columns run along the
    rotated axes, unscaled, so the four squares stay apart."""
    cell = doc.blocks.new("UNIT", base_point=(0.5, 0.5))
    cell.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    ref = msp.add_blockref("UNIT", (10, 10), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    ref.grid(size=(2, 2), spacing=(3, 3))
    return expect(areas=[4.0] * 4)


def case_self_insert_twice(doc, msp):
    """A block that holds a square and two inserts of itself: expanding it doubles the work
    with every level. The repeated inserts are cut at once and said."""
    a = doc.blocks.new("SELF")
    a.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    a.add_blockref("SELF", (2, 0))
    a.add_blockref("SELF", (0, 2))
    msp.add_blockref("SELF", (0, 0))
    return expect(areas=[1.0], message="inserts itself", host_message="inserts itself")


def case_mutual_pair(doc, msp):
    """Two blocks that insert each other, one of them twice."""
    a = doc.blocks.new("PAIR_A")
    b = doc.blocks.new("PAIR_B")
    a.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    a.add_blockref("PAIR_B", (2, 0))
    a.add_blockref("PAIR_B", (0, 2))
    b.add_lwpolyline([(0, 0), (2, 0), (2, 2), (0, 2)], close=True)
    b.add_blockref("PAIR_A", (5, 5))
    msp.add_blockref("PAIR_A", (0, 0))
    return expect(areas=[1.0, 4.0, 4.0], message="inserts itself")


def case_fan_out(doc, msp):
    """Twenty-four levels, each inserting the next twice: 16 million squares. The run stops
    with the budget message before it clones anything."""
    level = doc.blocks.new("FAN_0")
    level.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    for k in range(1, 25):
        level = doc.blocks.new("FAN_%d" % k)
        level.add_blockref("FAN_%d" % (k - 1), (0, 0))
        level.add_blockref("FAN_%d" % (k - 1), (2 ** (k % 12), 0))
    msp.add_blockref("FAN_24", (0, 0))
    lines_of_rectangle(msp, -10, -10, -6, -6)
    return expect(areas=None, message="a run can take", host_message="a run can take")


def case_many_nested_references(doc, msp):
    """One block holding 4,000 references of a unit square, inserted once."""
    cell = doc.blocks.new("TILE")
    cell.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    floor = doc.blocks.new("FLOOR")
    for k in range(4000):
        floor.add_blockref("TILE", ((k % 80) * 2, (k // 80) * 2))
    msp.add_blockref("FLOOR", (0, 0))
    return expect(areas=[1.0] * 4000)


def case_device_xref(doc, msp):
    """An external reference whose path is a device that never ends: it is not read, and the
    run says why."""
    doc.add_xref_def("/dev/zero", "ENDLESS")
    msp.add_blockref("ENDLESS", (0, 0))
    lines_of_rectangle(msp, 0, 0, 4, 4)
    return expect(areas=[16.0], message="not a regular file")


def case_plan_r12(doc, msp):
    """A plan written as R12 (no handles needed, no subclass markers, POLYLINE and VERTEX):
    the same areas as the plan written as R2000."""
    return plan_of_versions(doc, msp)


def case_plan_r2000(doc, msp):
    """The R2000 twin of plan-r12."""
    return plan_of_versions(doc, msp)


def plan_of_versions(doc, msp):
    lines_of_rectangle(msp, 0, 0, 4, 3)
    msp.add_polyline2d([(5, 0, 0, 0, 1), (7, 0), (7, 3), (5, 3)], format="xyseb", close=True)
    msp.add_circle((10, 1.5), 1.5)
    msp.add_arc((14, 0), 1, 0, 180)
    msp.add_line((13, 0), (15, 0))
    room = doc.blocks.new("ROOM", base_point=(1, 1))
    room.add_line((1, 1), (3, 1))
    room.add_line((3, 1), (3, 2))
    room.add_line((3, 2), (1, 2))
    room.add_line((1, 2), (1, 1))
    msp.add_blockref("ROOM", (20, 0), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
    bulged = bulged_area([(5, 0, 1), (7, 0, 0), (7, 3, 0), (5, 3, 0)])
    return expect(areas=[12.0, abs(bulged), math.pi * 2.25, math.pi / 2, 8.0], rtol=1e-6)


def case_ellipse_fine_tolerance(doc, msp):
    """One 10 x 5 ellipse at a tolerance far below its size: the samples of one curve are
    bounded, so the run stays small and the area right."""
    msp.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5)
    return expect(areas=[math.pi * 50], rtol=1e-6, options=("--tolerance", "1e-7"))


def case_missing_xref(doc, msp):
    """An external reference whose file is not on disk, beside a room drawn in place."""
    doc.add_xref_def("missing-on-disk.dwg", "GONE")
    msp.add_blockref("GONE", (0, 0))
    lines_of_rectangle(msp, 0, 0, 4, 4)
    return expect(areas=[16.0])


def case_block_cycle(doc, msp):
    """A block that, through another, inserts itself, beside a room drawn in place. Measuring
    such a block's extents for the selection recursed without end and overflowed the stack;
    taking it apart stops at the collection's nesting limit."""
    a = doc.blocks.new("LOOP_A")
    b = doc.blocks.new("LOOP_B")
    a.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    a.add_blockref("LOOP_B", (2, 0))
    b.add_blockref("LOOP_A", (2, 0))
    msp.add_blockref("LOOP_A", (0, 0))
    lines_of_rectangle(msp, -10, -10, -6, -6)
    return expect(areas=None)


def case_missing_block(doc, msp):
    """A block reference to a block that the drawing does not hold (the reference is renamed
    in the written file, see EDITS)."""
    ghost = doc.blocks.new("GHOST")
    ghost.add_circle((0, 0), 1)
    msp.add_blockref("GHOST", (0, 0))
    lines_of_rectangle(msp, 10, 0, 14, 4)
    return expect(areas=None)


# --- other objects ----------------------------------------------------------------------------

def case_annotations(doc, msp):
    """A room with its hatch, text, multiline text, dimension and points: hatches, texts and
    points give no curves, the dimension's lines close nothing, so the room is all there is."""
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True)
    h = msp.add_hatch(color=2)
    h.paths.add_polyline_path([(2, 2), (8, 2), (8, 8), (2, 8)], is_closed=True)
    msp.add_text("ROOM 1", dxfattribs={"height": 0.5, "insert": (3, 5)})
    msp.add_mtext("Area\\Pto be found", dxfattribs={"char_height": 0.3, "insert": (3, 4)})
    msp.add_linear_dim(base=(0, -2), p1=(0, 0), p2=(10, 0)).render()
    msp.add_point((5, 5))
    msp.add_point((5, 5))
    return expect(areas=[100.0])


def case_degenerate_curves(doc, msp):
    """Curves with no extent: a circle and an arc of radius 0, an arc of no sweep, a line of no
    length, an ellipse flat as a line, a spline whose control points coincide, a polyline with
    a huge bulge on a zero-length segment; beside them one good room."""
    msp.add_circle((0, 0), 0)
    msp.add_arc((1, 1), 0, 0, 90)
    msp.add_arc((2, 2), 1, 30, 30)
    msp.add_line((3, 3), (3, 3))
    msp.add_ellipse((5, 5), major_axis=(2, 0), ratio=1e-12)
    msp.add_open_spline([(7, 7), (7, 7), (7, 7), (7, 7)])
    msp.add_lwpolyline([(9, 9, 1e300), (9, 9, 0), (10, 9, 1e12)], format="xyb", close=True)
    lines_of_rectangle(msp, 20, 0, 24, 3)
    # The huge bulge makes a circle of radius 2.5e11, whose length would set the automatic
    # tolerance far above the room's size.
    return expect(contains=[12.0], options=["--tolerance", "0.01"])


def case_coincident_spline(doc, msp):
    """The smallest drawing that hung the run: a spline whose control points all coincide has a
    speed of rounding noise, which its length integration chased without end."""
    msp.add_open_spline([(7, 7), (7, 7), (7, 7), (7, 7)])
    lines_of_rectangle(msp, 20, 0, 24, 3)
    return expect(areas=[12.0])


def case_crossings(doc, msp):
    """A bow-tie polyline, two circles that overlap, a circle that touches a square from
    inside, and a line laid on a room's wall."""
    msp.add_lwpolyline([(0, 0), (4, 4), (4, 0), (0, 4)], close=True)
    msp.add_circle((10, 0), 2)
    msp.add_circle((12, 0), 2)
    msp.add_lwpolyline([(20, -2), (24, -2), (24, 2), (20, 2)], close=True)
    msp.add_circle((22, 0), 2)
    corner = (16 - math.pi * 4) / 4
    return expect(contains=[4.0, 4.0, corner, corner, corner, corner], rtol=1e-6)


def case_only_annotations(doc, msp):
    """Texts and points only: nothing to measure, and the run says so."""
    msp.add_text("NOTHING", dxfattribs={"height": 1})
    msp.add_point((0, 0))
    return expect(areas=[], message=NOT_FOUND)


def case_hidden_layers(doc, msp):
    """A room on a frozen layer and a room on a layer that is off: frozen objects are left out
    of the selection; what is left is measured or told clearly."""
    doc.layers.add("FROZEN").freeze()
    doc.layers.add("OFF").off()
    lines_of_rectangle(msp, 0, 0, 4, 4, layer="FROZEN")
    lines_of_rectangle(msp, 10, 0, 13, 3, layer="OFF")
    return expect(areas=None)


def case_all_frozen(doc, msp):
    """Everything on a frozen layer: the run ends clearly with nothing."""
    doc.layers.add("FROZEN").freeze()
    lines_of_rectangle(msp, 0, 0, 4, 4, layer="FROZEN")
    return expect(areas=[])


def case_empty(doc, msp):
    return expect(areas=[], message="no objects in model space")


# --- scale ------------------------------------------------------------------------------------

def case_far_coordinates(doc, msp):
    """Rooms near 1e7 from the origin, as in a survey grid."""
    x, y = 1.2e7, 9.8e6
    lines_of_rectangle(msp, x, y, x + 6, y + 4)
    msp.add_circle((x + 20, y + 2), 1.5)
    return expect(areas=[24.0, math.pi * 2.25], rtol=1e-6)


def case_metres_fine(doc, msp):
    """A plan in metres with features of 1e-4: a room of 5 x 4 with a 0.1 mm notch in a wall
    and a column 2e-4 across."""
    doc.units = 6
    doc.header["$INSUNITS"] = 6
    e = 1e-4
    msp.add_lwpolyline([(0, 0), (2, 0), (2, e), (2 + e, e), (2 + e, 0), (5, 0), (5, 4), (0, 4)], close=True)
    msp.add_circle((2.5, 2), e)
    return expect(contains=[], areas=None, rtol=1e-6)


# --- damaged files ----------------------------------------------------------------------------

def square_text():
    doc = ezdxf.new("R2010")
    lines_of_rectangle(doc.modelspace(), 0, 0, 4, 4)
    import io
    stream = io.StringIO()
    doc.write(stream)
    return stream.getvalue()


def damaged_truncated():
    text = square_text()
    return text[:len(text) * 2 // 3]


def damaged_bad_group_code():
    return square_text().replace("\n 10\n", "\nXX\n", 1)


def damaged_nan():
    text = square_text()
    at = text.index("AcDbLine\n 10\n") + len("AcDbLine\n 10\n")
    end = text.index("\n", at)
    return text[:at] + "nan" + text[end:]


def damaged_infinite():
    text = square_text()
    at = text.index("\n 11\n", text.index("AcDbLine\n")) + len("\n 11\n")
    end = text.index("\n", at)
    return text[:at] + "1e999" + text[end:]


def damaged_binary_garbage():
    return "AutoCAD Binary DXF\r\n\x1a\x00" + "\x00\xff" * 50


CASES = {
    "double-walls": case_double_walls,
    "wall-gaps": case_wall_gaps,
    "open-walls": case_open_walls,
    "duplicate-layers": case_duplicate_layers,
    "overlapping-collinear": case_overlapping_collinear,
    "zero-segments": case_zero_segments,
    "bulges": case_bulges,
    "polyline-3d": case_polyline_3d,
    "extrusion-minus-z": case_extrusion_minus_z,
    "arc-radii": case_arc_radii,
    "site-circle": case_site_circle,
    "degenerate-curves": case_degenerate_curves,
    "coincident-spline": case_coincident_spline,
    "crossings": case_crossings,
    "splines": case_splines,
    "ellipses": case_ellipses,
    "nested-mirrored-blocks": case_nested_mirrored_blocks,
    "minsert": case_minsert,
    "minsert-rotated": case_minsert_rotated,
    "self-insert-twice": case_self_insert_twice,
    "mutual-pair": case_mutual_pair,
    "fan-out": case_fan_out,
    "many-nested-references": case_many_nested_references,
    "device-xref": case_device_xref,
    "plan-r12": case_plan_r12,
    "plan-r2000": case_plan_r2000,
    "plan-r10": case_plan_r12,
    "plan-r14": case_plan_r2000,
    "ellipse-fine-tolerance": case_ellipse_fine_tolerance,
    "missing-xref": case_missing_xref,
    "block-cycle": case_block_cycle,
    "missing-block": case_missing_block,
    "annotations": case_annotations,
    "only-annotations": case_only_annotations,
    "hidden-layers": case_hidden_layers,
    "all-frozen": case_all_frozen,
    "empty": case_empty,
    "far-coordinates": case_far_coordinates,
    "metres-fine": case_metres_fine,
}

def rename_first_insert(text):
    entities = text.index("ENTITIES")
    at = text.index("\n  2\nGHOST\n", entities)
    return text[:at] + "\n  2\nNO_SUCH_BLOCK\n" + text[at + len("\n  2\nGHOST\n"):]


def version_code(code):
    def edit(text):
        at = text.index("$ACADVER\n  1\n") + len("$ACADVER\n  1\n")
        return text[:at] + code + text[text.index("\n", at):]
    return edit


# Edits of the written text that ezdxf would not write itself.
EDITS = {
    "missing-block": rename_first_insert,
    # R10 drawings are written as R12 ones; R14 drawings carry the markers and handles of 2000.
    "plan-r10": version_code("AC1006"),
    "plan-r14": version_code("AC1014"),
}

# The version ezdxf writes a case in, when not R2010.
VERSIONS = {
    "plan-r12": "R12",
    "plan-r10": "R12",
    "plan-r2000": "R2000",
    "plan-r14": "R2000",
}

# A damaged drawing that the reader refuses, or reads with the damaged object left out.
DAMAGED = {
    "truncated": damaged_truncated,
    "bad-group-code": damaged_bad_group_code,
    "nan-coordinate": damaged_nan,
    "infinite-coordinate": damaged_infinite,
    "binary-garbage": damaged_binary_garbage,
}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(list(CASES) + list(DAMAGED)))
        return
    if len(sys.argv) != 4 or (sys.argv[1] not in CASES and sys.argv[1] not in DAMAGED):
        sys.exit(__doc__)
    case, drawing, expectation = sys.argv[1:]
    if case in DAMAGED:
        with open(drawing, "w", newline="", encoding="latin-1") as f:
            f.write(DAMAGED[case]())
        wanted = expect(areas=None)
        wanted["damaged"] = True
    else:
        doc = ezdxf.new(VERSIONS.get(case, "R2010"))
        wanted = CASES[case](doc, doc.modelspace())
        doc.saveas(drawing)
        if case in EDITS:
            with open(drawing, encoding="utf-8") as f:
                text = f.read()
            with open(drawing, "w", encoding="utf-8", newline="") as f:
                f.write(EDITS[case](text))
    with open(expectation, "w") as f:
        json.dump(wanted, f, indent=1)


if __name__ == "__main__":
    main()
