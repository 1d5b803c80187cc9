#!/usr/bin/python3
"""Writes the small pattern files the pattern readers' tests read, one per format and layout,
from the formats' published column layouts (instrument formats, GSAS raw data, XY-sigma, free
format, pdCIF, UXD, PANalytical CSV/UDF/XRDML/JCP, ISIS multi-bank, background points).

Every file holds the same kind of profile: a peak on a flat background, with counts computed
here, so that a test knows every point a reader must deliver.

    /usr/bin/python3 scripts/reference/make_pattern_fixtures.py   (writes tests/data/patterns/)
"""
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "patterns")


def counts(n, peak=12):
    """Whole counts of a Gaussian peak at point `peak` on a background of 100."""
    return [100 + int(round(900 * math.exp(-((i - peak) / 3.0) ** 2))) for i in range(n)]


def sigmas(ys):
    return [round(math.sqrt(y), 1) for y in ys]


def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")


def chunks(values, size):
    return [values[i:i + size] for i in range(0, len(values), size)]


def main():
    os.makedirs(OUT, exist_ok=True)
    n = 25
    ys = counts(n)
    ss = sigmas(ys)

    # Free format: comment with a title, a range line, intensities in free layout.
    write("free.dat", ["! TITLE Free format test", "10.0 0.05 11.2"] +
          [" ".join(str(y) for y in row) for row in chunks(ys, 7)])
    # Free format, .MDI layout: title line, range in words 1, 2 and 6.
    write("free.MDI", ["MDI test pattern", "10.0 0.05 1.0 CU 1.5406 11.2 25"] +
          [" ".join(str(y) for y in row) for row in chunks(ys, 8)])

    # Format 3 (KB7): ignored line, two title lines, monitor/range/temperatures in fixed
    # columns, point count, (cells, counts) pairs, a closing item.
    line4 = ("%13.0f" % 50000.0) + " " * 10 + ("%8.3f" % 10.0) + " " * 45 + \
        ("%9.3f" % 0.05) + ("%9.3f" % 300.0) + ("%9.3f" % 0.0) + ("%9.3f" % 295.5)
    pairs = ["".join("%2d%8.0f" % (1 + (i % 3), y) for i, y in row) for row in chunks(list(enumerate(ys)), 10)]
    write("kb7.dat", ["KB7 run 1", "KB7 title one", "title two", line4, "%4d" % n] + pairs + ["END"])

    # Format 4 (NLS): title, range, blocks of ten intensities then ten deviations.
    blocks = []
    for yrow, srow in zip(chunks(ys, 10), chunks(ss, 10)):
        blocks.append("".join("%8.0f" % y for y in yrow))
        blocks.append("".join("%8.1f" % s for s in srow))
    write("nls.dat", ["! NLS test", "10.0 0.05 11.2"] + blocks)

    # Format 5 (PB5): title, two ignored lines, counts/temperatures/flag/monitors, range,
    # intensities, deviations.
    write("pb5.dat", ["PB5 test", "ignored", "ignored", "%d 10.5 11.0 1 20000 10000" % n, "10.0 0.05 11.2",
                      " ".join(str(y) for y in ys), " ".join(str(s) for s in ss)])

    # Format 6 (KA7): title, step at columns 17-24, first x, two monitors, pairs, end marker.
    pairs6 = ["".join("%2d%6.0f" % (1, y) for y in row) for row in chunks(ys + [0] * 5, 10)]
    write("ka7.dat", ["KA7 test", " " * 16 + "%8.3f" % 0.1, "%8.3f" % 10.0, "%8.0f%8.0f" % (2000, 1000)] +
          pairs6 + ["%2d%6.0f" % (0, -1000)])

    # Format 1 (old KA7): range, then pairs.
    write("ka7old.dat", ["10.0 0.05 11.2"] + ["".join("%2d%6.0f" % (2, y) for y in row) for row in chunks(ys, 10)])

    # Format 8 (DMC): title, ignored line, range, intensities, deviations, ten to a line.
    write("dmc.dat", ["DMC test", "ignored", "10.0 0.05 11.2"] +
          ["".join("%8.0f" % y for y in row) for row in chunks(ys, 10)] +
          ["".join("%8.1f" % s for s in row) for row in chunks(ss, 10)])

    # Format 11: title, three ignored lines, range, (time, counts) pairs five to a line.
    times = [1.0 + (i % 2) for i in range(n)]
    write("timevar.dat", ["Time variable test", "a", "b", "c", "10.0 0.05 11.2"] +
          ["".join("%6.0f%10.0f" % (t, y) for t, y in row) for row in chunks(list(zip(times, ys)), 5)])

    # GSAS raw data: STD (pairs), ESD (value, deviation), ALT RALF (triples) and two TOF banks.
    def bank(line):
        return (line + " " * 80)[:80]
    write("std.gsa", ["GSAS STD test", bank("BANK 1 %d 3 CONST 1000 5 0 0 STD" % n)] +
          [bank("".join("%2d%6d" % (2, y) for y in row)) for row in chunks(ys, 10)])
    write("esd.gsa", ["GSAS ESD test", bank("BANK 1 %d 5 CONST 1000 5 0 0 ESD" % n)] +
          [bank("".join("%8.0f%8.1f" % (y, s) for y, s in row)) for row in chunks(list(zip(ys, ss)), 5)])
    tofs = [32.0 * (1000.0 + 10.0 * i) for i in range(n)]
    write("alt.gsa", ["GSAS ALT test", bank("BANK 1 %d 7 RALF 32000 320 0 0 ALT" % n)] +
          [bank("".join("%8.0f%7.4f%5.3f" % (t, y / 1000.0, s / 1000.0) for t, y, s in row))
           for row in chunks(list(zip(tofs, ys, ss)), 4)])
    write("tof2.gsa", ["GSAS two banks", bank("BANK 1 %d 3 CONST 1000 10 0 0 STD" % n)] +
          [bank("".join("%8d" % y for y in row)) for row in chunks(ys, 10)] +
          [bank("BANK 2 %d 3 CONST 2000 20 0 0 STD" % n)] +
          [bank("".join("%8d" % (2 * y) for y in row)) for row in chunks(ys, 10)])

    # XY-sigma with its header.
    write("pattern.xys", ["XYDATA", "TITLE XY-sigma test", "COND: unknown-2theta-", "FILE: pattern.xys",
                          "TEMP   295.000   300.000",
                          "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn",
                          "! MONITOR & N POINTS         0.00%8d" % n] +
          ["%14.5f%14.5f%14.5f" % (10.0 + 0.05 * i, y, s) for i, (y, s) in enumerate(zip(ys, ss))])

    # pdCIF pattern loop.
    cif = ["data_test", "_pd_block_id  CIF test pattern", "_diffrn_radiation_probe   x-ray",
           "_pd_proc_number_of_points   %d" % n, "loop_", "_pd_proc_point_id", "_pd_proc_2theta_corrected",
           "_pd_proc_intensity_total", "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc", ""]
    for i, (y, s) in enumerate(zip(ys, ss)):
        cif.append("%5d %9.4f %d(%d) %d %d" % (i + 1, 10.0 + 0.05 * i, y, int(round(s)), y - 3, 100))
    write("pattern.cif", cif)

    # Socabim UXD with two values per x column (x, counts).
    write("pattern.uxd", ["; UXD test", "_FILEVERSION=1", "_DRIVE=COUPLED", "_WL1=1.540600", "_WL2=1.544390", "_WLRATIO=0.500000",
                          "_2THETA=10.000", "_STEPSIZE=0.050", "_STEPTIME=2.0", "_STEPCOUNT=%d" % n,
                          "_2THETACOUNTS"] + ["%9.4f %8d" % (10.0 + 0.05 * i, y) for i, y in enumerate(ys)])

    # PANalytical Xcelerator CSV.
    write("pattern.csv", ["[Measurement conditions]", "Title 1,CSV test", "K-Alpha1 wavelength,1.540598",
                          "K-Alpha2 wavelength,1.544426", "Ratio K-Alpha2/K-Alpha1,0.5",
                          "Data angle range,10.0000,11.2000", "Scan step size,0.05", "No. of points,%d" % n,
                          "[Scan points]", "Angle,Intensity"] +
          ["%.4f,%d" % (10.0 + 0.05 * i, y) for i, y in enumerate(ys)])

    # PANalytical UDF: the last line shorter than eight values.
    udf = ["SampleIdent,UDF test ,/", "Title1,UDF test ,/", "LabdaAlpha1,      1.54060,/",
           "LabdaAlpha2,      1.54439,/", "RatioAlpha21,0.50000,/", "DataAngleRange,  10.0000,  11.2000,/",
           "ScanStepSize,    0.050,/", "RawScan"]
    rows = chunks(ys, 8)
    for k, row in enumerate(rows):
        text = ",".join("%8d" % y for y in row)
        udf.append(text + ("/" if k == len(rows) - 1 else ","))
    write("pattern.udf", udf)

    # PANalytical XRDML with two scans of the same range.
    scan1 = " ".join(str(y) for y in ys)
    scan2 = " ".join(str(2 * y) for y in ys)
    write("pattern.xrdml", [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.0">',
        '  <xrdMeasurement measurementType="Scan" status="Completed">',
        '    <usedWavelength intended="K-Alpha 1">',
        '      <kAlpha1 unit="Angstrom">1.5405980</kAlpha1>',
        '      <kAlpha2 unit="Angstrom">1.5444260</kAlpha2>',
        '      <kBeta unit="Angstrom">1.3922500</kBeta>',
        '      <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>',
        '    </usedWavelength>',
        '    <scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">',
        '      <dataPoints>',
        '        <positions axis="2Theta" unit="deg">',
        '          <startPosition>10.0000</startPosition>',
        '          <endPosition>11.2000</endPosition>',
        '        </positions>',
        '        <commonCountingTime unit="seconds">1.00</commonCountingTime>',
        '        <intensities unit="counts">%s</intensities>' % scan1,
        '      </dataPoints>',
        '    </scan>',
        '    <scan appendNumber="1" mode="Continuous" scanAxis="Gonio" status="Completed">',
        '      <dataPoints>',
        '        <positions axis="2Theta" unit="deg">',
        '          <startPosition>10.0000</startPosition>',
        '          <endPosition>11.2000</endPosition>',
        '        </positions>',
        '        <commonCountingTime unit="seconds">1.00</commonCountingTime>',
        '        <intensities unit="counts">%s</intensities>' % scan2,
        '      </dataPoints>',
        '    </scan>',
        '  </xrdMeasurement>',
        '</xrdMeasurements>'])

    # PANalytical JCP: x and five intensities per line (with their decimal points).
    jcp = ["## TITLE= JCP test", "##$WAVELENGTH ALPHA1= 1.54060", "##$WAVELENGTH ALPHA2= 1.54439",
           "##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5", "## FIRSTX= 10.000", "## LASTX= 11.200",
           "## DELTAX= 0.050", "## NPOINTS= %d" % n, "## XYDATA= X++<Y..Y>"]
    for k, row in enumerate(chunks(ys, 5)):
        jcp.append("%9.3f " % (10.0 + 0.25 * k) + "".join("%11.3f" % y for y in row))
    jcp.append("## END=")
    write("pattern.jcp", jcp)

    # ISIS multi-bank time-of-flight file: three banks, the second in a line of zeros ended.
    isis = ["ISIS test T=295.0K run 7", "Instrument: HRPD", "fac_y 1.0"]
    for b in range(3):
        isis.append("BANK %d %d %d" % (b + 1, n, n))
        for i, (y, s) in enumerate(zip(ys, ss)):
            isis.append("%10.2f %10.3f %8.3f" % (1000.0 * (b + 1) + 10.0 * i, y * (b + 1), s))
    write("banks.isis", isis)

    # The refinement's institute codes 2, 3, 7 and -4.
    # Code 2: date, title, IO and numor, two text lines, 40 lines of an angle field and counts.
    cells = counts(400, peak=200)
    rows2 = ["%7.3f" % 5.0 + "".join("%6d" % y for y in cells[0:10])]
    for j in range(1, 40):
        rows2.append("%7.3f" % cells[10 * j] + "".join("%6d" % y for y in cells[10 * j + 1:10 * j + 10]))
    write("code2.dat", ["01-JAN-2020", "Code 2 test", "1000 4711", "first text", "second text"] + rows2)
    # Code 3: set count, texts, numbers, instrument line (first angle, step, temperature), point
    # count, ten (counter, counts) pairs a line, bank number.
    inst = "%13.0f%9.0f " % (1.0, 2.0) + "".join("%8.3f " % v for v in
                                                 (10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.05, 1.5, 2.5, 295.0))
    write("code3.dat", ["%5d" % 1, " " + "Sample name".ljust(18) + "D1B".ljust(10) + "comment", "7 4711", inst,
                        "%4d run" % n] + ["".join("%2d%8d" % (1, y) for y in row) for row in chunks(ys, 10)] + ["%10d" % 3])
    # Code 7: count, temperature, title; five (x, y, sigma) triples a line.
    trip = ["".join("%7.2f %8.1f %5.1f" % (10.0 + 0.05 * i, y, s) for i, y, s in row)
            for row in chunks([(i, ys[i], ss[i]) for i in range(n)], 5)]
    write("code7.dat", ["%5d %5.0f %s" % (n, 300.0, "Code 7 test")] + trip)
    # Code -4: layout code and title; sets; two sets of 11 points (the second after 11 skipped
    # lines); each point line y at columns 25-31 and q at 33-39.
    lines4 = ["OCT85Code -4 test", "%8d%8.0f%10.0f" % (2, 1000.0, 0.0)]
    for sset in range(2):
        x0 = 10.0 + 0.5 * sset
        lines4.append("".join("%8.2f" % v for v in (x0, 0.05, x0 + 0.5, 1.0, 0.0, 0.0)))
        if sset == 1:
            lines4 += [" " * 24 + "%7.0f %7.0f" % (0, 0)] * 11
        for k in range(11 if sset == 0 else 10):
            lines4.append(" " * 24 + "%7.0f %7.0f" % (ys[k], 1000.0))
    write("code-4.dat", lines4)

    # Background points: comments, two points, a point followed by a remark.
    write("points.bgr", ["! background points", "10.2 150", "# another comment", "", "10.8 250", "11.0 300 ! last"])


if __name__ == "__main__":
    main()
