"""The catalogue levels shipped so far: assets/levels/level2.tmj and level3.tmj.

Run it after changing a level here; or open the .tmj in Tiled and edit it there (then this
script is no longer the source of that level: remove its function below).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmj import Level  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "levels")


def level2():
    """Canopy: a long swing under the forest roof, over a stump, across a deep pit under a low
    bough, round hanging rocks, over a tall trunk and through a gap in the roof to the finish."""
    lv = Level(230, 40)
    base = 4  # the floor's height above the map's bottom
    top = base + 16
    # Floor: the start flat, a stump, the pit (steep sides), a long stretch, a tall trunk.
    lv.wall([(-12, 0), (60, 0), (60, base), (-12, base)])
    lv.wall([(38, base), (44, base), (43, base + 6), (39, base + 6)])  # the stump
    lv.wall([(60, -10), (96, -10), (96, base), (94, base), (94, -6), (62, -6), (62, base),
             (60, base)])  # the pit
    lv.wall([(96, 0), (230, 0), (230, base), (96, base)])
    lv.wall([(140, base), (146, base), (145, base + 10), (141, base + 10)])  # the trunk
    # Roof: over the start, a low bough over the pit, higher over the rocks, a gap, then down.
    lv.wall([(-12, top), (66, top), (66, top + 3), (-12, top + 3)])
    lv.wall([(66, top - 4), (90, top - 4), (90, top + 3), (66, top + 3)])  # the low bough
    lv.wall([(90, top + 4), (152, top + 4), (152, top + 7), (90, top + 7)])
    lv.wall([(166, top), (230, top), (230, top + 6), (166, top + 6)])
    # Walls at either end.
    lv.box(-12, base, -10, top)
    lv.box(228, base, 230, top)
    # Hanging rocks to wrap the rope round.
    lv.wall([(24, top), (28, top), (27, top - 5), (25, top - 6)])
    lv.wall([(108, top + 4), (113, top + 4), (112, top - 3), (109, top - 3)])
    lv.wall([(126, top + 4), (130, top + 4), (129, top - 2), (127, top - 1)])
    lv.wall([(186, top), (190, top), (189, top - 6), (187, top - 6)])
    # A low beam over the run-in to the finish.
    lv.box(198, top - 3, 206, top)

    lv.point("Markers", "Start", 2, base + 0.6)
    lv.rect("Markers", "EndLevel", 214, base, 226, top)
    lv.point("Markers", "Bound1", -12, -10)
    lv.point("Markers", "Bound2", 230, top + 7)
    lv.rect("Markers", "Background", -12, -10, 230, top + 7,
            [{"name": "depth", "type": "float", "value": 30}])
    for k, (x, y) in enumerate([(30, base + 7), (78, base + 6), (120, base + 8), (143, base + 13),
                                (160, base + 9), (195, base + 7), (220, base + 5)], start=1):
        lv.point("Route1", "P%d" % k, x, y)
    podium_x = 221
    lv.point("Podium", "Podium", podium_x, base)
    for i, dx in enumerate([0, -2, 2, -4, 4, -6], start=1):
        lv.point("Podium", "Place%d" % i, podium_x + dx, base + 1)
    lv.point("Podium", "PodiumLeft", podium_x - 3, base)
    lv.point("Podium", "PodiumRight", podium_x + 3, base)
    lv.point("Podium", "MissionStar", podium_x, base + 4)

    lv.coin_line(6, base + 1, 14, base + 1, 5, 0)
    lv.coin_line(38, base + 8, 44, base + 8, 3, 1)
    lv.coin_arc(54, top, 12, -125, -55, 6, 1)
    lv.coin(78, base - 4, 2, gem=True)  # in the pit: worth the climb out?
    lv.coin_arc(100, top + 4, 14, -125, -60, 6, 2)
    lv.coin_line(140, base + 12, 146, base + 12, 3, 2)
    lv.coin_line(154, top, 164, top + 1, 5, 1)  # through the gap in the roof
    lv.coin_arc(176, top, 12, -125, -55, 6, 2)
    lv.coin(202, base + 8, 3, gem=True)
    lv.write(os.path.join(OUT, "level2.tmj"))


def level3():
    """Hollows: a high start, a swing down into the cave, a chasm under a low roof, pillars and
    rocks to wrap round, and a climb into the last hall with the finish."""
    lv = Level(240, 60)
    # The start ledge, high up on the left, and the first hall's roof above it.
    lv.wall([(-10, 0), (-10, 40), (12, 40), (12, 37), (4, 6), (0, 0)])
    lv.wall([(-10, 54), (62, 54), (62, 58), (-10, 58)])
    lv.wall([(40, 54), (44, 54), (43, 45), (41, 45)])
    # The cave floor: a rise, the chasm (steep sides), a pillar, the last hall.
    lv.wall([(0, 0), (112, 0), (112, 6), (92, 6), (86, 9), (80, 9), (74, 6), (0, 6)])
    lv.wall([(112, -4), (130, -4), (130, 6), (128, 6), (128, 1), (114, 1), (114, 6), (112, 6)])
    lv.wall([(130, 0), (240, 0), (240, 6), (130, 6)])
    lv.wall([(150, 6), (154, 6), (153, 15), (151, 15)])  # the pillar
    # The cave roof: it drops from the first hall, comes down low over the chasm, rises, and
    # opens into the high last hall.
    lv.wall([(62, 58), (62, 26), (108, 26), (108, 23), (134, 23), (134, 28), (186, 28),
             (186, 36), (240, 36), (240, 58)])
    # Rocks hanging from the roof.
    lv.wall([(96, 26), (100, 26), (99, 20), (97, 20)])
    lv.wall([(164, 28), (168, 28), (167, 21), (165, 21)])
    lv.wall([(204, 36), (208, 36), (207, 26), (205, 26)])
    lv.box(238, 6, 240, 36)

    lv.point("Markers", "Start", 4, 40.6)
    lv.rect("Markers", "EndLevel", 224, 6, 236, 36)
    lv.point("Markers", "Bound1", -10, -4)
    lv.point("Markers", "Bound2", 240, 58)
    lv.rect("Markers", "Background", -10, -4, 240, 58,
            [{"name": "depth", "type": "float", "value": 40}])
    for k, (x, y) in enumerate([(30, 36), (56, 18), (90, 15), (121, 12), (152, 18), (180, 16),
                                (210, 16), (230, 12)], start=1):
        lv.point("Route1", "P%d" % k, x, y)
    podium_x = 231
    lv.point("Podium", "Podium", podium_x, 6)
    for i, dx in enumerate([0, -2, 2, -4, 4, -6], start=1):
        lv.point("Podium", "Place%d" % i, podium_x + dx, 7)
    lv.point("Podium", "PodiumLeft", podium_x - 3, 6)
    lv.point("Podium", "PodiumRight", podium_x + 3, 6)
    lv.point("Podium", "MissionStar", podium_x, 10)

    lv.coin_line(16, 38, 28, 33, 5, 0)
    lv.coin_arc(42, 45, 10, -150, -30, 7, 1)
    lv.coin(56, 30, 2, gem=True)
    lv.coin_arc(84, 26, 14, -120, -60, 6, 1)
    lv.coin(121, 3, 3)  # at the bottom of the chasm
    lv.coin_arc(121, 23, 14, -125, -55, 6, 2)
    lv.coin_line(150, 17, 154, 17, 3, 2)
    lv.coin_arc(178, 28, 14, -125, -55, 6, 2)
    lv.coin_arc(206, 26, 9, -150, -30, 7, 1)
    lv.coin(230, 24, 4, gem=True)
    lv.write(os.path.join(OUT, "level3.tmj"))


if __name__ == "__main__":
    level2()
    level3()
