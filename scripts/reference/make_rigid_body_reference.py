#!/usr/bin/python3
"""Writes the reference conversions of the internal coordinates of rigid-body molecules as the
control-file reader applies them: a coordinate system (KIND) written as -(10 source + target)
asks for a conversion between spherical (r, theta, phi), Cartesian (x, y, z) and cylindrical
(rho, phi, z) coordinates, and an angle unit (DEG) written negative turns angles given in radians
into degrees.

Regenerate with:
  /usr/bin/python3 scripts/reference/make_rigid_body_reference.py > tests/data/refinement_phases/rigid_body_conversions.txt

Source: the coordinate definitions themselves, evaluated with numpy in double precision
(numpy.sin, numpy.cos, numpy.arctan2, numpy.arccos, numpy.hypot, numpy.degrees), independent of
the library's point conversions.
"""
import numpy as np

KINDS = [-1, -2, -10, -12, -20, -21, 0, 1, 2, 3]
DEGS = [1, 0, -1]


def angle(v, radians):
    return v if radians else np.radians(v)


def out_angle(v, radians):
    return v if radians else np.degrees(v)


def sph_to_cart(r, th, ph):
    return np.array([r * np.sin(th) * np.cos(ph), r * np.sin(th) * np.sin(ph), r * np.cos(th)])


def cyl_to_cart(rho, ph, z):
    return np.array([rho * np.cos(ph), rho * np.sin(ph), z])


def cart_to_sph(v):
    r = float(np.sqrt(np.dot(v, v)))
    if r == 0.0:
        return 0.0, 0.0, 0.0
    th = float(np.arccos(np.clip(v[2] / r, -1.0, 1.0)))
    ph = float(np.arctan2(v[1], v[0]))
    return r, th, ph


def cart_to_cyl(v):
    return float(np.hypot(v[0], v[1])), float(np.arctan2(v[1], v[0])), float(v[2])


def convert(kind, deg, p):
    """The internal coordinates after the conversion of KIND, in the units DEG asks for."""
    radians = deg < 1  # the conversions work in degrees only for DEG >= 1
    a, b, c = p
    if kind == -1:
        out = sph_to_cart(a, angle(b, radians), angle(c, radians))
    elif kind == -2:
        rho, ph, z = cart_to_cyl(sph_to_cart(a, angle(b, radians), angle(c, radians)))
        out = [rho, out_angle(ph, radians), z]
    elif kind == -10:
        r, th, ph = cart_to_sph(np.array([a, b, c]))
        out = [r, out_angle(th, radians), out_angle(ph, radians)]
    elif kind == -12:
        rho, ph, z = cart_to_cyl(np.array([a, b, c]))
        out = [rho, out_angle(ph, radians), z]
    elif kind == -20:
        r, th, ph = cart_to_sph(cyl_to_cart(a, angle(b, radians), c))
        out = [r, out_angle(th, radians), out_angle(ph, radians)]
    elif kind == -21:
        out = cyl_to_cart(a, angle(b, radians), c)
    else:
        out = [a, b, c]
    out = [float(x) for x in out]
    if deg < 0:
        # Angles written in radians become degrees: two of the target's coordinates for the
        # spherical and distance-angle-torsion systems, one for the cylindrical system.
        if kind in (-20, -10, 0, 3):
            out[1] = float(np.degrees(out[1]))
            out[2] = float(np.degrees(out[2]))
        elif kind in (-12, -2, 2):
            out[1] = float(np.degrees(out[1]))
    return out


def final_kind(kind):
    return {-21: 1, -1: 1, -20: 0, -10: 0, -12: 2, -2: 2}.get(kind, kind)


def main():
    print("# Rigid-body internal coordinates: KIND DEG, orientation THETA PHI CHI of the first atom,")
    print("# internal coordinates of the first atom and of a second atom as written, then the same")
    print("# after reading, and KIND DEG after the phase. Made by scripts/reference/make_rigid_body_reference.py.")
    for kind in KINDS:
        for deg in DEGS:
            radians = deg < 1
            # Inputs in the unit the file uses: angles as degrees, or as radians.
            if kind in (-1, -2, 0):
                first = [1.5, 35.0, 120.0]
                second = [2.25, 100.0, -60.0]
            elif kind in (-10, -12, 1):
                first = [0.3, -1.2, 0.8]
                second = [-1.1, 0.4, -0.25]
            elif kind in (-20, -21, 2):
                first = [1.2, 150.0, 0.7]
                second = [0.9, -45.0, -1.3]
            else:
                first = [1.54, 109.5, 60.0]
                second = [1.09, 120.0, -175.0]
            if radians:
                idx = [1, 2] if kind in (-1, -2, 0, 3) else ([1] if kind in (-20, -21, 2) else [])
                for v in (first, second):
                    for i in idx:
                        v[i] = round(float(np.radians(v[i])), 6)
            orientation = [40.0, 75.0, 30.0] if not radians else [0.7, 1.3, 0.5]
            o = list(orientation)
            if deg < 0:
                o = [float(np.degrees(x)) for x in o]
            f = convert(kind, deg, first)
            s = convert(kind, deg, second)
            fields = [kind, deg] + orientation + first + second + o + f + s + [final_kind(kind), abs(deg)]
            print(" ".join(repr(x) if isinstance(x, float) else str(x) for x in fields))


if __name__ == "__main__":
    main()
