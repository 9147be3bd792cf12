#!/usr/bin/python3
"""The yardstick of the gallery's benchmark: composes the wall textures of a
WAD with python3-omg and PIL (Debian's packages) and writes them into one
HTML page as PNG data URIs, as `keldrave --gallery` does; or, with --png,
saves each as a PNG file in a folder, as `keldrave --png` does. Each patch
is decoded once. Usage: omg_gallery.py WAD PAGE, omg_gallery.py --png DIR WAD"""
import base64
import io
import os
import sys

import omg
import omg.txdef
from omg.lump import Graphic
from omg.palette import Palette
from PIL import Image


def composed(wad_path):
    """Each wall texture's name and its image, in name order."""
    wad = omg.WAD(wad_path)
    palette = Palette(wad.data["PLAYPAL"].data[:768]) if "PLAYPAL" in wad.data else None
    # A patch's lump: the one between the patch markers, else any of its name.
    lumps = {}
    for group in (wad.data, wad.graphics, wad.sprites, wad.patches):
        for name, lump in group.items():
            lumps[name.upper()] = lump
    textures = omg.txdef.Textures(wad.txdefs)
    pictures = {}
    for name in sorted(textures):
        texture = textures[name]
        image = Image.new("RGBA", (texture.width, texture.height), (0, 0, 0, 0))
        for patch in texture.patches:
            key = patch.name.upper()
            if key not in pictures:
                lump = lumps.get(key)
                pictures[key] = None if lump is None else Graphic(lump.data, palette=palette).to_Image("RGBA")
            if pictures[key] is not None:
                image.paste(pictures[key], (patch.x, patch.y), pictures[key])
        yield name, image


def main(wad_path, page_path):
    with open(page_path, "w", encoding="utf-8") as page:
        page.write("<!DOCTYPE html>\n<html><head><meta charset='utf-8'></head><body>\n")
        for name, image in composed(wad_path):
            png = io.BytesIO()
            image.save(png, "PNG")
            page.write("<img data-texture='%s' src='data:image/png;base64,%s'>\n"
                       % (name, base64.b64encode(png.getvalue()).decode("ascii")))
        page.write("</body></html>\n")


def png_files(wad_path, folder):
    os.makedirs(folder, exist_ok=True)
    for name, image in composed(wad_path):
        image.save(os.path.join(folder, name.replace("\\", "^").replace("/", "%2F") + ".png"), "PNG")


if __name__ == "__main__":
    if sys.argv[1] == "--png":
        png_files(sys.argv[3], sys.argv[2])
    else:
        main(sys.argv[1], sys.argv[2])
