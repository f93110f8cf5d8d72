"""Writes Tiled JSON maps (.tmj) for Vantrel levels from shapes given in world units.

World units have y pointing up; Tiled's pixels have y pointing down. One world unit is
PPU pixels (the map's tile size), so a level opens in the Tiled editor at a sensible scale.
"""
import json

PPU = 32


class Level:
    def __init__(self, width_units, height_units, theme=None):
        # The map covers x from 0 to width and y from 0 to height (world units); the game puts
        # the world origin at the map's bottom-left corner. Shapes may reach outside.
        self.width = width_units
        self.height = height_units
        self.top = height_units
        self.next_id = 1
        self.layers = {}
        # The level's look: the background picture's name, which the art keys its walls on.
        self.theme = theme

    def _px(self, x, y):
        return x * PPU, (self.top - y) * PPU

    def _object(self, layer, obj):
        obj.setdefault("name", "")
        obj["id"] = self.next_id
        obj.setdefault("type", "")
        obj.setdefault("rotation", 0)
        obj.setdefault("visible", True)
        obj.setdefault("width", 0)
        obj.setdefault("height", 0)
        self.next_id += 1
        self.layers.setdefault(layer, []).append(obj)
        return obj

    def point(self, layer, name, x, y, properties=None):
        px, py = self._px(x, y)
        obj = {"name": name, "point": True, "x": px, "y": py}
        if properties:
            obj["properties"] = properties
        return self._object(layer, obj)

    def rect(self, layer, name, x0, y0, x1, y1, properties=None):
        """A rectangle between world corners (x0, y0) and (x1, y1)."""
        left, right = min(x0, x1), max(x0, x1)
        bottom, top = min(y0, y1), max(y0, y1)
        px, py = self._px(left, top)
        obj = {"name": name, "x": px, "y": py, "width": (right - left) * PPU,
               "height": (top - bottom) * PPU}
        if properties:
            obj["properties"] = properties
        return self._object(layer, obj)

    def wall(self, points):
        """A wall polygon from world points."""
        ox, oy = self._px(*points[0])
        poly = []
        for x, y in points:
            px, py = self._px(x, y)
            poly.append({"x": round(px - ox, 3), "y": round(py - oy, 3)})
        return self._object("Walls", {"x": ox, "y": oy, "polygon": poly})

    def floor(self, points, bottom):
        """Ground along a line of world points (left to right), solid down to `bottom`."""
        pts = list(points)
        return self.wall(pts + [(pts[-1][0], bottom), (pts[0][0], bottom)])

    def ceiling(self, points, top):
        """A roof along a line of world points (left to right), solid up to `top`."""
        pts = list(points)
        return self.wall([(pts[0][0], top), (pts[-1][0], top)] + pts[::-1])

    def box(self, x0, y0, x1, y1):
        return self.wall([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])

    def coin(self, x, y, tier=0, gem=False, layer="Coins", name=""):
        props = [{"name": "tier", "type": "int", "value": tier}]
        if gem:
            props.append({"name": "gem", "type": "bool", "value": True})
        return self.point(layer, name, x, y, props)

    def coin_arc(self, cx, cy, radius, a0, a1, count, tier=0):
        import math
        for i in range(count):
            a = math.radians(a0 + (a1 - a0) * i / max(1, count - 1))
            self.coin(round(cx + radius * math.cos(a), 2), round(cy + radius * math.sin(a), 2), tier)

    def coin_line(self, x0, y0, x1, y1, count, tier=0):
        for i in range(count):
            t = i / max(1, count - 1)
            self.coin(round(x0 + (x1 - x0) * t, 2), round(y0 + (y1 - y0) * t, 2), tier)

    def to_json(self):
        order = ["Walls", "Markers", "Route1", "Coins", "BonusCoins", "Podium", "Tutorial"]
        names = sorted(self.layers, key=lambda n: order.index(n) if n in order else len(order))
        layers = []
        for i, name in enumerate(names, start=1):
            layers.append({"id": i, "name": name, "type": "objectgroup", "draworder": "topdown",
                           "opacity": 1, "visible": True, "x": 0, "y": 0,
                           "objects": self.layers[name]})
        return {
            "type": "map", "version": "1.10", "tiledversion": "1.10.2",
            "orientation": "orthogonal", "renderorder": "right-down", "infinite": False,
            "width": int(self.width), "height": int(self.height),
            "tilewidth": PPU, "tileheight": PPU,
            "nextlayerid": len(layers) + 1, "nextobjectid": self.next_id,
            "properties": [{"name": "pixels_per_unit", "type": "float", "value": PPU}] +
                          ([{"name": "theme", "type": "string", "value": self.theme}]
                           if self.theme else []),
            "tilesets": [], "layers": layers,
        }

    def write(self, path):
        with open(path, "w") as f:
            json.dump(self.to_json(), f, indent=1)
            f.write("\n")
