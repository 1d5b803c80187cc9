#!/usr/bin/python3
"""Reference table of the 3-D viewer's view quaternions, made with scipy's Rotation.

Each line is one case:
  AXANG angle ax ay az | w x y z          rotation by angle (degrees) about the axis (a quaternion
                                          and its negative are one rotation: compare up to the sign)
  PROD  angle1 axis1 angle2 axis2 | w x y z   product p q of the two rotations (q applied first)
  MATRIX angle ax ay az | r11 r12 r13 r21 r22 r23 r31 r32 r33   rotation matrix, row by row
  TOAXIS w x y z | angle ux uy uz         angle (degrees, 0..360) and unit axis of a unit quaternion

Run: /usr/bin/python3 scripts/reference/gen_viewer_quaternion_reference.py > tests/data/viewer3d/quaternion_reference.txt
"""
import numpy as np
from scipy.spatial.transform import Rotation

rng = np.random.default_rng(20261220)


def rotation(angle, axis):
    axis = np.asarray(axis, float)
    return Rotation.from_rotvec(np.radians(angle) * axis / np.linalg.norm(axis))


def fmt(values):
    return " ".join(f"{v:.8f}" for v in values)


print("# view quaternions from scipy.spatial.transform.Rotation " + __import__("scipy").__version__)
cases = [(90.0, (0, 0, 2)), (180.0, (1, 0, 0)), (30.0, (1, 1, 1)), (-45.0, (0, 1, 0)), (270.0, (0, 0, 1))]
for _ in range(6):
    cases.append((float(rng.uniform(-350, 350)), tuple(rng.normal(size=3))))
for angle, axis in cases:
    r = rotation(angle, axis)
    x, y, z, w = r.as_quat()
    print("AXANG", fmt([angle, *axis]), "|", fmt([w, x, y, z]))
    print("MATRIX", fmt([angle, *axis]), "|", fmt(r.as_matrix().ravel()))
for i in range(len(cases) - 1):
    (a1, x1), (a2, x2) = cases[i], cases[i + 1]
    p = rotation(a1, x1) * rotation(a2, x2)
    x, y, z, w = p.as_quat()
    print("PROD", fmt([a1, *x1, a2, *x2]), "|", fmt([w, x, y, z]))
for angle, axis in cases[:8]:
    r = rotation(angle, axis)
    x, y, z, w = r.as_quat()
    if w < 0:  # the same rotation with w >= 0: its angle lies in 0..180
        x, y, z, w = -x, -y, -z, -w
    rv = r.as_rotvec()
    theta = np.linalg.norm(rv)
    print("TOAXIS", fmt([w, x, y, z]), "|", fmt([np.degrees(theta), *(rv / theta)]))
