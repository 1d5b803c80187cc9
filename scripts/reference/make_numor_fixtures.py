#!/usr/bin/python3
"""Writes the powder and single-crystal numor fixtures of the instrument-data tests, one file per instrument layout,
in the block format of the numor files: marker lines of ten equal letters, count lines of ten I8
fields, F blocks of five 16-character reals, I blocks of ten I8, J blocks of eight I10 integers.

Every value follows a simple rule of its position (tests/library/instrument/powder_numors_test.cpp
states the same rules), so the tests know what each header field, frame and cell must hold.

    /usr/bin/python3 scripts/reference/make_numor_fixtures.py tests/data/instrument/numors
"""
import os
import sys


def count_line(*values):
    return "".join("%8d" % v for v in values)


def marker(c):
    return c * 80


def r_block(numor, texts=()):
    return [marker("R"), count_line(numor, len(texts), 0)] + list(texts)


def a_block(text, texts=()):
    lines = [text[i:i + 80] for i in range(0, max(len(text), 1), 80)]
    return [marker("A"), count_line(len(text), len(texts))] + list(texts) + lines


def s_block(*values):
    return [marker("S"), count_line(*values)]


def chunks(values, k):
    return [values[i:i + k] for i in range(0, len(values), k)]


def f_block(values):
    return [marker("F"), count_line(len(values), 0)] + ["".join("%16.4f" % v for v in row) for row in chunks(values, 5)]


def i_block(values):
    return [marker("I"), count_line(len(values), 0)] + ["".join("%8d" % v for v in row) for row in chunks(values, 10)]


def j_block(values):
    return [marker("J"), count_line(len(values), 0)] + ["".join("%10d" % v for v in row) for row in chunks(values, 8)]


def header_values(n, seed):
    """F block header values: value i is seed + i / 4 (exact in binary)."""
    return [seed + i / 4.0 for i in range(1, n + 1)]


def a1(instrument):
    # instrument (4), user (10), then the date text (18)
    return "%-4s%-10s%-18s" % (instrument, "usertest", "19-Dec-26 10:20:30")


def ka7():
    ints = [0] * 31
    ints[3], ints[4], ints[6], ints[23] = 3, 2, 3, 25  # principal angle, angles, frames, cells
    frames = []
    for k in range(1, 4):
        frames += [1000 + k, 60000 + k, 10000 + 500 * k, 0] + [100 * k + j for j in range(1, 26)]
    return (r_block(11001) + a_block(a1("KA7")) + a_block("Bank scan of the test sample") +
            s_block(1, 2, 3, 4, 0, 6) + f_block(header_values(50, 0.0)) + i_block(ints) + i_block(frames))


def kb7(layout, numor):
    blocks = r_block(numor) + a_block(a1("KB7")) + a_block("Position-sensitive detector scan") + s_block(0)
    if layout == 1:
        ints = list(range(1, 32))
        ints[4], ints[8], ints[23] = 2, 1, 40  # angles, angle calculation type, cells
        blocks += i_block(ints) + f_block(header_values(50, 1.0))
        blocks += f_block([120000.0, 5000.0, 777.0, 45000.0, 1500.0, 999.0])
        blocks += i_block([j * j for j in range(1, 41)])
    elif layout == 2:
        blocks += i_block(list(range(1, 11))) + f_block(header_values(50, 2.0))
        blocks += i_block([4000, 30000, 12500] + [7 * j for j in range(1, 31)])
    else:
        blocks += i_block(list(range(1, 11))) + f_block(header_values(20, 3.0))
        blocks += f_block([float(3 * j) for j in range(1, 21)])
    return blocks


def kc7():
    ints = list(range(1, 32))
    ints[3], ints[4], ints[6], ints[8], ints[23] = 4, 2, 2, 1, 10
    title = "%-72s%-8s" % ("Multidetector frames", "omega")
    blocks = (r_block(33003) + a_block(a1("KC7")) + a_block(title) + s_block(0) + i_block(ints) +
              f_block(header_values(50, 4.0)))
    for k in (1, 2):
        blocks += f_block([30000.0 * k, 2000.0 + k, 500.0 + k, 15000.0 + k, 25000.0 + k])
        blocks += i_block([10 * k + j for j in range(1, 11)])
    return blocks


def kc7_full():
    """Two full frames of the 128 detectors of 128 cells: frame k at first-detector angle 160 + 0.1 k
    (the other detectors 1.25 degrees apart below it),
    monitor 1000 k; cell j (1..16384, detector (j - 1) // 128 + 1) counts 1000 k (1 + (j - 1) % 128 % 4)."""
    ints = list(range(1, 32))
    ints[3], ints[4], ints[6], ints[8], ints[23] = 4, 2, 2, 1, 128 * 128
    title = "%-72s%-8s" % ("Two full multidetector frames", "omega")
    blocks = (r_block(33004) + a_block(a1("KC7")) + a_block(title) + s_block(0) + i_block(ints) +
              f_block(header_values(50, 4.0)))
    for k in (1, 2):
        blocks += f_block([30000.0 * k, 1000.0 * k, 500.0 + k, 160000.0 + 100.0 * k, 25000.0 + k])
        blocks += i_block([1000 * k * (1 + (j - 1) % 128 % 4) for j in range(1, 128 * 128 + 1)])
    return blocks


def kd7():
    title = "Title  : sample in furnace   Subtitle  more text".ljust(80)
    blocks = (r_block(44004) + a_block(a1("kd7")) + a_block(title) + s_block(0) +
              f_block(header_values(39, 5.0)) + f_block([300.5, 301.25, 302.0]))
    for bank in range(1, 10):
        blocks += i_block([bank * 1000 + (i * i) % 97 for i in range(1, 65)])
    return blocks


def kl7():
    text = ("Title : garnet at room temperature Local contact: nobody".ljust(80) +
            "SAMPLE             : Y3Al5O12 powder Experimentalist: someone".ljust(80))
    blocks = r_block(55005) + a_block(a1("KL7")) + a_block(text) + s_block(0)
    blocks += f_block(header_values(4, 6.0))
    blocks += f_block([1.0]) + f_block([2.0]) + f_block([3.0])
    blocks += f_block(header_values(52, 7.0))
    blocks += f_block(header_values(5, 8.0))
    blocks += j_block([5 * j + 1 for j in range(1, 65)])
    return blocks


def sxtal(instrument, numor, n_angles, n_frames, n_pixels, scan, point=False):
    """A single-crystal numor: header blocks, then per frame an S, an F and an I block.
    Frame k: time 1000 k, monitor 500 + k, total 77 k, angles 20000 + 100 k + a (thousandths);
    cell j counts 100 k + j."""
    ints = list(range(1, 32))
    ints[1] = 1 if point else 2
    ints[4], ints[6], ints[8], ints[23] = n_angles, n_frames, 1, n_pixels
    title = "%-72s%-8s" % ("Single-crystal scan of " + instrument, scan)
    blocks = (r_block(numor) + a_block(a1(instrument)) + a_block(title) + i_block(ints) +
              f_block(header_values(50, 9.0)))
    for k in range(1, n_frames + 1):
        blocks += s_block(k, 0, 0, 0, 0, 0)
        blocks += f_block([1000.0 * k, 500.0 + k, 77.0 * k] + [20000.0 + 100 * k + a for a in range(n_angles)])
        blocks += i_block([100 * k + j for j in range(1, n_pixels + 1)])
    return blocks


def labelled_f_block(labels, values):
    """An F block whose text lines name its values: a first line, then five 16-character labels a line."""
    texts = ["labels of the values"] + ["".join("%-16s" % l for l in row) for row in chunks(labels, 5)]
    return ([marker("F"), count_line(len(values), len(texts))] + texts +
            ["".join("%16.4f" % v for v in row) for row in chunks(values, 5)])


def kl7_sections():
    items = ["Name: garnet powder", "Local Contact: nobody", "Experimentalist: someone"]
    text = "".join(("%-79s" % item) + "\t" for item in items)
    blocks = r_block(55006) + a_block(a1("KL7")) + a_block(text) + s_block(0)
    for j in range(1, 7):
        n = 12 if j == 1 else 3
        labels = ["label %d.%d" % (j, i) for i in range(1, (10 if j == 1 else n) + 1)]
        blocks += labelled_f_block(labels, [j + i / 8.0 for i in range(1, n + 1)])
    blocks += j_block([5 * j + 1 for j in range(1, 9)])
    return blocks


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {"ka7_011001": ka7(), "kb7_layout1_102576": kb7(1, 102576), "kb7_layout2_102577": kb7(2, 102577),
             "kb7_layout3_000777": kb7(3, 777), "kc7_033003": kc7(), "kc7_full_033004": kc7_full(), "kd7_044004": kd7(), "kl7_055005": kl7(),
             "ke7_066006": sxtal("KE7", 66006, 3, 3, 16, ""), "kf7_077007": sxtal("KF7", 77007, 2, 2, 16, "omega"),
             "kf7_point_077008": sxtal("KF7", 77008, 2, 2, 16, "omega", point=True),
             "kh7_088008": sxtal("KH7", 88008, 2, 2, 9, "phi"), "kj7_099009": sxtal("KJ7", 99009, 2, 10, 12, "omega"),
             "kl7_sections_055006": kl7_sections()}
    for name, lines in files.items():
        with open(os.path.join(out, name), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
