#!/usr/bin/python3
"""Writes a large messy floor plan, seeded, as real plans are drawn: every room on its own
(so the walls between rooms are drawn twice), some walls drawn a third time, every wall end
overshooting or stopping short of its corner by a little, and round columns in some rooms.

The default is the 160 x 130 plan of about 100,000 lines on which the engine is compared with
GEOS (compare_geos.py). Units are millimetres: rooms of 4 x 3 m, columns of radius 300.

Usage: messy_plan.py [--columns 160] [--rows 130] [--seed 17] DRAWING.dxf
"""

import argparse
import random

ROOM_WIDTH = 4000.0
ROOM_HEIGHT = 3000.0
# Wall ends miss their corner by up to this much: well inside the gap tolerance that walls of
# this length give (about 2 mm), so that every room can be closed.
WALL_SLACK = 0.8
WALL_REDRAWN = 0.2  # share of walls drawn once more by the same room
COLUMN_SHARE = 0.2  # share of rooms with a column
COLUMN_RADIUS = 300.0


def plan(columns, rows, seed):
    """The lines ((x0, y0), (x1, y1)) and the circles ((cx, cy), r) of the plan."""
    rng = random.Random(seed)
    lines, circles = [], []

    def slack():
        return rng.uniform(-WALL_SLACK, WALL_SLACK)

    def wall(x0, y0, x1, y1):
        # Moved along the wall only: a wall that stops short or runs past its corners.
        if y0 == y1:
            lines.append(((x0 - slack(), y0), (x1 + slack(), y1)))
        else:
            lines.append(((x0, y0 - slack()), (x1, y1 + slack())))

    for j in range(rows):
        for i in range(columns):
            x0, y0 = i * ROOM_WIDTH, j * ROOM_HEIGHT
            x1, y1 = x0 + ROOM_WIDTH, y0 + ROOM_HEIGHT
            for side in ((x0, y0, x1, y0), (x1, y0, x1, y1), (x0, y1, x1, y1), (x0, y0, x0, y1)):
                wall(*side)
                if rng.random() < WALL_REDRAWN:
                    wall(*side)
            if rng.random() < COLUMN_SHARE:
                cx = rng.uniform(x0 + 2 * COLUMN_RADIUS, x1 - 2 * COLUMN_RADIUS)
                cy = rng.uniform(y0 + 2 * COLUMN_RADIUS, y1 - 2 * COLUMN_RADIUS)
                circles.append(((cx, cy), COLUMN_RADIUS))
    return lines, circles


def write_drawing(path, lines, circles):
    import ezdxf

    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    for start, end in lines:
        msp.add_line(start, end)
    for centre, radius in circles:
        msp.add_circle(centre, radius)
    doc.saveas(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--columns", type=int, default=160, help="rooms along x")
    parser.add_argument("--rows", type=int, default=130, help="rooms along y")
    parser.add_argument("--seed", type=int, default=17)
    parser.add_argument("drawing")
    args = parser.parse_args()
    lines, circles = plan(args.columns, args.rows, args.seed)
    write_drawing(args.drawing, lines, circles)
    print("%d lines, %d circles, %d rooms" % (len(lines), len(circles), args.columns * args.rows))


if __name__ == "__main__":
    main()
