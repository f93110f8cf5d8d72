"""The endless run's rooms: assets/levels/blocks/blockN.tmj and closingN.tmj.

    tools/make_blocks.py

Each room is drawn below as characters, four to a grid unit of 6.24 world units ('#' rock,
'.' air), row 0 at the top. A room has exactly two doors on its border, each six characters
wide and centred on a grid point: the entrance on side `side1` and the exit on side `side2`
(0 left, 1 bottom, 2 right, 3 top). The script checks this, traces the rock into wall
polygons, and writes the room with its entrance at the world origin, the exit's offset in grid
units (`end_x`, `end_y`) and the room's rectangle ("BackgroundMask") as map properties and
markers. Rooms can be run either way, so every door must be reachable from the other under
ordinary gravity: prove a new or changed room both ways with `vantrel-tool level check
assets/levels/blocks/blockN.tmj [--backward]` and store the runs in
assets/levels/solutions/blocks/ (tests/app/level_solutions_test.cpp replays them).

The four closing rooms, one per side, seal the door the player came through; closing room 0
(a room on the left of its door) is also where every run starts ("Start").
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmj import Level, PPU  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "levels", "blocks")
GRID = 6.24
CELL = GRID / 4  # world units a character covers
DOOR = 6         # characters

LEFT, BOTTOM, RIGHT, TOP = 0, 1, 2, 3

# (name, entrance side, exit side, rows)
BLOCKS = [
    ("Hall of Pillars", LEFT, RIGHT, [
        "################",
        "#..............#",
        "#..............#",
        "#...##....##...#",
        "#...##....##...#",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "################",
    ]),
    ("Rising Step", LEFT, RIGHT, [
        "############",
        "#...........",
        "#...........",
        "#...........",
        "#...........",
        "............",
        "............",
        ".......#####",
        "...........#",
        "...........#",
        "...........#",
        "############",
    ]),
    ("The Chimney", BOTTOM, TOP,    [
        "#......#####",
        "#.......####",
        "#........###",
        "##........##",
        "###........#",
        "###........#",
        "###........#",
        "##........##",
        "#........###",
        "#.......####",
        "#..........#",
        "#####......#",
    ]),
    ("Drop Shaft", TOP, BOTTOM, [
        "#......#####",
        "#..........#",
        "#..........#",
        "#..........#",
        "#######....#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#....#######",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#####......#",
    ]),
    ("Low Tunnel", LEFT, RIGHT, [
        "############",
        "############",
        "############",
        "##.......###",
        "#..........#",
        "............",
        "............",
        "............",
        "............",
        "............",
        "...###......",
        "############",
    ]),
    ("Elbow Up", LEFT, TOP, [
        "#####......#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "...........#",
        "...........#",
        "...........#",
        "...........#",
        "...........#",
        "........####",
        "############",
    ]),
    ("Elbow Down", LEFT, BOTTOM, [
        "############",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "...........#",
        "...........#",
        "....####...#",
        "...........#",
        "...........#",
        "...........#",
        "#####......#",
    ]),
    ("Pit Jump", LEFT, RIGHT, [
        "################",
        "#..............#",
        "#..............#",
        "#..............#",
        "#..............#",
        "................",
        "................",
        "................",
        "................",
        "................",
        "......####......",
        "#####......#####",
        "#####......#####",
        "#..............#",
        "#..............#",
        "################",
    ]),
    ("Zigzag", BOTTOM, RIGHT, [
        "################",
        "#..............#",
        "#..............#",
        "#..............#",
        "#.......###....#",
        "#...............",
        "#...............",
        "#####...........",
        "#...............",
        "#...............",
        "#...............",
        "#.........######",
        "#..............#",
        "#..............#",
        "#..............#",
        "#####......#####",
    ]),
    ("Stalactites", LEFT, RIGHT, [
        "####################",
        "#..................#",
        "#..................#",
        "#...#....#....#....#",
        "#...#....#....#....#",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "####################",
    ]),
    ("Tower Climb", BOTTOM, TOP, [
        "#####......#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#######....#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#....#######",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#......#####",
    ]),
    ("Mushroom Cave", LEFT, RIGHT, [
        "################",
        "#..............#",
        "#..............#",
        "#..............#",
        "#....######....#",
        ".......##.......",
        "................",
        "................",
        "................",
        "................",
        "................",
        "######....######",
        "#####......#####",
        "#..............#",
        "#..............#",
        "################",
    ]),
    ("Crossroads", TOP, RIGHT, [
        "#####......#####",
        "#..............#",
        "#..............#",
        "#..............#",
        "#.....####.....#",
        "#...............",
        "#...............",
        "#...............",
        "#...............",
        "#...............",
        "#...............",
        "################",
    ]),
    ("Split Level", LEFT, RIGHT,   [
        "################",
        "#..............#",
        "#..............#",
        "#..............#",
        "#..............#",
        "#...............",
        "#...............",
        "#...............",
        "#...............",
        "#...............",
        "#...............",
        "#.......########",
        "#..............#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "################",
    ]),
    ("Hanging Gardens", LEFT, TOP, [
        "#########......#",
        "#..............#",
        "#..............#",
        "#..............#",
        "#..............#",
        "#....###.......#",
        "#..............#",
        "#..............#",
        "#..........###.#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "################",
    ]),
    ("Sunken Floor", LEFT, RIGHT, [
        "####################",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "......########......",
        "##.......##.......##",
        "#..................#",
        "#..................#",
        "#..................#",
        "####################",
    ]),
    ("Bottleneck", BOTTOM, LEFT, [
        "############",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "...........#",
        "...........#",
        "...........#",
        "...........#",
        "......##...#",
        "...........#",
        "###........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#####......#",
    ]),
    ("Overhang", LEFT, RIGHT,  [
        "################",
        "#..............#",
        "#..............#",
        "#..............#",
        "#...........####",
        "#...............",
        "#...............",
        "#...............",
        "#...............",
        "................",
        "................",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "################",
    ]),
    ("Twin Chambers", LEFT, RIGHT, [
        "####################",
        "#........##........#",
        "#........##........#",
        "#........##........#",
        "#..................#",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "#........##........#",
        "#........##........#",
        "#........##........#",
        "#........##........#",
        "####################",
    ]),
    ("Skylight", TOP, LEFT, [
        "#####......#####",
        "#..............#",
        "#..............#",
        "#..............#",
        "#...##....##...#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "...............#",
        "################",
    ]),
]

# Closing rooms: one per side, a small room on that side of its door with the door facing it.
CLOSING = [
    ("Start Room", RIGHT, [
        "########",
        "#.......",
        "#.......",
        "#.......",
        "#.......",
        "#.......",
        "#.......",
        "########",
    ]),
    ("Cap Below", TOP, [
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "########",
    ]),
    ("Cap Right", LEFT, [
        "########",
        ".......#",
        ".......#",
        ".......#",
        ".......#",
        ".......#",
        ".......#",
        "########",
    ]),
    ("Cap Above", BOTTOM, [
        "########",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
        "#......#",
    ]),
]


def check_shape(name, rows):
    width = len(rows[0])
    if any(len(r) != width for r in rows):
        sys.exit("%s: rows of different lengths" % name)
    if width % 4 or len(rows) % 4:
        sys.exit("%s: %dx%d characters is not whole grid units" % (name, width, len(rows)))


def border(rows, side):
    """The characters along one side, in the order of increasing grid coordinate along it
    (left to right for the top and bottom, bottom to top for the sides)."""
    h = len(rows)
    if side == LEFT:
        return [rows[h - 1 - i][0] for i in range(h)]
    if side == RIGHT:
        return [rows[h - 1 - i][-1] for i in range(h)]
    if side == BOTTOM:
        return list(rows[-1])
    return list(rows[0])


def doors(name, rows):
    """{side: grid point (x, y) of the door's centre, from the room's bottom-left corner}."""
    w, h = len(rows[0]) // 4, len(rows) // 4
    found = {}
    for side in (LEFT, BOTTOM, RIGHT, TOP):
        line = border(rows, side)
        gaps, start = [], None
        # Corners belong to both sides and are always rock.
        for i, c in enumerate(line + ["#"]):
            if c == "." and start is None:
                start = i
            elif c != "." and start is not None:
                gaps.append((start, i))
                start = None
        if len(gaps) > 1:
            sys.exit("%s: more than one door on side %d" % (name, side))
        if not gaps:
            continue
        a, b = gaps[0]
        if b - a != DOOR or (a + DOOR // 2) % 4:
            sys.exit("%s: the door on side %d is not %d characters centred on a grid point"
                     % (name, side, DOOR))
        k = (a + DOOR // 2) // 4
        found[side] = {LEFT: (0, k), RIGHT: (w, k), BOTTOM: (k, 0), TOP: (k, h)}[side]
    return found


def trace(rows):
    """Closed outlines of the rock, in characters from the bottom-left corner, counter-
    clockwise around rock (rock on the left of each edge)."""
    h, w = len(rows), len(rows[0])

    def solid(x, y):  # cell x, y counted from the bottom-left
        return 0 <= x < w and 0 <= y < h and rows[h - 1 - y][x] == "#"

    edges = {}
    for y in range(h):
        for x in range(w):
            if not solid(x, y):
                continue
            if not solid(x, y - 1):
                edges[(x, y)] = (x + 1, y)
            if not solid(x + 1, y):
                edges[(x + 1, y)] = (x + 1, y + 1)
            if not solid(x, y + 1):
                edges[(x + 1, y + 1)] = (x, y + 1)
            if not solid(x - 1, y):
                edges[(x, y + 1)] = (x, y)
    # Rock touching only at a corner would give a point two outgoing edges; the rooms avoid it.
    loops = []
    while edges:
        start, nxt = next(iter(edges.items()))
        loop = [start]
        del edges[start]
        p = nxt
        while p != start:
            loop.append(p)
            if p not in edges:
                sys.exit("rock cells meet only at a corner near %s" % (p,))
            p = edges.pop(p)
        # Straight runs become one edge.
        simple = []
        n = len(loop)
        for i in range(n):
            a, b, c = loop[i - 1], loop[i], loop[(i + 1) % n]
            if (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]) != 0:
                simple.append(b)
        loops.append(simple)
    return loops


def write_room(path, name, rows, side1, side2, entrance, exit_, start=None):
    w, h = len(rows[0]) // 4, len(rows) // 4
    ox, oy = entrance  # grid point that becomes the world origin
    # The game puts the world origin at the map's bottom-left corner, a whole number of tiles
    # below its top; the room's shapes are given from its entrance, so they reach below and to
    # the left of the map where the entrance is not in a corner.
    lv = Level(math.ceil(w * GRID), math.ceil(h * GRID))
    lv.top = lv.height
    shift_x, shift_y = -ox * GRID, -oy * GRID
    for loop in trace(rows):
        lv.wall([(round(x * CELL + shift_x, 4), round(y * CELL + shift_y, 4)) for x, y in loop])
    lv.rect("Markers", "BackgroundMask", shift_x, shift_y, w * GRID + shift_x, h * GRID + shift_y)
    # Every room has a start just inside its entrance and a finish in its exit's doorway, so a
    # room can be raced on its own (`vantrel --level-file`); "StartBack" and "EndLevelBack" are
    # the same the other way round (`vantrel-tool level check --backward`). The run itself
    # starts in closing room 0.
    def inside(door, side, depth):
        inward = {LEFT: (1, 0), RIGHT: (-1, 0), BOTTOM: (0, 1), TOP: (0, -1)}[side]
        return (door[0] * 4 + inward[0] * depth, door[1] * 4 + inward[1] * depth)

    def start_at(name, point):
        lv.point("Markers", name, round(point[0] * CELL + shift_x, 3),
                 round(point[1] * CELL + shift_y, 3))

    def finish_at(name, door, side):
        x, y = (door[0] - ox) * GRID, (door[1] - oy) * GRID
        half, deep = DOOR / 2 * CELL, CELL
        inward = {LEFT: (1, 0), RIGHT: (-1, 0), BOTTOM: (0, 1), TOP: (0, -1)}[side]
        if inward[0]:
            lv.rect("Markers", name, x, y - half, x + inward[0] * deep, y + half)
        else:
            lv.rect("Markers", name, x - half, y, x + half, y + inward[1] * deep)

    # Coming up through a floor's door the player hangs from the room above it: raced alone, the
    # start there hangs on a rope from the first rock straight above the door ("RopeStart",
    # "RopeStartBack").
    def rope_above(door, side, name):
        if side != BOTTOM:
            return
        x = door[0] * 4
        for column in (x - 1, x, x - 2, x + 1):
            for row in range(len(rows) - 2, -1, -1):
                if rows[row][column] == "#":
                    lv.point("Markers", name, round((column + 0.5) * CELL + shift_x, 3),
                             round((len(rows) - 1 - row) * CELL + shift_y, 3))
                    return
        sys.exit("%s: no rock above the door on side %d to hang from" % (name, side))

    start_at("Start", start if start is not None else inside(entrance, side1, 1))
    finish_at("EndLevel", exit_, side2)
    if exit_ != entrance:
        rope_above(entrance, side1, "RopeStart")
        start_at("StartBack", inside(exit_, side2, 1))
        finish_at("EndLevelBack", entrance, side1)
        rope_above(exit_, side2, "RopeStartBack")
    data = lv.to_json()
    data["properties"] += [
        {"name": "name", "type": "string", "value": name},
        {"name": "side1", "type": "int", "value": side1},
        {"name": "side2", "type": "int", "value": side2},
        {"name": "end_x", "type": "int", "value": exit_[0] - ox},
        {"name": "end_y", "type": "int", "value": exit_[1] - oy},
    ]
    import json
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, (name, side1, side2, rows) in enumerate(BLOCKS):
        check_shape(name, rows)
        found = doors(name, rows)
        if set(found) != {side1, side2} or side1 == side2:
            sys.exit("%s: doors on sides %s, expected %d and %d"
                     % (name, sorted(found), side1, side2))
        write_room(os.path.join(OUT, "block%d.tmj" % i), name, rows, side1, side2,
                   found[side1], found[side2])
    for side, (name, door_side, rows) in enumerate(CLOSING):
        check_shape(name, rows)
        found = doors(name, rows)
        if set(found) != {door_side} or door_side != (side + 2) % 4:
            sys.exit("%s: its door must face side %d" % (name, (side + 2) % 4))
        h = len(rows)
        # The start stands on the floor of the start room.
        start = (len(rows[0]) / 2, 1 + 0.5 / CELL) if side == 0 else None
        write_room(os.path.join(OUT, "closing%d.tmj" % side), name, rows, door_side, door_side,
                   found[door_side], found[door_side], start)
        del h
    print("wrote %d blocks and %d closing rooms to %s" % (len(BLOCKS), len(CLOSING), OUT))


if __name__ == "__main__":
    main()
