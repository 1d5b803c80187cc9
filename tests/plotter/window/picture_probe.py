#!/usr/bin/python3
"""Colour probes of a picture for the plotter's export tests.

usage: picture_probe.py PICTURE QUERY...
Each query is "kind:x:y:reach" with x and y as fractions of the picture's width and height
(from the top left); kind "red" or "blue". One line is printed per query: 1 when a pixel of
that kind lies within reach pixels of the point, else 0. The first line gives the size.
"""
import sys
from PIL import Image

image = Image.open(sys.argv[1]).convert("RGB")
w, h = image.size
px = image.load()
print(w, h)


def of_kind(rgb, kind):
    r, g, b = rgb
    if kind == "red":
        return r > 150 and g < 110 and b < 110
    if kind == "blue":
        return b > 150 and r < 110 and g < 110
    return False


for query in sys.argv[2:]:
    kind, fx, fy, reach = query.split(":")
    x, y, reach = int(float(fx) * w), int(float(fy) * h), int(reach)
    found = 0
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            xx, yy = x + dx, y + dy
            if 0 <= xx < w and 0 <= yy < h and of_kind(px[xx, yy], kind):
                found = 1
    print(found)
