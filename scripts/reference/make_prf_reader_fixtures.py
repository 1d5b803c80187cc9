#!/usr/bin/python3
"""Profile files of every layout the plotter reads, with the values the reader must find.

Writes tests/data/plotter/prf/<name>.prf (and pair files) laid out column by column as the
refinement program writes them, and <name>.ref with the expected points (taken back from the
written text with numpy.loadtxt, then corrected for zero and displacement), reflections (phase,
packed code, position, label) and excluded regions. Run once; the output is committed.

    /usr/bin/python3 scripts/reference/make_prf_reader_fixtures.py
"""
import io
import math
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "prf")
TAB = "\t"
CONTRIBUTION = ["  Nuc.   ", "   Mag.  ", "Nuc.+Mag."]


def shift(v, zero, sycos, sysin, zero_only):
    if zero_only:
        return v - zero
    return v - (zero + sycos * math.cos(math.radians(v / 2)) + sysin * math.sin(math.radians(v / 2)))


def pack(p, lam, h, k, l):
    """Phases 9 to 16 are the negative of the code of phase p - 8."""
    if p > 8:
        return -pack(p - 8, lam, h, k, l)
    return p * 134217728 + lam * 16777216 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128)


def decode(code):
    q = int(code / 134217728)
    a = abs(code)
    return (q if q >= 0 else 8 - q, (a // 16777216) % 8, (a // 65536) % 256 - 128, (a // 256) % 256 - 128,
            a % 256 - 128)


def label(h, k, l, p, lam, kv, vectors, kvecs, eight):
    head = " (%3d%3d%3d) ph:%2d" % (h, k, l, p)
    if kv == 0:
        return head + "  Lambda: %2d" % lam
    if vectors:
        v = kvecs[p][kv - 1]
        return head + ", nvk[%7.4f%7.4f%7.4f]" % tuple(v) + ("    Lambda: " if eight else "  Lambda: ") + "%2d" % lam
    return head + " -> " + CONTRIBUTION[kv].rstrip()


def write_ref(name, scat_var, x, y, calc, bkg, refl, excl, extra=()):
    with open(os.path.join(OUT, name + ".ref"), "w") as f:
        f.write("scat_var %s\n" % scat_var)
        for key, values in (("x", x), ("y", y), ("calc", calc), ("background", bkg)):
            f.write(key + " " + " ".join("%.6g" % v for v in values) + "\n")
        f.write("refl %d\n" % len(refl))
        for r in refl:
            f.write("%d %d %.6g|%s\n" % (r["phase"], r["code"], r["pos"], r["label"]))
        f.write("excl " + " ".join("%.6g %.6g" % e for e in excl) + "\n")
        for line in extra:
            f.write(line + "\n")


def profile(npts, x0, step, top):
    x = x0 + step * np.arange(npts)
    y = top * (0.2 + 0.8 * np.exp(-((np.arange(npts) - npts / 3) / 3.0) ** 2)) + 7
    calc = y * 0.97 + 3
    bkg = np.full(npts, 11.5)
    return x, y, calc, bkg


def tab_file(name, nph, npts, nref, nvk, kvecs, excl, flag, layout, zero=0.0, sycos=0.0, sysin=0.0,
             kv_of=None, off_tick=None, top=900.0, x0=10.0, step=0.5, xlabel=" 2Theta"):
    """A tab-separated profile file; the flag is the x kind (0 2theta, 1 time of flight, 2 energy)."""
    x, y, calc, bkg = profile(npts, x0, step, top)
    body = io.StringIO()
    body.write("Title: test %s  CELL: 5.0 5.0 5.0 90 90 90   SPGR: P m -3 m   TEMP:  295.50\n" % name)
    line2 = "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d" % (nph, npts, 1.5406, 1.5444, zero, sycos, sysin, flag)
    body.write(line2 + "\n")
    w = 6 if layout == 3 else 5
    counts = [nref[p] for p in range(nph)]
    vcounts = [nvk[p] for p in range(nph)]
    if nph <= 8:
        body.write("".join("%*d" % (w, v) for v in counts + vcounts + [len(excl)]) + "\n")
    else:
        body.write("".join("%*d" % (w, v) for v in counts[:8] + vcounts[:8]) + "\n")
        body.write("".join("%*d" % (w, v) for v in counts[8:] + vcounts[8:] + [len(excl)]) + "\n")
    vectors = sum(vcounts) > 0
    if vectors:
        for p in range(nph):
            for v in kvecs.get(p + 1, []):
                body.write("%10.5f%10.5f%10.5f\n" % tuple(v))
    for lo, hi in excl:
        body.write("%14.5f%14.5f\n" % (lo, hi))
    cols = [xlabel, "Yobs", "Ycal", "Yobs-Ycal", "Backg"] + (["Bragg"] if layout == -3 else []) + ["Posr", "(hkl)", "K"]
    body.write(TAB.join(cols) + "\n")
    # Reflections: phase by phase, the tick row of each phase at -(p - 1) G.
    m = max(float("%.2f" % v) for v in np.concatenate([y, calc]))
    g = int(m / 16)
    refl = []
    j = 0
    for p in range(1, nph + 1):
        for r in range(nref[p - 1]):
            h, k, l = (j % 5) - 2, (j % 3), -(j % 4)
            lam = 1 + (j % 2)
            kv = kv_of(p, j) if kv_of else 0
            pos = x0 + 1.3 + 0.7 * j
            tick = -(p - 1) * g
            if off_tick is not None and j == off_tick:
                tick -= g // 3  # between rows: nearest is still phase p
            refl.append(dict(p=p, h=h, k=k, l=l, lam=lam, kv=kv, pos=pos, tick=tick))
            j += 1
    zero_only = flag in (1, 2)
    pts = []
    for i in range(npts):
        pts.append("%12.4f%s%8.2f%s%8.2f%s%8.2f%s%8.2f" % (x[i], TAB, y[i], TAB, calc[i], TAB, y[i] - calc[i] - 40,
                                                             TAB, bkg[i]))
    rl = []
    for r in refl:
        rl.append("%12.4f%s%8d%s(%3d%3d%3d)%s%3d%3d" % (r["pos"], TAB, r["tick"], TAB, r["h"], r["k"], r["l"], TAB,
                                                        r["kv"], r["lam"]))
    if layout == 3:
        for s in pts:
            body.write(s + "\n")
        for r, s in zip(refl, rl):
            body.write("%12.4f" % r["pos"] + (TAB + " " * 8) * 4 + TAB + s[13:] + "\n")
    else:
        for i, s in enumerate(pts):
            body.write(s + ((TAB + rl[i]) if i < len(rl) else "") + "\n")
    text = body.getvalue()
    with open(os.path.join(OUT, name + ".prf"), "w") as f:
        f.write(text)
    # Expected points: the written columns read back by numpy.
    lines = text.splitlines()
    first = lines.index(TAB.join(cols)) + 1
    data = np.loadtxt(io.StringIO("\n".join(lines[first:first + npts])), delimiter=TAB, usecols=(0, 1, 2, 4))
    data = data.reshape(-1, 4)
    xs = [shift(v, zero, sycos, sysin, zero_only) for v in data[:, 0]]
    ref_refl = []
    for r in refl:
        pos = float("%.4f" % r["pos"])
        ref_refl.append(dict(phase=r["p"], code=pack(r["p"], 1, r["h"], r["k"], r["l"]),
                             pos=shift(pos, zero, sycos, sysin, zero_only),
                             label=label(r["h"], r["k"], r["l"], r["p"], r["lam"], r["kv"], vectors, kvecs, False)))
    ref_excl = [(shift(lo, zero, sycos, sysin, zero_only), shift(hi, zero, sycos, sysin, zero_only)) for lo, hi in excl]
    scat = {1: "TOF", 2: "Energy"}.get(flag, "2theta")
    write_ref(name, scat, xs, data[:, 1], data[:, 2], data[:, 3], ref_refl, ref_excl,
              ["temperature 295.5", "title  test %s  CELL: 5.0 5.0 5.0 90 90 90   SPGR: P m -3 m   TEMP:  295.50" % name])


def eight_file(name, nph, npts, nref, nvk, kvecs, excl, uni, zero=0.0, sycos=0.0, sysin=0.0, kv_of=None,
               fives=True, x0=10.0, step=0.5, top=900.0):
    x, y, calc, bkg = profile(npts, x0, step, top)
    out = io.StringIO()
    out.write("eight-column %s  CELL: 5.0 5.0 5.0 90 90 90   SPGR: P m -3 m   TEMP:  10.00\n" % name)
    out.write("3111   1.0000%9.4f\n" % zero)
    thmax = x0 + step * (npts - 1)
    line3 = "%8.3f%8.3f%8.5f%8d" % (thmax, x0, step, 8)
    if uni is not None:
        line3 += "%8d" % uni
    out.write(line3 + "\n")
    out.write("%3d%7d%10.5f%10.5f%10.5f%10.5f%10.5f\n" % (nph, npts, 1.5406, 1.5444, zero, sycos, sysin))
    counts, vcounts = list(nref), list(nvk)
    if fives:
        if nph <= 8:
            out.write("".join("%5d" % v for v in counts + vcounts) + "\n")
        else:
            out.write("".join("%5d" % v for v in counts[:8] + vcounts[:8]) + "\n")
            out.write("".join("%5d" % v for v in counts[8:] + vcounts[8:]) + "\n")
    else:  # the older layout: eight five-column fields, then three-column ones
        vals = counts + vcounts
        out.write("".join("%5d" % v for v in vals[:8]) + "".join("%3d" % v for v in vals[8:]) + "\n")

    def block(values, fmt, per):
        rows = [values[i:i + per] for i in range(0, len(values), per)] or [[]]
        for row in rows:
            out.write("".join(fmt % v for v in row) + "\n")

    block(list(y), "%7.2f ", 8)
    block(list(calc), "%7.2f ", 8)
    refl = []
    j = 0
    for p in range(1, nph + 1):
        for r in range(nref[p - 1]):
            h, k, l = (j % 5) - 2, (j % 3), -(j % 4)
            lam = j % 3
            kv = kv_of(p, j) if kv_of else 0
            refl.append(dict(p=p, h=h, k=k, l=l, lam=lam, kv=kv, pos=x0 + 1.3 + 0.7 * j))
            j += 1
    codes = [pack(r["p"], r["lam"], r["h"], r["k"], r["l"]) for r in refl]
    block(codes, "%10d", 8)
    block([r["pos"] for r in refl], "%8.3f", 10)
    out.write("%8d\n" % len(excl))
    for lo, hi in excl:
        out.write("%8.2f%8.2f\n" % (lo, hi))
    vectors = sum(vcounts) > 0
    if vectors:
        for p in range(nph):
            for v in kvecs.get(p + 1, []):
                out.write("%10.5f%10.5f%10.5f\n" % tuple(v))
        block([r["kv"] for r in refl], "%3d", 24)
    with open(os.path.join(OUT, name + ".prf"), "w") as f:
        f.write(out.getvalue())
    zero_only = uni in (1, 2) if uni is not None else x0 > 180
    xs = [shift(np.float32(x0) + np.float32(i) * np.float32(step), zero, sycos, sysin, zero_only) for i in range(npts)]
    ys = np.loadtxt(io.StringIO("\n".join(("%7.2f " % v) for v in y)))
    cs = np.loadtxt(io.StringIO("\n".join(("%7.2f " % v) for v in calc)))
    ref_refl = []
    for r, c in zip(refl, codes):
        p, lam, h, k, l = decode(c)
        ref_refl.append(dict(phase=p, code=c, pos=float("%.3f" % r["pos"]),
                             label=label(h, k, l, p, lam, r["kv"], vectors, kvecs, True)))
    ref_excl = [(shift(float("%.2f" % lo), zero, sycos, sysin, zero_only),
                 shift(float("%.2f" % hi), zero, sycos, sysin, zero_only)) for lo, hi in excl]
    scat = {1: "TOF", 2: "Energy", 0: "2theta"}.get(uni, "TOF" if zero_only else "2theta")
    write_ref(name, scat, xs, ys, cs, np.zeros(npts), ref_refl, ref_excl)


def main():
    os.makedirs(OUT, exist_ok=True)
    # +3 layout, 2theta, one phase, an excluded region, zero and displacement terms.
    tab_file("plus3_2theta_1phase", 1, 40, [6], [0], {}, [(12.0, 13.5)], 0, 3, zero=0.05, sycos=0.02, sysin=-0.01)
    # -3 layout, time of flight, two phases, a tick between the rows.
    tab_file("minus3_tof_2phase", 2, 30, [4, 3], [0, 0], {}, [(5000.0, 5100.0), (9000.0, 9500.0)], 1, -3,
             zero=3.5, sycos=6000.0, sysin=-1.5, off_tick=5, x0=5000.0, step=20.0, xlabel=" T.O.F.")
    # Energy (flag 2), nine phases over two count lines.
    tab_file("plus3_energy_9phase", 9, 50, [1, 2, 1, 1, 1, 1, 1, 1, 2], [0] * 9, {}, [], 2, 3, zero=0.25,
             sycos=12.0, sysin=0.5, x0=20.0, step=0.25, xlabel=" Energy")
    # Sixteen phases, propagation vectors of phases 2 and 12.
    nvk = [0] * 16
    nvk[1], nvk[11] = 1, 2
    kvecs = {2: [(0.5, 0.0, 0.0)], 12: [(0.0, 0.25, 0.0), (0.125, 0.125, 0.5)]}
    tab_file("plus3_16phase_vectors", 16, 60, [1] * 16, nvk, kvecs, [(15.0, 16.0)], 0, 3, zero=-0.03,
             kv_of=lambda p, j: (1 if p == 2 else (1 + j % 2) if p == 12 else 0))
    # Contribution codes without propagation vectors, -3 layout.
    tab_file("minus3_contributions", 1, 20, [5], [0], {}, [], 0, -3, kv_of=lambda p, j: j % 3)
    # Eight-column files.
    eight_file("eight_2theta_3phase", 3, 41, [2, 3, 1], [0, 1, 0], {2: [(0.5, 0.5, 0.0)]}, [(20.0, 21.0)], 0,
               zero=0.04, sycos=0.01, sysin=0.02, kv_of=lambda p, j: 1 if p == 2 else 0)
    eight_file("eight_tof_12phase", 12, 35, [1] * 12, [0] * 12, {}, [(6000.0, 6100.0)], 1, zero=2.5,
               sycos=6000.0, sysin=-1.0, x0=5000.0, step=25.0)
    eight_file("eight_older_6phase_nounit", 6, 17, [1, 1, 1, 1, 1, 1], [0] * 6, {}, [], None, zero=0.1, fives=False)
    eight_file("eight_energy_unit2", 1, 9, [2], [0], {}, [], 2, zero=0.1, sycos=3.0, sysin=1.0)


if __name__ == "__main__":
    main()
