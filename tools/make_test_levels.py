"""The small levels of the race tests (tests/race/levels/)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmj import Level  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "race", "levels")


def corridor():
    """901: a flat floor and a ceiling 12 above it; the finish 50 to the right."""
    lv = Level(80, 20)
    lv.box(-10, -2, 70, 0)       # floor
    lv.box(-10, 12, 70, 14)      # ceiling
    lv.box(-10, 0, -8, 12)       # back wall
    lv.point("Markers", "Start", 0, 1)
    lv.rect("Markers", "EndLevel", 50, 0, 55, 12)
    lv.point("Markers", "Bound1", -10, -2)
    lv.point("Markers", "Bound2", 70, 14)
    lv.point("Route1", "P1", 25, 6)
    lv.point("Route1", "P2", 52, 6)
    lv.coin(4, 1, 0)
    lv.coin(8, 1, 1)
    lv.coin(12, 1, 0, gem=True)
    lv.coin(20, -1.1, 2)  # in the floor: only a hand's tip reaches it
    lv.write(os.path.join(OUT, "level901.tmj"))


def hanging():
    """902: the character starts hanging on a rope from the ceiling, a pillar to wrap round."""
    lv = Level(60, 30)
    lv.box(-20, -2, 40, 0)       # floor
    lv.box(-20, 16, 40, 18)      # ceiling
    lv.box(6, 4, 8, 9)           # pillar
    lv.point("Markers", "Start", 0, 8)
    lv.point("Markers", "RopeStart", 0, 16)
    lv.rect("Markers", "EndLevel", 30, 0, 35, 16)
    lv.rect("Markers", "Background", -20, -2, 40, 18, [{"name": "depth", "type": "float", "value": 20}])
    lv.write(os.path.join(OUT, "level902.tmj"))


def wall_beside():
    """903: hanging on a rope with a wall from floor to ceiling just to the right."""
    lv = Level(40, 30)
    lv.box(-20, -2, 20, 0)
    lv.box(-20, 16, 20, 18)
    lv.box(3, 0, 6, 16)
    lv.point("Markers", "Start", 0, 8)
    lv.point("Markers", "RopeStart", 0, 16)
    lv.rect("Markers", "EndLevel", 15, 0, 18, 16)
    lv.write(os.path.join(OUT, "level903.tmj"))


def corner():
    """904: a rock hanging from the ceiling whose corner the rope wraps round."""
    lv = Level(60, 30)
    lv.box(-20, -4, 40, -2)
    lv.box(-20, 20, 40, 22)
    lv.box(4, 15, 8, 20)
    lv.point("Markers", "Start", 0, 8)
    lv.point("Markers", "RopeStart", 0, 20)
    lv.rect("Markers", "EndLevel", 30, -2, 35, 20)
    lv.write(os.path.join(OUT, "level904.tmj"))


def ledge():
    """905: a ledge to walk off, the floor far below."""
    lv = Level(60, 30)
    lv.box(-20, -2, 5, 0)
    lv.box(-20, -22, 40, -20)
    lv.point("Markers", "Start", 0, 0.5)
    lv.rect("Markers", "EndLevel", 30, -20, 35, -10)
    lv.write(os.path.join(OUT, "level905.tmj"))


def finish_line():
    """906: a short flat run to the finish at x 20, the podium beyond it; a route for places."""
    lv = Level(60, 20)
    lv.box(-10, -2, 50, 0)
    lv.box(-10, 12, 50, 14)
    lv.box(-10, 0, -8, 12)
    lv.point("Markers", "Start", 0, 1)
    lv.rect("Markers", "EndLevel", 20, 0, 24, 12)
    lv.point("Route1", "P1", 10, 3)
    lv.point("Route1", "P2", 22, 3)
    lv.point("Podium", "Podium", 36, 1)
    for place, x in enumerate([36, 34, 38, 32, 40, 30], start=1):
        lv.point("Podium", "Place%d" % place, x, 2)
    lv.point("Podium", "MissionStar", 36, 5)
    lv.write(os.path.join(OUT, "level906.tmj"))


if __name__ == "__main__":
    corridor()
    hanging()
    wall_beside()
    corner()
    ledge()
    finish_line()
