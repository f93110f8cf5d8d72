"""A contact sheet of SVG pictures, rasterised as the game does it (SDL_image's SVG loader).

    tools/race_art/preview.py --out sheet.png [--scale 1] [--columns 6] FILE.svg...

Each picture sits on a grey checkerboard, so transparent parts show.
"""
import argparse
import ctypes

from raster import ARGB8888, Rect, img, sdl, size_of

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
