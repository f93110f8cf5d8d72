"""A contact sheet of SVG pictures, rasterised as the game does it (SDL_image's SVG loader).

    tools/race_art/preview.py --out sheet.png [--scale 1] [--columns 6] FILE.svg...

Each picture sits on a grey checkerboard, so transparent parts show.
"""
import argparse
import ctypes
import ctypes.util
import re

sdl = ctypes.CDLL(ctypes.util.find_library("SDL2") or "libSDL2-2.0.so.0")
img = ctypes.CDLL(ctypes.util.find_library("SDL2_image") or "libSDL2_image-2.0.so.0")


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("w", ctypes.c_int),
                ("h", ctypes.c_int)]


class Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]


sdl.SDL_CreateRGBSurfaceWithFormat.restype = ctypes.POINTER(Surface)
sdl.SDL_RWFromConstMem.restype = ctypes.c_void_p
img.IMG_LoadSizedSVG_RW.restype = ctypes.POINTER(Surface)
img.IMG_LoadSizedSVG_RW.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
sdl.SDL_UpperBlit.argtypes = [ctypes.POINTER(Surface), ctypes.POINTER(Rect),
                              ctypes.POINTER(Surface), ctypes.POINTER(Rect)]
sdl.SDL_FillRect.argtypes = [ctypes.POINTER(Surface), ctypes.POINTER(Rect), ctypes.c_uint32]
img.IMG_SavePNG.argtypes = [ctypes.POINTER(Surface), ctypes.c_char_p]
ARGB8888 = 0x16362004


def size_of(svg):
    w = re.search(r'<svg[^>]*\swidth="([\d.]+)"', svg)
    h = re.search(r'<svg[^>]*\sheight="([\d.]+)"', svg)
    return float(w.group(1)), float(h.group(1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--scale", type=float, default=1.0)
    p.add_argument("--columns", type=int, default=6)
    p.add_argument("files", nargs="+")
    a = p.parse_args()
    pics = []
    for f in a.files:
        data = open(f, "rb").read()
        w, h = size_of(data.decode())
        w, h = max(1, round(w * a.scale)), max(1, round(h * a.scale))
        rw = sdl.SDL_RWFromConstMem(data, len(data))
        s = img.IMG_LoadSizedSVG_RW(rw, w, h)
        if not s:
            raise SystemExit(f"{f}: cannot be rasterised")
        pics.append(s)
    cols = min(a.columns, len(pics))
    cell_w = max(s.contents.w for s in pics) + 8
    cell_h = max(s.contents.h for s in pics) + 8
    rows = (len(pics) + cols - 1) // cols
    sheet = sdl.SDL_CreateRGBSurfaceWithFormat(0, cols * cell_w, rows * cell_h, 32, ARGB8888)
    sdl.SDL_FillRect(sheet, None, 0xFF9A9A9A)
    for y in range(0, rows * cell_h, 16):
        for x in range(0, cols * cell_w, 16):
            if (x // 16 + y // 16) % 2:
                sdl.SDL_FillRect(sheet, ctypes.byref(Rect(x, y, 16, 16)), 0xFFB8B8B8)
    for i, s in enumerate(pics):
        r = Rect((i % cols) * cell_w + 4, (i // cols) * cell_h + 4, 0, 0)
        sdl.SDL_UpperBlit(s, None, sheet, ctypes.byref(r))
    img.IMG_SavePNG(sheet, a.out.encode())


if __name__ == "__main__":
    main()
