#!/usr/bin/python3
"""Writes a floor plan drawing and the closed areas it holds, computed exactly.

One storey is drawn the ways a real plan draws rooms: a room of single lines, a room that is
one lightweight polyline with a bulged side, a room closed by an arc, a room that is a block
reference (base point away from the origin, rotated and scaled), and a hall with columns: a
circle, a square polyline and a circle inside a scaled block. --grid N repeats the storey on an
N x N grid, for timing large drawings.

The JSON beside the drawing lists every area the engine is to find, with island detection on
("islands_on") and off ("islands_off"): net area, perimeter of the outer outline, and the
outlines (sampled) so that a test can check that a reported inside point lies in the area.
--gap writes instead a 10 x 10 square of lines whose last corner is open by the given gap.
--tilt and --lift move the whole drawing off the XY plane: turned about the X axis by the angle,
then raised along Z; the outlines in the JSON are then the world x and y of the moved outlines.

Usage: make_rooms.py [--grid N] [--gap G] [--tilt DEG] [--lift Z] DRAWING.dxf AREAS.json
"""

import argparse
import json
import math

import ezdxf
from ezdxf.math import Matrix44

TILE_WIDTH = 34.0
TILE_HEIGHT = 22.0


class BulgedRing:
    """A closed outline of (x, y, bulge) vertices; the bulge belongs to the segment that starts
    at the vertex, positive for an arc turning left."""

    def __init__(self, vertices):
        self.vertices = vertices

    def segments(self):
        n = len(self.vertices)
        for i in range(n):
            x0, y0, b = self.vertices[i]
            x1, y1, _ = self.vertices[(i + 1) % n]
            yield x0, y0, x1, y1, b

    def signed_area(self):
        area = 0.0
        for x0, y0, x1, y1, b in self.segments():
            area += (x0 * y1 - x1 * y0) / 2.0
            if b != 0.0:
                theta = 4.0 * math.atan(b)
                chord = math.hypot(x1 - x0, y1 - y0)
                radius = chord / (2.0 * abs(math.sin(theta / 2.0)))
                area += radius * radius / 2.0 * (theta - math.sin(theta))
        return area

    def length(self):
        total = 0.0
        for x0, y0, x1, y1, b in self.segments():
            chord = math.hypot(x1 - x0, y1 - y0)
            if b == 0.0:
                total += chord
            else:
                theta = 4.0 * math.atan(b)
                total += abs(theta) * chord / (2.0 * abs(math.sin(theta / 2.0)))
        return total

    def samples(self, per_arc=64):
        points = []
        for x0, y0, x1, y1, b in self.segments():
            points.append((x0, y0))
            if b == 0.0:
                continue
            theta = 4.0 * math.atan(b)
            chord = math.hypot(x1 - x0, y1 - y0)
            radius = chord / (2.0 * abs(math.sin(theta / 2.0)))
            # The centre lies left of the chord for a left-turning arc smaller than a half circle.
            mx, my = (x0 + x1) / 2.0, (y0 + y1) / 2.0
            ux, uy = (x1 - x0) / chord, (y1 - y0) / chord
            offset = radius * math.cos(theta / 2.0) * (1.0 if theta > 0 else -1.0)
            cx, cy = mx - uy * offset, my + ux * offset
            start = math.atan2(y0 - cy, x0 - cx)
            for k in range(1, per_arc):
                a = start + theta * k / per_arc
                points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
        return points

    def transformed(self, insert, rotation_deg, scale, base):
        c, s = math.cos(math.radians(rotation_deg)), math.sin(math.radians(rotation_deg))
        out = []
        for x, y, b in self.vertices:
            lx, ly = (x - base[0]) * scale, (y - base[1]) * scale
            out.append((insert[0] + c * lx - s * ly, insert[1] + s * lx + c * ly, b))
        return BulgedRing(out)

    def moved(self, dx, dy):
        return BulgedRing([(x + dx, y + dy, b) for x, y, b in self.vertices])


def rectangle(x0, y0, x1, y1):
    return BulgedRing([(x0, y0, 0.0), (x1, y0, 0.0), (x1, y1, 0.0), (x0, y1, 0.0)])


def circle_ring(cx, cy, r):
    return BulgedRing([(cx + r, cy, 1.0), (cx - r, cy, 1.0)])


class Room:
    def __init__(self, name, outer, holes=()):
        self.name = name
        self.outer = outer
        self.holes = list(holes)

    def record(self, islands):
        area = self.outer.signed_area()
        if islands:
            area -= sum(h.signed_area() for h in self.holes)
        return {
            "name": self.name,
            "area": area,
            "perimeter": self.outer.length(),
            "outline": self.outer.samples(),
            "holes": [h.samples() for h in self.holes] if islands else [],
        }


# The arc that closes the third room: centre (4, 9), radius 5, through (8, 12) and (0, 12).
ARC_CENTRE = (4.0, 9.0)
ARC_RADIUS = 5.0
ARC_START_DEG = math.degrees(math.atan2(3.0, 4.0))
ARC_END_DEG = 180.0 - ARC_START_DEG
ARC_BULGE = math.tan(math.radians(ARC_END_DEG - ARC_START_DEG) / 4.0)

# The block of the fourth room, drawn around a base point away from the origin.
ROOM_BLOCK = "ROOM_4X2"
ROOM_BLOCK_BASE = (10.0, 10.0)
ROOM_BLOCK_RING = BulgedRing([(10.0, 10.0, 0.0), (14.0, 10.0, 0.0), (14.0, 12.0, 0.25), (10.0, 12.0, 0.0)])
ROOM_INSERT = (11.0, 8.0)
ROOM_ROTATION = 20.0
ROOM_SCALE = 1.5

# A column block: a circle of radius 0.5 around its base point.
COLUMN_BLOCK = "COLUMN"
COLUMN_BLOCK_BASE = (100.0, 100.0)
COLUMN_RADIUS = 0.5
COLUMN_INSERT = (27.0, 9.0)
COLUMN_SCALE = 2.0


def define_blocks(doc):
    room = doc.blocks.new(name=ROOM_BLOCK, base_point=ROOM_BLOCK_BASE)
    room.add_lwpolyline(ROOM_BLOCK_RING.vertices, format="xyb", close=True)
    column = doc.blocks.new(name=COLUMN_BLOCK, base_point=COLUMN_BLOCK_BASE)
    column.add_circle(COLUMN_BLOCK_BASE, COLUMN_RADIUS)


def draw_storey(msp, dx, dy):
    """Draws one storey moved by (dx, dy); its rooms."""
    rooms = []
    # A room of four lines.
    for (x0, y0), (x1, y1) in (((0, 0), (8, 0)), ((8, 0), (8, 6)), ((8, 6), (0, 6)), ((0, 6), (0, 0))):
        msp.add_line((x0 + dx, y0 + dy), (x1 + dx, y1 + dy))
    rooms.append(Room("lines", rectangle(0, 0, 8, 6)))
    # A polyline room beside it, sharing its wall, with a half circle bulging out on the right.
    bulged = BulgedRing([(8.0, 0.0, 0.0), (16.0, 0.0, 1.0), (16.0, 6.0, 0.0), (8.0, 6.0, 0.0)])
    msp.add_lwpolyline(bulged.moved(dx, dy).vertices, format="xyb", close=True)
    rooms.append(Room("bulged polyline", bulged))
    # A room above the first: two walls and an arc; its floor is the first room's ceiling.
    msp.add_line((0 + dx, 6 + dy), (0 + dx, 12 + dy))
    msp.add_line((8 + dx, 6 + dy), (8 + dx, 12 + dy))
    msp.add_arc((ARC_CENTRE[0] + dx, ARC_CENTRE[1] + dy), ARC_RADIUS, ARC_START_DEG, ARC_END_DEG)
    rooms.append(Room("arc", BulgedRing([(0.0, 6.0, 0.0), (8.0, 6.0, 0.0), (8.0, 12.0, ARC_BULGE), (0.0, 12.0, 0.0)])))
    # A room that is a rotated, scaled block reference.
    msp.add_blockref(ROOM_BLOCK, (ROOM_INSERT[0] + dx, ROOM_INSERT[1] + dy),
                     dxfattribs={"xscale": ROOM_SCALE, "yscale": ROOM_SCALE, "zscale": ROOM_SCALE,
                                 "rotation": ROOM_ROTATION})
    rooms.append(Room("block", ROOM_BLOCK_RING.transformed(ROOM_INSERT, ROOM_ROTATION, ROOM_SCALE, ROOM_BLOCK_BASE)))
    # A hall with three columns: a circle, a square polyline, a circle of a scaled block.
    hall = rectangle(20, 0, 32, 14)
    msp.add_lwpolyline(hall.moved(dx, dy).vertices, format="xyb", close=True)
    msp.add_circle((25 + dx, 6 + dy), 1.0)
    square = rectangle(22, 2, 23, 3)
    msp.add_lwpolyline(square.moved(dx, dy).vertices, format="xyb", close=True)
    msp.add_blockref(COLUMN_BLOCK, (COLUMN_INSERT[0] + dx, COLUMN_INSERT[1] + dy),
                     dxfattribs={"xscale": COLUMN_SCALE, "yscale": COLUMN_SCALE, "zscale": COLUMN_SCALE})
    columns = [circle_ring(25, 6, 1.0), square, circle_ring(COLUMN_INSERT[0], COLUMN_INSERT[1], COLUMN_RADIUS * COLUMN_SCALE)]
    rooms.append(Room("hall", hall, columns))
    column_rooms = [Room("column %d" % (i + 1), ring) for i, ring in enumerate(columns)]
    moved = lambda room: Room(room.name, room.outer.moved(dx, dy), [h.moved(dx, dy) for h in room.holes])
    return [moved(r) for r in rooms], [moved(r) for r in column_rooms]


def floor_plan(grid):
    doc = ezdxf.new("R2010")
    define_blocks(doc)
    msp = doc.modelspace()
    rooms, columns = [], []
    for i in range(grid):
        for j in range(grid):
            r, c = draw_storey(msp, i * TILE_WIDTH, j * TILE_HEIGHT)
            rooms += r
            columns += c
    expected = {
        "size": math.hypot(grid * TILE_WIDTH, grid * TILE_HEIGHT),
        "islands_on": [room.record(True) for room in rooms + columns],
        "islands_off": [room.record(False) for room in rooms],
    }
    return doc, expected


def gap_square(gap):
    """A 10 x 10 square of lines whose last wall stops short of the first corner by `gap`."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    msp.add_line((10, 0), (10, 10))
    msp.add_line((10, 10), (0, 10))
    msp.add_line((0, 10), (0, gap))
    square = Room("square", rectangle(0, 0, 10, 10))
    return doc, {"size": math.hypot(10, 10), "closed": [square.record(True)], "gap": gap}


def move_off_plane(doc, expected, tilt_deg, lift):
    """Turns every entity of model space about the X axis and raises it; the expected outlines
    follow, as world x and y. Areas and lengths stay as they are."""
    m = Matrix44.x_rotate(math.radians(tilt_deg)) @ Matrix44.translate(0.0, 0.0, lift)
    for entity in doc.modelspace():
        entity.transform(m)
    for key, records in expected.items():
        if not isinstance(records, list):
            continue
        for record in records:
            for name in ("outline",):
                record[name] = [tuple(m.transform((x, y, 0.0)))[:2] for x, y in record[name]]
            record["holes"] = [[tuple(m.transform((x, y, 0.0)))[:2] for x, y in hole] for hole in record["holes"]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--grid", type=int, default=1, help="storeys per side of the grid")
    parser.add_argument("--gap", type=float, help="write the open square with this gap instead")
    parser.add_argument("--tilt", type=float, default=0.0, help="degrees about the X axis")
    parser.add_argument("--lift", type=float, default=0.0, help="drawing units along Z")
    parser.add_argument("drawing")
    parser.add_argument("areas")
    args = parser.parse_args()
    if args.gap is not None:
        doc, expected = gap_square(args.gap)
    else:
        doc, expected = floor_plan(max(1, args.grid))
    if args.tilt != 0.0 or args.lift != 0.0:
        move_off_plane(doc, expected, args.tilt, args.lift)
    doc.saveas(args.drawing)
    with open(args.areas, "w") as out:
        json.dump(expected, out)


if __name__ == "__main__":
    main()
