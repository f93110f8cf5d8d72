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
    """Canopy: swing under a long ceiling, round hanging rocks, over a pit and a hill."""
    lv = Level(230, 40)
    base = 4  # the floor's height above the map's bottom
    top = base + 16
    # Floor with a pit between 58 and 80 and a hill at 118..138.
    lv.wall([(-12, 0), (58, 0), (58, base), (-12, base)])
    lv.wall([(58, 0), (80, 0), (80, base), (76, base), (72, base - 3), (64, base - 3), (60, base), (58, base)])
    lv.wall([(80, 0), (230, 0), (230, base), (138, base), (132, base + 4), (124, base + 4),
             (118, base), (80, base)])
    # Ceiling: a long roof that steps up after the pit and comes down towards the finish.
    lv.wall([(-12, top), (70, top), (70, top + 3), (-12, top + 3)])
    lv.wall([(70, top + 3), (150, top + 3), (150, top + 6), (70, top + 6)])
    lv.wall([(150, top), (230, top), (230, top + 6), (150, top + 6)])
    # Walls at either end.
    lv.box(-12, base, -10, top)
    lv.box(228, base, 230, top)
    # Hanging rocks to wrap the rope round.
    lv.wall([(30, top), (34, top), (33, top - 5), (31, top - 6)])
    lv.wall([(92, top + 3), (97, top + 3), (96, top - 4), (93, top - 4)])
    lv.wall([(168, top), (172, top), (171, top - 6), (169, top - 6)])
    # A low beam over the run-in to the finish.
    lv.box(196, top - 3, 206, top)

    lv.point("Markers", "Start", 2, base + 0.6)
    lv.rect("Markers", "EndLevel", 214, base, 226, top)
    lv.point("Markers", "Bound1", -12, 0)
    lv.point("Markers", "Bound2", 230, top + 6)
    lv.rect("Markers", "Background", -12, 0, 230, top + 6,
            [{"name": "depth", "type": "float", "value": 30}])
    for k, (x, y) in enumerate([(30, base + 5), (70, base + 6), (110, base + 7), (150, base + 7),
                                (190, base + 5), (220, base + 5)], start=1):
        lv.point("Route1", "P%d" % k, x, y)
    podium_x = 221
    lv.point("Podium", "Podium", podium_x, base)
    for i, dx in enumerate([0, -2, 2, -4, 4, -6], start=1):
        lv.point("Podium", "Place%d" % i, podium_x + dx, base + 1)
    lv.point("Podium", "PodiumLeft", podium_x - 3, base)
    lv.point("Podium", "PodiumRight", podium_x + 3, base)
    lv.point("Podium", "MissionStar", podium_x, base + 4)

    lv.coin_line(6, base + 1, 14, base + 1, 5, 0)
    lv.coin_arc(20, top, 11, -120, -60, 6, 1)
    lv.coin_arc(48, top, 12, -125, -55, 6, 1)
    lv.coin(68, base + 2, 2, gem=True)
    lv.coin_arc(86, top + 3, 13, -120, -60, 6, 2)
    lv.coin_line(122, base + 6, 134, base + 6, 5, 0)
    lv.coin_arc(160, top, 11, -125, -55, 6, 2)
    lv.coin(201, base + 6, 3, gem=True)
    lv.write(os.path.join(OUT, "level2.tmj"))


def level3():
    """Hollows: a high start, a swing down into a low cave, rocks to wrap round, two rises and a
    last long swing out to the finish."""
    lv = Level(240, 60)
    # The start ledge, high up on the left, and the first hall's roof above it.
    lv.wall([(-10, 0), (-10, 40), (12, 40), (12, 37), (4, 6), (0, 0)])
    lv.wall([(-10, 54), (62, 54), (62, 58), (-10, 58)])
    lv.wall([(40, 54), (44, 54), (43, 45), (41, 45)])
    # The cave floor with two rises.
    lv.wall([(0, 0), (240, 0), (240, 6), (150, 6), (144, 9), (138, 9), (132, 6), (92, 6),
             (86, 9), (80, 9), (74, 6), (0, 6)])
    # The cave roof: it drops from the hall to 20 above the floor, rises a little, comes down.
    lv.wall([(62, 58), (62, 26), (130, 26), (130, 30), (180, 30), (180, 27), (240, 27),
             (240, 58)])
    # Rocks hanging from the roof.
    lv.wall([(102, 26), (106, 26), (105, 20), (103, 20)])
    lv.wall([(158, 30), (162, 30), (161, 23), (159, 23)])
    lv.wall([(200, 27), (204, 27), (203, 22), (201, 22)])
    lv.box(238, 6, 240, 27)

    lv.point("Markers", "Start", 4, 40.6)
    lv.rect("Markers", "EndLevel", 224, 6, 236, 27)
    lv.point("Markers", "Bound1", -10, 0)
    lv.point("Markers", "Bound2", 240, 58)
    lv.rect("Markers", "Background", -10, 0, 240, 58,
            [{"name": "depth", "type": "float", "value": 40}])
    for k, (x, y) in enumerate([(30, 36), (56, 18), (90, 15), (130, 16), (170, 16), (210, 14),
                                (230, 12)], start=1):
        lv.point("Route1", "P%d" % k, x, y)
    podium_x = 231
    lv.point("Podium", "Podium", podium_x, 6)
    for i, dx in enumerate([0, -2, 2, -4, 4, -6], start=1):
        lv.point("Podium", "Place%d" % i, podium_x + dx, 7)
    lv.point("Podium", "PodiumLeft", podium_x - 3, 6)
    lv.point("Podium", "PodiumRight", podium_x + 3, 6)
    lv.point("Podium", "MissionStar", podium_x, 10)

    lv.coin_line(16, 38, 28, 33, 5, 0)
    lv.coin_arc(28, 54, 16, -115, -65, 6, 1)
    lv.coin(52, 30, 2, gem=True)
    lv.coin_arc(84, 26, 14, -120, -60, 6, 1)
    lv.coin_arc(118, 26, 14, -125, -55, 6, 2)
    lv.coin(141, 12, 3)
    lv.coin_arc(172, 30, 15, -125, -55, 6, 2)
    lv.coin_line(208, 14, 220, 14, 5, 1)
    lv.coin(230, 20, 4, gem=True)
    lv.write(os.path.join(OUT, "level3.tmj"))


if __name__ == "__main__":
    level2()
    level3()
