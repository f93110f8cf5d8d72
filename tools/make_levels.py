"""The catalogue levels: assets/levels/levelN.tmj for the tutorial (1) and every rated level
(6 is retired).

    tools/make_levels.py            writes every level
    tools/make_levels.py 4 9        writes levels 4 and 9

Each level is drawn by hand in its own function below, in world units (y up). Run it after
changing a level here, then prove the level with `vantrel-tool level check N --out
assets/levels/solutions/levelN.txt`; or open the .tmj in Tiled and edit it there (then this
script is no longer the source of that level: remove its function below).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tmj import Level  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "levels")


def finish(lv, x0, x1, floor_y, top, bottom, depth=40):
    """The finish area from x0 to x1 over the floor at floor_y, the podium in it, and the
    markers every level has: the preview bounds and the background."""
    lv.rect("Markers", "EndLevel", x0, floor_y, x1, top)
    lv.point("Markers", "Bound1", -12, bottom)
    lv.point("Markers", "Bound2", lv.width, lv.height)
    lv.rect("Markers", "Background", -12, bottom, lv.width, lv.height,
            [{"name": "depth", "type": "float", "value": depth}])
    podium(lv, round((x0 + x1) / 2), floor_y)


def podium(lv, x, floor_y):
    """The podium on the floor at x: the places, its ends and the mission star over it."""
    lv.point("Podium", "Podium", x, floor_y)
    for i, dx in enumerate([0, -2, 2, -4, 4, -6], start=1):
        lv.point("Podium", "Place%d" % i, x + dx, floor_y + 1)
    lv.point("Podium", "PodiumLeft", x - 3, floor_y)
    lv.point("Podium", "PodiumRight", x + 3, floor_y)
    lv.point("Podium", "MissionStar", x, floor_y + 4)


def route(lv, points):
    for k, (x, y) in enumerate(points, start=1):
        lv.point("Route1", "P%d" % k, x, y)


def wave(x0, x1, y, amplitude, period, step=4, phase=0.0):
    """Points along a gentle wave from x0 to x1 (for hills and cloud roofs)."""
    n = max(1, int((x1 - x0) / step))
    return [(round(x0 + (x1 - x0) * i / n, 2),
             round(y + amplitude * math.sin(phase + 2 * math.pi * (x0 + (x1 - x0) * i / n) /
                                            period), 2)) for i in range(n + 1)]


def disc(cx, cy, r, n=16):
    return [(round(cx + r * math.cos(2 * math.pi * i / n), 2),
             round(cy + r * math.sin(2 * math.pi * i / n), 2)) for i in range(n)]


# The tutorial's marks: the step machine acts when the character passes each one's x (the y
# only places them sensibly for the level's editor).
TUTORIAL_MARKS = {
    "Tutorial1": (1.5, 25.0),  # where the character is carried to, the rope pulled far back
    "Tutorial2": (11.0, 19.0),  # just past the bottom of the first swing: let go
    "Tutorial3": (14.0, 19.0),  # throw one unit on, still high
    "Tutorial4": (22.5, 19.0),  # let go, rising past the rope's anchor
    "Tutorial5": (26.5, 21.0),  # throw
    "Tutorial6": (37.0, 19.0),  # let go
    "Tutorial7": (41.0, 20.0),  # throw; from here the joystick fades back in
    "Tutorial8": (46.0, 18.0),  # near the bottom of the swing: hold right to pump it
    "Tutorial81": (55.0, 21.0),  # let go high on the pumped swing
    "Tutorial82": (59.0, 23.5),  # the last throw
    "Tutorial83": (66.0, 21.5),  # the player takes over on the swing
    "Tutorial9": (104.0, 10.0),  # past the mentor's first wait: it goes on over the ditch
    "Tutorial10": (141.0, 12.0),  # past its second: it heads for the finish
}


def level1():
    """The tutorial: a long timber hall on a shore. At the start the character hangs from the
    beam and swings and reels to six coins; then the tutorial carries it back for a first swing
    and lets it practise letting go and throwing along the flat beam; a last swing is pumped by
    holding right. Past the hall the player is free: a ditch, a hanging beam, a low post and
    the finish on the far bank, with the mentor showing the way. The floor stands well above the
    world's origin, where the mentor waits out of sight until its run begins."""
    lv = Level(230, 40, "Backgrounds/level6_bg")
    base, beam = 8, 28
    # The ground: flat under the hall, a ditch past it, then gently up to the finish.
    lv.floor([(-12, base), (104, base), (106, base - 6), (120, base - 6), (122, base),
              (180, base), (196, base + 3), (230, base + 3)], -4)
    # The hall's beam, flat so every throw of the lessons finds it; beyond, a higher roof.
    lv.ceiling([(-12, beam), (100, beam), (100, beam + 4), (230, beam + 4)], 40)
    lv.box(-12, base, -10, beam)
    lv.box(228, base + 3, 230, beam + 4)
    lv.box(144, base + 16, 148, beam + 4)  # a beam hanging from the roof to swing round
    lv.box(164, base, 166, base + 4)  # a low post
    lv.point("Markers", "Start", 10, base + 10)
    lv.point("Markers", "RopeStart", 10, beam)
    finish(lv, 210, 224, base + 3, beam + 4, -4)
    route(lv, [(10, 18), (40, 20), (70, 20), (96, 19), (113, 16), (146, 17), (164, 20),
               (190, 18), (217, 16)])
    for name, (x, y) in TUTORIAL_MARKS.items():
        lv.point("Tutorial", name, x, y)
    # The joystick's lessons, round the beam's anchor: right, left, up the rope, down it, and
    # two farther out.
    for k, (x, y, tier) in enumerate([(14.5, 19.5, 0), (5.5, 19.5, 0), (10, 22.5, 0),
                                      (10, 13.5, 1), (16, 16.5, 1), (3.5, 17, 1)], start=1):
        lv.coin(x, y, tier, name="coin%d" % k)
    lv.coin(2.5, 24.5, 2, name="coin7")  # where the tutorial carries the character
    # Along the lessons' ride, shown once the ride begins: after each release and at the
    # bottom of each swing.
    for k, (x, y) in enumerate([(13, 19.2), (18, 18.4), (25.2, 20.9), (34, 18.6), (47.5, 18.1),
                                (57.2, 22.9)], start=8):
        lv.coin(x, y, 1, name="coin%d" % k)
    # The free run.
    lv.coin_arc(113, 32, 16, -120, -60, 5, 2)
    lv.coin(113, base - 4, 3, gem=True)
    lv.coin_line(150, 18, 156, 18, 3, 2)
    lv.coin_arc(165, 14, 5, 160, 20, 5, 2)
    lv.coin_line(186, 16, 204, 18, 4, 1)
    lv.write(os.path.join(OUT, "level1.tmj"))


def level2():
    """Canopy: a long swing under the forest roof, over a stump, across a deep pit under a low
    bough, round hanging rocks, over a tall trunk and through a gap in the roof to the finish."""
    lv = Level(230, 40, "Backgrounds/level2_bg")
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
    podium(lv, 221, base)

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
    lv = Level(240, 60, "Backgrounds/level3_bg")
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
    podium(lv, 231, 6)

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



def level4():
    """Lost Atlantis: the sunken city. Broken columns stand in the street and hang from the
    vault, an arch comes down low, the flooded plaza is a pit under a high dome, and the far
    colonnade leads to the finish."""
    lv = Level(250, 48, "Backgrounds/level4_bg")
    base, top = 5, 24
    lv.floor([(-12, base), (80, base), (82, -6), (128, -6), (130, base), (250, base)], -12)
    lv.ceiling([(-12, top), (58, top), (60, 18), (76, 18), (78, top), (98, top), (102, 30),
                (126, 30), (130, top), (250, top)], 48)
    lv.box(-12, base, -10, top)
    lv.box(248, base, 250, top)
    for x, h in [(34, 7), (152, 9), (176, 6), (200, 8)]:  # standing columns, broken off
        lv.wall([(x, base), (x + 3, base), (x + 3, base + h - 1), (x + 1.5, base + h),
                 (x, base + h - 1.5)])
    for x, h in [(20, 5), (90, 6), (140, 5), (188, 6), (214, 4)]:  # columns hanging from the vault
        lv.box(x, top - h, x + 2.5, top)
    lv.point("Markers", "Start", 2, base + 0.6)
    finish(lv, 232, 246, base, top, -12)
    route(lv, [(30, 15), (68, 13), (105, 14), (142, 14), (164, 17), (190, 14), (222, 13),
               (238, 10)])
    lv.coin_line(6, base + 1, 16, base + 1, 5, 0)
    lv.coin_arc(47, top, 11, -130, -50, 6, 1)
    lv.coin_line(62, 15, 74, 15, 5, 1)  # under the arch
    lv.coin(105, -3, 3, gem=True)  # at the bottom of the plaza
    lv.coin_arc(114, 30, 15, -125, -55, 7, 2)
    lv.coin_line(152, base + 11, 155, base + 11, 2, 2)
    lv.coin_arc(168, top, 11, -130, -50, 6, 2)
    lv.coin(201, base + 10, 3, gem=True)
    lv.coin_line(218, 14, 228, 12, 4, 1)
    lv.write(os.path.join(OUT, "level4.tmj"))


def level5():
    """Khafre's Pyramid: the ascending passage climbs through the stone, the corbelled Grand
    Gallery opens high above, the descending passage drops to the granite king's chamber. The
    league's boss race: long, and every stretch asks for a different swing."""
    lv = Level(300, 66, "Backgrounds/level5_bg")
    lv.floor([(-12, 4), (20, 4), (120, 24), (180, 24), (186, 22), (250, 8), (300, 8)], -8)
    lv.ceiling([(-12, 19), (22, 19), (120, 39), (120, 41), (127, 41), (127, 45), (134, 45),
                (134, 49), (166, 49), (166, 45), (173, 45), (173, 41), (180, 41), (180, 38),
                (250, 23), (250, 27), (300, 27)], 66)
    lv.box(-12, 4, -10, 19)
    lv.box(298, 8, 300, 27)
    # Granite plugs in the passages, a ramp in the gallery, the sarcophagus in the chamber.
    lv.wall([(60, 12), (64, 12.8), (64, 15.6), (60, 14.8)])
    lv.wall([(92, 24.4), (96, 25.2), (96, 33.2), (92, 32.4)])
    lv.box(140, 24, 150, 29)
    lv.wall([(208, 25.5), (212, 24.6), (212, 31.4), (208, 32.3)])
    lv.box(262, 8, 272, 12)
    lv.point("Markers", "Start", 2, 4.6)
    finish(lv, 282, 296, 8, 27, -8)
    route(lv, [(40, 14), (78, 21), (106, 29), (130, 33), (160, 35), (184, 32), (218, 22),
               (256, 16), (277, 15), (288, 12)])
    lv.coin_line(6, 5, 16, 5, 4, 0)
    lv.coin_line(30, 11, 52, 15, 5, 1)
    lv.coin_line(70, 17, 86, 20, 4, 1)
    lv.coin(100, 30, 2, gem=True)
    lv.coin_arc(150, 49, 15, -140, -40, 8, 2)
    lv.coin_line(141, 31, 149, 31, 3, 2)
    lv.coin_line(190, 28, 204, 25, 4, 2)
    lv.coin_line(218, 21, 240, 16, 5, 2)
    lv.coin(267, 15, 4, gem=True)
    lv.write(os.path.join(OUT, "level5.tmj"))


def level7():
    """Ancient Troy: under the arcades to the Scaean gate's wall, over it, along the
    battlements, past the wooden horse and through the towers to the finish."""
    lv = Level(280, 44, "Backgrounds/level7_bg")
    base = 4
    lv.floor([(-12, base), (280, base)], -6)
    lv.ceiling([(-12, 22), (120, 22), (122, 26), (198, 26), (200, 22), (280, 22)], 44)
    lv.box(-12, base, -10, 22)
    lv.box(278, base, 280, 22)
    lv.box(40, 17, 46, 22)  # a tower's foot over the street
    lv.wall([(70, base), (80, base), (80, 9), (77, 9), (77, 10), (73, 10), (73, 9),
             (70, 9)])  # the gate wall with a merlon
    lv.box(100, 17, 106, 22)
    for x in range(128, 196, 12):  # battlement teeth under the high roof
        lv.box(x, 21, x + 3, 26)
    lv.wall([(160, base), (172, base), (172, base + 8), (174, base + 8), (174, base + 12),
             (170, base + 12), (170, base + 8), (160, base + 8)])  # the wooden horse
    lv.box(222, 16, 228, 22)
    lv.box(240, base, 244, base + 6)
    lv.point("Markers", "Start", 2, base + 0.6)
    finish(lv, 262, 276, base, 22, -6)
    route(lv, [(28, 13), (58, 12), (75, 16), (92, 13), (118, 14), (150, 15), (166, 18),
               (190, 15), (216, 13), (234, 12), (252, 12), (268, 9)])
    lv.coin_line(6, 5, 14, 5, 4, 0)
    lv.coin_arc(58, 22, 10, -140, -40, 6, 1)
    lv.coin(75, 13, 2)
    lv.coin_arc(140, 26, 13, -130, -50, 6, 2)
    lv.coin(166, 18, 3, gem=True)
    lv.coin_arc(210, 22, 10, -140, -40, 6, 2)
    lv.coin_line(246, 8, 256, 8, 4, 1)
    lv.write(os.path.join(OUT, "level7.tmj"))


def level8():
    """Ropeway To Heaven: a climb up the mountainside into the sky, past floating rocks, with
    the ropeway's pylons to hang on, to the finish high on the right. The league's boss race."""
    lv = Level(300, 100, "Backgrounds/endlesssky")
    lv.floor([(-12, 4), (30, 4), (70, 14), (100, 18), (140, 32), (170, 38), (210, 52), (240, 58),
              (270, 66), (300, 66)], -6)
    lv.ceiling([(-12, 22), (30, 22), (70, 32), (100, 36), (140, 50), (170, 56), (210, 70),
                (240, 76), (270, 84), (300, 84)], 100)
    lv.box(-12, 4, -10, 22)
    lv.box(298, 66, 300, 84)
    for cx, cy, r in [(86, 30.5, 2.5), (156, 49.5, 2.5), (226, 69.5, 2.5)]:  # floating rocks
        lv.wall(disc(cx, cy, r, 10))
    for x, y in [(50, 27), (120, 43), (190, 61), (255, 79)]:  # the pylons' arms
        lv.box(x, y - 3, x + 2, y + 3)
    lv.point("Markers", "Start", 2, 4.6)
    finish(lv, 282, 296, 66, 84, -6)
    route(lv, [(30, 13), (60, 20), (92, 27), (124, 35), (160, 45), (192, 53), (226, 67),
               (258, 72), (288, 71)])
    lv.coin_line(8, 5, 20, 5, 4, 0)
    lv.coin_line(40, 17, 60, 22, 5, 1)
    lv.coin(86, 26, 3, gem=True)
    lv.coin_line(108, 29, 132, 37, 5, 2)
    lv.coin(156, 45, 3, gem=True)
    lv.coin_line(178, 49, 202, 57, 5, 2)
    lv.coin(226, 65, 4, gem=True)
    lv.coin_line(246, 68, 266, 74, 5, 3)
    lv.write(os.path.join(OUT, "level8.tmj"))


def level9():
    """Shallow Bay: under the overhanging cliffs along the beach, over sandbars and rock pools,
    round sea stacks, to the harbour at the far end."""
    lv = Level(300, 44, "Backgrounds/level6_bg")
    lv.floor([(-12, 5), (40, 5), (44, 2), (64, 2), (68, 5), (120, 5), (126, 7), (140, 7),
              (146, 1), (176, 1), (182, 5), (300, 5)], -8)
    lv.ceiling(wave(-12, 300, 23, 2.5, 70, step=6), 44)
    lv.box(-12, 5, -10, 24)
    lv.box(298, 5, 300, 24)
    for x, h in [(90, 8), (160, 10), (230, 7)]:  # sea stacks
        lv.wall([(x, 2), (x + 5, 2), (x + 4, 2 + h), (x + 1, 2 + h)])
    for x in (30, 110, 200, 255):  # cliff noses
        lv.wall([(x, 26), (x + 6, 26), (x + 4, 18), (x + 2, 18)])
    lv.point("Markers", "Start", 2, 5.6)
    finish(lv, 282, 296, 5, 22, -8)
    route(lv, [(26, 13), (54, 12), (84, 14), (100, 14), (130, 14), (162, 16), (190, 13),
               (226, 14), (250, 13), (272, 12), (289, 10)])
    lv.coin_line(6, 6, 16, 6, 4, 0)
    lv.coin_line(46, 3, 62, 3, 5, 1)  # in the rock pool
    lv.coin_arc(92, 22, 9, -150, -30, 6, 1)
    lv.coin_arc(162, 22, 8, -150, -30, 6, 2)
    lv.coin(161, 3, 3, gem=True)
    lv.coin_line(204, 14, 220, 13, 4, 2)
    lv.coin_arc(258, 18, 9, -140, -40, 5, 2)
    lv.write(os.path.join(OUT, "level9.tmj"))


def level10():
    """Ostrich Race: a long straight sprint across a space station's deck, pylons hanging
    further and further apart: long swings, long flights, and a wide gap with nothing above.
    The pylons hang low enough to be in sight from the deck, and the roof above them once the
    racer swings, so a racer on any screen sees where the rope will catch."""
    lv = Level(360, 36, "Backgrounds/space01")
    base, roof = 4, 18
    lv.floor([(-12, base), (360, base)], -6)
    lv.box(-12, base, -10, roof + 4)
    lv.box(358, base, 360, roof + 4)
    # The deck's roof in pieces: each a pylon's beam, the gaps between them growing.
    x = -12
    for length, gap in [(40, 8), (30, 9), (26, 10), (24, 11), (22, 12), (24, 13), (20, 15),
                        (34, 0)]:
        lv.box(x, roof, x + length, roof + 4)
        lv.box(x + length - 3, roof - 6, x + length, roof)  # the pylon at the beam's end
        x += length + gap
    lv.box(x - 34, roof, 360, roof + 4)
    lv.box(9, roof - 8, 11, roof)  # a first pylon over the run-up, in sight from the start
    for hx in (70, 150, 230, 300):  # deck hatches to jump
        lv.wall([(hx, base), (hx + 6, base), (hx + 5, base + 3), (hx + 1, base + 3)])
    lv.point("Markers", "Start", 2, base + 0.6)
    finish(lv, 342, 356, base, roof, -6)
    route(lv, [(40, 11), (90, 11), (140, 11), (190, 11), (240, 11), (290, 11), (330, 10),
               (349, 8)])
    lv.coin_line(6, 5, 18, 5, 5, 0)
    for cx in (60, 120, 180, 240, 300):
        lv.coin_arc(cx, roof, 9, -135, -45, 5, 1 + cx // 120)
    lv.coin(73, 9, 2, gem=True)
    lv.coin(233, 9, 3, gem=True)
    lv.write(os.path.join(OUT, "level10.tmj"))


def level11():
    """Cretan Labyrinth: on the moon, through the maze's walls: under a wall hanging from the
    roof, over one rising from the floor, again and again, closer each time."""
    lv = Level(320, 46, "Backgrounds/space02")
    base, top = 4, 26
    lv.floor([(-12, base), (320, base)], -6)
    lv.ceiling([(-12, top), (320, top)], 46)
    lv.box(-12, base, -10, top)
    lv.box(318, base, 320, top)
    x = 30
    for i, gap in enumerate([26, 24, 22, 22, 20, 20, 18, 18, 18, 20]):
        if i % 2 == 0:
            lv.box(x, top - 12, x + 3, top)  # hanging: go under
        else:
            lv.box(x, base, x + 3, base + 10)  # standing: go over
        x += gap
    lv.point("Markers", "Start", 2, base + 0.6)
    finish(lv, 302, 316, base, top, -6)
    pts = []
    x = 30
    for i, gap in enumerate([26, 24, 22, 22, 20, 20, 18, 18, 18, 20]):
        pts.append((x + 1.5, 9 if i % 2 == 0 else 19))
        x += gap
    route(lv, pts + [(300, 12), (309, 10)])
    lv.coin_line(6, 5, 18, 5, 5, 0)
    for i, (px, py) in enumerate(pts):
        lv.coin(px, py, min(5, 1 + i // 3), gem=(i == 5))
    lv.write(os.path.join(OUT, "level11.tmj"))


def level12():
    """Deep Blue: from a ledge high on the left down into the trench, past coral arches and a
    wreck on the sea floor, and the long climb up the far wall to the finish."""
    lv = Level(340, 80, "Backgrounds/level4_bg")
    lv.floor([(-12, 48), (24, 48), (30, 40), (60, 34), (90, 22), (120, 12), (200, 12),
              (230, 22), (260, 34), (290, 44), (340, 44)], -6)
    lv.ceiling([(-12, 66), (60, 66), (90, 48), (120, 34), (200, 34), (230, 44), (260, 54),
                (290, 62), (340, 62)], 80)
    lv.box(-12, 48, -10, 66)
    lv.box(338, 44, 340, 62)
    lv.wall([(140, 12), (142, 12), (143, 17), (150, 19), (157, 17), (158, 12), (160, 12),
             (160, 21), (140, 21)])  # a coral arch
    lv.wall([(170, 12), (186, 12), (184, 17), (172, 17)])  # the wreck's hull
    lv.box(177, 17, 178, 23)  # its mast
    for cx, cy in [(70, 50), (104, 38), (218, 44), (248, 52), (276, 58)]:  # hanging coral
        lv.wall(disc(cx, cy, 2, 8))
    lv.point("Markers", "Start", 2, 48.6)
    finish(lv, 322, 336, 44, 62, -6)
    route(lv, [(40, 50), (72, 42), (100, 30), (130, 22), (150, 28), (165, 22), (192, 24),
               (222, 32), (252, 42), (282, 50), (310, 50), (329, 48)])
    lv.coin_line(6, 49, 18, 49, 4, 0)
    lv.coin_line(40, 48, 80, 36, 6, 1)
    lv.coin(150, 14.5, 3, gem=True)  # under the arch
    lv.coin_line(122, 16, 136, 16, 4, 2)
    lv.coin_arc(178, 34, 10, -150, -30, 6, 2)
    lv.coin_line(232, 30, 282, 50, 8, 3)
    lv.coin(316, 50, 4, gem=True)
    lv.write(os.path.join(OUT, "level12.tmj"))


def level13():
    """Yellow Brick Road: a road that winds over hills and through dales under a tunnel of
    trees, past the scarecrow's field and round the tornado to the city gates."""
    lv = Level(380, 56, "Backgrounds/endlesssky")
    road = wave(-12, 300, 14, 8, 100, step=5) + [(306, 12), (380, 12)]
    lv.floor(road, -6)
    lv.ceiling([(x, y + 17) for x, y in wave(-12, 300, 14, 8, 100, step=5)] +
               [(306, 30), (380, 30)], 56)
    lv.box(-12, 0, -10, 40)
    lv.box(378, 12, 380, 30)
    for x in (60, 160, 260):  # scarecrows on the hill tops
        y = 14 + 8 * math.sin(2 * math.pi * x / 100)
        lv.wall([(x, y - 1), (x + 1, y - 1), (x + 1, y + 4), (x + 2.5, y + 4), (x + 2.5, y + 5),
                 (x - 1.5, y + 5), (x - 1.5, y + 4), (x, y + 4)])
    lv.wall([(318, 30), (326, 30), (323, 24), (322, 21), (321, 24)])  # the tornado's funnel
    lv.point("Markers", "Start", 2, 14 + 8 * math.sin(2 * math.pi * 2 / 100) + 0.6)
    finish(lv, 362, 376, 12, 30, -6)
    route(lv, [(x, y + 8) for x, y in wave(20, 300, 14, 8, 100, step=20)] +
          [(322, 18), (350, 20), (369, 16)])
    lv.coin_line(6, 16, 14, 18, 3, 0)
    for i, (x, y) in enumerate(wave(30, 290, 14, 8, 100, step=26)):
        lv.coin(x, y + 4, min(5, 1 + i // 3), gem=(i in (4, 9)))
    lv.coin_arc(322, 30, 9, -160, -20, 7, 3)
    lv.write(os.path.join(OUT, "level13.tmj"))


def level14():
    """The old fort: a gauntlet of narrow doors and low gates between the keeps, a sunken
    courtyard, and the last tower's stair to the finish."""
    lv = Level(400, 52, "Backgrounds/level7_bg")
    base, top = 4, 24
    lv.floor([(-12, base), (110, base), (112, -4), (150, -4), (152, base), (300, base),
              (300, 10), (340, 10), (340, 16), (400, 16)], -8)
    lv.ceiling([(-12, top), (150, top), (152, 30), (200, 30), (202, top), (300, top),
                (300, 28), (340, 28), (340, 34), (400, 34)], 52)
    lv.box(-12, base, -10, top)
    lv.box(398, 16, 400, 34)
    for x, gap_lo, gap_hi in [(40, 8, 16), (70, 11, 19), (170, 6, 14), (220, 13, 21),
                              (250, 7, 15), (280, 10, 18)]:
        lv.box(x, base, x + 3, gap_lo)  # a door: wall below and above the opening
        lv.box(x, gap_hi, x + 3, top if x < 150 or x > 201 else 30)
    lv.box(128, top - 6, 131, top)  # over the courtyard
    lv.point("Markers", "Start", 2, base + 0.6)
    finish(lv, 380, 394, 16, 34, -8)
    route(lv, [(41.5, 12), (71.5, 15), (100, 14), (130, 12), (160, 15), (171.5, 10),
               (195, 14), (221.5, 17), (251.5, 11), (281.5, 14), (310, 17), (345, 23),
               (387, 20)])
    lv.coin_line(6, 5, 18, 5, 5, 0)
    for x, y in [(41.5, 12), (71.5, 15), (171.5, 10), (221.5, 17), (251.5, 11), (281.5, 14)]:
        lv.coin(x, y, 2)
    lv.coin(131, -2, 4, gem=True)
    lv.coin_arc(186, 30, 12, -140, -40, 6, 3)
    lv.coin_line(304, 13, 336, 13, 6, 3)
    lv.coin(360, 20, 5, gem=True)
    lv.write(os.path.join(OUT, "level14.tmj"))


def level15():
    """Above the clouds: islands in the sky with shafts between them, up and down and up
    again, the anchors few and far, the finish on the highest island."""
    lv = Level(420, 80, "Backgrounds/endlesssky")
    lv.floor([(-12, 10), (50, 10), (54, 2), (96, 2), (100, 20), (150, 20), (154, 8),
              (196, 8), (204, 24), (250, 24), (254, 12), (300, 12), (308, 30), (420, 30)], -6)
    lv.ceiling([(-12, 28), (60, 28), (64, 22), (92, 22), (96, 38), (156, 38), (160, 28),
                (192, 28), (198, 38), (256, 38), (260, 30), (296, 30), (302, 44), (420, 44)],
               80)
    lv.box(-12, 10, -10, 28)
    lv.box(418, 30, 420, 44)
    for cx, cy in [(124, 32), (228, 35), (330, 41), (380, 41)]:  # hanging cloud knots
        lv.wall(disc(cx, cy, 2, 8))
    lv.box(120, 20, 128, 24)
    lv.box(224, 24, 232, 26)
    lv.box(350, 30, 356, 36)
    lv.point("Markers", "Start", 2, 10.6)
    finish(lv, 402, 416, 30, 44, -6)
    route(lv, [(40, 18), (76, 12), (104, 28), (140, 29), (176, 18), (206, 32), (240, 33),
               (278, 22), (310, 38), (353, 40), (380, 38), (409, 36)])
    lv.coin_line(6, 11, 18, 11, 4, 0)
    lv.coin_line(62, 6, 90, 6, 6, 2)
    lv.coin_line(160, 12, 190, 12, 6, 3)
    lv.coin(228, 32, 4, gem=True)
    lv.coin_line(262, 16, 292, 16, 6, 4)
    lv.coin_arc(353, 48, 10, -150, -30, 6, 4)
    lv.coin(395, 36, 5, gem=True)
    lv.write(os.path.join(OUT, "level15.tmj"))


def level16():
    """Immortal Snail: up the snail's trail, a long slow ramp under a rising roof, over its
    great shell, past its feelers, to a garden wall at the top."""
    lv = Level(220, 46, "Backgrounds/level6_bg")
    lv.floor([(-12, 4), (70, 4), (130, 14), (220, 14)], -6)
    lv.ceiling([(-12, 22), (70, 22), (130, 32), (220, 32)], 46)
    lv.box(-12, 4, -10, 22)
    lv.box(218, 14, 220, 32)
    shell = disc(100, 15, 6, 14)
    lv.wall(shell)
    lv.wall([(110, 10), (120, 12), (121, 15), (118, 16), (112, 14)])  # the snail's head
    lv.box(118, 16, 118.6, 20)  # a feeler
    lv.box(120, 16, 120.6, 21)
    lv.box(40, 16, 43, 22)  # a root through the roof
    lv.box(160, 26, 163, 32)
    lv.point("Markers", "Start", 2, 4.6)
    finish(lv, 202, 216, 14, 32, -6)
    route(lv, [(30, 12), (60, 14), (84, 18), (100, 25), (118, 24), (140, 22), (170, 21),
               (190, 20), (209, 18)])
    lv.coin_line(6, 5, 16, 5, 4, 0)
    lv.coin_arc(100, 15, 8, 150, 30, 7, 1)
    lv.coin(100, 24.5, 2, gem=True)  # over the top of the shell
    lv.coin_line(170, 17, 194, 17, 5, 1)
    lv.write(os.path.join(OUT, "level16.tmj"))


def level17():
    """Rope 'n' Roll: rolling hills under rolling clouds, boulders to roll over, a short bright
    race to open the league."""
    lv = Level(200, 40, "Backgrounds/endlesssky")
    lv.floor(wave(-12, 200, 5, 1.8, 40, step=4), -6)
    lv.ceiling(wave(-12, 200, 22, 2.5, 56, step=4, phase=1.0), 40)
    lv.box(-12, 0, -10, 26)
    lv.box(198, 0, 200, 26)
    for cx in (60, 112, 150):
        lv.wall(disc(cx, 5 + 1.8 * math.sin(2 * math.pi * cx / 40) + 2.5, 3, 12))
    lv.point("Markers", "Start", 2, 5 + 1.8 * math.sin(2 * math.pi * 2 / 40) + 0.6)
    y_end = 5 + 1.8 * math.sin(2 * math.pi * 190 / 40)
    finish(lv, 182, 196, round(y_end, 2), 22, -6)
    route(lv, [(30, 13), (60, 15), (86, 13), (112, 15), (132, 13), (150, 15), (172, 12),
               (189, 10)])
    lv.coin_line(8, 7, 20, 7, 4, 0)
    for cx in (60, 112, 150):
        lv.coin_arc(cx, 8, 5.5, 150, 30, 5, 1)
    lv.coin(131, 16, 2, gem=True)
    lv.write(os.path.join(OUT, "level17.tmj"))


LEVELS = {1: level1, 2: level2, 3: level3, 4: level4, 5: level5, 7: level7, 8: level8, 9: level9,
          10: level10, 11: level11, 12: level12, 13: level13, 14: level14, 15: level15,
          16: level16, 17: level17}


if __name__ == "__main__":
    wanted = [int(a) for a in sys.argv[1:]] or sorted(LEVELS)
    for n in wanted:
        LEVELS[n]()
