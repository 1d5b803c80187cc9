"""Independent readers for the kit's tests: Pillow for pictures, ezdxf for DXF drawings and
scikit-image's marching squares for contour lines. Each command writes plain lines to a file.

  pixels IMAGE OUT fx fy ...   width, height, then "r g b" at each fraction of the image (y down)
  dxf FILE OUT                 one line per entity: type, then its points (or its text)
  contours GRID LEVEL OUT      GRID holds "nx ny" then values z[i + nx*j]; one "x y" per vertex
"""
import sys


def pixels(image, out, coords):
    from PIL import Image
    with Image.open(image) as im:
        rgb = im.convert("RGB")
        w, h = rgb.size
        lines = [f"{w} {h}"]
        for fx, fy in zip(coords[0::2], coords[1::2]):
            x = min(w - 1, max(0, int(float(fx) * w)))
            y = min(h - 1, max(0, int(float(fy) * h)))
            lines.append("%d %d %d" % rgb.getpixel((x, y)))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def dxf(path, out):
    import ezdxf
    doc = ezdxf.readfile(path)
    lines = []
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "POLYLINE":
            pts = " ".join("%.3f %.3f" % (v.dxf.location.x, v.dxf.location.y) for v in e.vertices)
            lines.append(f"POLYLINE {int(e.is_closed)} {pts}")
        elif kind == "TEXT":
            lines.append(f"TEXT {e.dxf.insert.x:.3f} {e.dxf.insert.y:.3f} {e.dxf.text}")
        else:
            lines.append(kind)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def contours(grid, level, out):
    import numpy as np
    from skimage import measure
    with open(grid) as f:
        words = f.read().split()
    nx, ny = int(words[0]), int(words[1])
    z = np.array([float(w) for w in words[2:2 + nx * ny]]).reshape(ny, nx)  # rows are j, columns i
    lines = []
    for c in measure.find_contours(z, float(level)):
        for row, col in c:
            lines.append("%.9f %.9f" % (col, row))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "pixels":
        pixels(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif command == "dxf":
        dxf(sys.argv[2], sys.argv[3])
    elif command == "contours":
        contours(sys.argv[2], sys.argv[3], sys.argv[4])
