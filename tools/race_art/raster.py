"""Rasterising our SVG pictures the way the game does it (SDL_image's SVG loader), for pictures
that are too big to rasterise at every load: the level backgrounds are stored as JPEG (opaque,
quick to decode) and the previews as PNG.
"""
import ctypes
import ctypes.util
import os
import re

sdl = ctypes.CDLL(ctypes.util.find_library("SDL2") or "libSDL2-2.0.so.0")
img = ctypes.CDLL(ctypes.util.find_library("SDL2_image") or "libSDL2_image-2.0.so.0")


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("w", ctypes.c_int),
                ("h", ctypes.c_int)]


class Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]


SurfaceP = ctypes.POINTER(Surface)
sdl.SDL_RWFromConstMem.restype = ctypes.c_void_p
sdl.SDL_CreateRGBSurfaceWithFormat.restype = SurfaceP
sdl.SDL_ConvertSurfaceFormat.restype = SurfaceP
sdl.SDL_ConvertSurfaceFormat.argtypes = [SurfaceP, ctypes.c_uint32, ctypes.c_uint32]
sdl.SDL_UpperBlit.argtypes = [SurfaceP, ctypes.POINTER(Rect), SurfaceP, ctypes.POINTER(Rect)]
sdl.SDL_UpperBlitScaled.argtypes = [SurfaceP, ctypes.POINTER(Rect), SurfaceP,
                                    ctypes.POINTER(Rect)]
sdl.SDL_FreeSurface.argtypes = [SurfaceP]
img.IMG_LoadSizedSVG_RW.restype = SurfaceP
img.IMG_LoadSizedSVG_RW.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
img.IMG_Load.restype = SurfaceP
img.IMG_SavePNG.argtypes = [SurfaceP, ctypes.c_char_p]
img.IMG_SaveJPG.argtypes = [SurfaceP, ctypes.c_char_p, ctypes.c_int]
ARGB8888 = 0x16362004


def size_of(text):
    w = re.search(r'<svg[^>]*\swidth="([\d.]+)"', text)
    h = re.search(r'<svg[^>]*\sheight="([\d.]+)"', text)
    return float(w.group(1)), float(h.group(1))


def rasterise(text, width=None, height=None):
    """An SVG document as an ARGB surface, at its own size unless one is given."""
    w, h = size_of(text)
    width = round(width or w)
    height = round(height or h)
    data = text.encode()
    rw = sdl.SDL_RWFromConstMem(data, len(data))
    s = img.IMG_LoadSizedSVG_RW(rw, width, height)
    if not s:
        raise SystemExit("an SVG picture could not be rasterised")
    out = sdl.SDL_ConvertSurfaceFormat(s, ARGB8888, 0)
    sdl.SDL_FreeSurface(s)
    return out


def pixels(surface):
    """Rows of (r, g, b, a) tuples."""
    s = surface.contents
    buf = (ctypes.c_uint8 * (s.pitch * s.h)).from_address(s.pixels)
    rows = []
    for y in range(s.h):
        row = []
        base = y * s.pitch
        for x in range(s.w):
            b, g, r, a = buf[base + 4 * x: base + 4 * x + 4]
            row.append((r, g, b, a))
        rows.append(row)
    return rows


def save(surface, file, quality=90):
    os.makedirs(os.path.dirname(file), exist_ok=True)
    if file.endswith(".jpg"):
        ok = img.IMG_SaveJPG(surface, file.encode(), quality) == 0
    else:
        ok = img.IMG_SavePNG(surface, file.encode()) == 0
    if not ok:
        raise SystemExit(f"{file}: cannot be written")


def load(file):
    s = img.IMG_Load(file.encode())
    if not s:
        raise SystemExit(f"{file}: cannot be read")
    out = sdl.SDL_ConvertSurfaceFormat(s, ARGB8888, 0)
    sdl.SDL_FreeSurface(s)
    return out


def blank(width, height):
    return sdl.SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, ARGB8888)


def blit(src, dst, x, y, w=None, h=None):
    s = src.contents
    r = Rect(x, y, w or s.w, h or s.h)
    if w is None and h is None:
        sdl.SDL_UpperBlit(src, None, dst, ctypes.byref(r))
    else:
        sdl.SDL_UpperBlitScaled(src, None, dst, ctypes.byref(r))
