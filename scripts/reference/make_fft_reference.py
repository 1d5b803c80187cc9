#!/usr/bin/python3
"""Reference transforms for the library's FFTs, computed with numpy's FFT in double precision.

Run:  /usr/bin/python3 scripts/reference/make_fft_reference.py > tests/data/fft/fft_reference.txt

Each case begins with a line
    case KIND SHAPE SEL  (SHAPE: "n1xn2x...", SEL: "d,d" 0-based dimensions or "-")
where KIND is
    radix2_forward   sum x(n) exp(-2 pi i nk/N)                 (numpy fft)
    radix2_inverse   (1/N) sum X(k) exp(+2 pi i nk/N)           (numpy ifft)
    mixed_forward    sqrt(1/P) sum x exp(-...) on the SEL dims  (fftn, norm="ortho")
    mixed_inverse    sqrt(1/P) sum x exp(+...) on the SEL dims  (ifftn, norm="ortho")
    density_plus     sum a exp(+2 pi i ...) on all three dims   (ifftn, norm="forward")
    density_minus    (1/N) sum a exp(-2 pi i ...)               (fftn, norm="forward")
followed by one line per element, in column-major order (first index fastest):
    re_in im_in re_out im_out
The inputs are single-precision numbers (printed exactly); the outputs are the double-precision
transforms of those inputs, to ten digits.
"""
import numpy as np

rng = np.random.default_rng(20261219)


def emit(kind, shape, sel, data_in, data_out):
    sel_text = ",".join(str(d) for d in sel) if sel is not None else "-"
    print("case %s %s %s" % (kind, "x".join(str(n) for n in shape), sel_text))
    fin = data_in.flatten(order="F")
    fout = data_out.flatten(order="F")
    for a, b in zip(fin, fout):
        print("%.9g %.9g %.10g %.10g" % (a.real, a.imag, b.real, b.imag))


def random_input(shape):
    re = rng.uniform(-1.0, 1.0, size=shape).astype(np.float32)
    im = rng.uniform(-1.0, 1.0, size=shape).astype(np.float32)
    return re.astype(np.float64) + 1j * im.astype(np.float64)


def main():
    print("# Reference transforms from numpy %s (scripts/reference/make_fft_reference.py)." % np.__version__)
    for n in (2, 4, 8, 16, 128, 1024):
        x = random_input((n,))
        emit("radix2_forward", (n,), None, x, np.fft.fft(x))
    for n in (2, 32, 256):
        x = random_input((n,))
        emit("radix2_inverse", (n,), None, x, np.fft.ifft(x))

    # Lengths with the factors 2, 3, 4, 5, 7, squares of odd factors and primes.
    for n in (2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 25, 27, 30, 32, 49, 54, 60, 64, 97, 105, 121, 210,
              243, 1000, 1009):
        x = random_input((n,))
        emit("mixed_forward", (n,), None, x, np.fft.fft(x, norm="ortho"))
    for n in (11, 48, 343):
        x = random_input((n,))
        emit("mixed_inverse", (n,), None, x, np.fft.ifft(x, norm="ortho"))
    for shape, sel in (((4, 6), (1,)), ((4, 6), None), ((15, 14), None), ((7, 13), (1, 0)),
                       ((5, 8, 3), None), ((6, 10, 7), (2, 0)), ((3, 1, 11), None)):
        x = random_input(shape)
        axes = tuple(range(len(shape))) if sel is None else sel
        emit("mixed_forward", shape, sel, x, np.fft.fftn(x, axes=axes, norm="ortho"))
    for shape in ((5, 8, 3), (9, 4, 25)):
        x = random_input(shape)
        emit("mixed_inverse", shape, None, x, np.fft.ifftn(x, norm="ortho"))

    for shape in ((8, 8, 8), (16, 8, 32)):
        x = random_input(shape)
        emit("density_plus", shape, None, x, np.fft.ifftn(x, norm="forward"))
    for shape in ((8, 8, 8), (8, 16, 8)):
        x = random_input(shape)
        emit("density_minus", shape, None, x, np.fft.fftn(x, norm="forward"))


main()
