#!/usr/bin/python3
"""Writes the generic data files (.gdf) of the plotter's reader tests into tests/data/plotter/gdf/:
one file per case of the format's rules and limits, each small enough to read by eye.

Run: /usr/bin/python3 scripts/reference/plotter_gdf.py
"""
import os

CASES = {
    # One polyline plot of three points named A.
    "one_plot": """TITLE  Lattice parameter
N_PLOTS 1
LEGEND_X Temperature (K)
LEGEND_Y a (A)
{/ A
N_POINTS 3
10.0 5.1
20.0 5.2
30.0 5.4
/}
""",
    # Lower-case keywords, a commented N_PLOTS before the real one, two blocks of 5 and 8
    # points, options, a data line of four numbers and one of a single number.
    "two_plots": """! n_plots 7
title Two sets
n_plots 2
plot_type Histogram
{/ First set
legend on
markers
n_points 5
1.0 2.0 0.1 7
2.0 3.0 0.2
3.0
4.0 5.0
5.0 6.0
errbar
/}
{/Second
scatter
N_POINTS 8
1 1
2 4
3 9
4 16
5 25
6 36
7 49
8 64
marker
/}
""",
    # Three complete blocks against N_PLOTS 2.
    "three_blocks": """N_PLOTS 2
{/ a
N_POINTS 1
1 1
/}
{/ b
N_POINTS 1
1 1
/}
{/ c
N_POINTS 1
1 1
/}
""",
    # A block without its closing line is not counted.
    "unclosed_block": """N_PLOTS 2
{/ a
N_POINTS 1
1 1
/}
{/ b
N_POINTS 1
1 1
""",
    # An option between N_POINTS and the data is read as a data line.
    "option_in_data": """N_PLOTS 1
{/ a
N_POINTS 2
errbar
1 1
2 2
/}
""",
    # A pie chart: two numbers and a label per line.
    "pie": """TITLE Phases
N_PLOTS 1
PLOT_TYPE piechart
{/ slices
N_POINTS 3
30 0 Iron
50 10 Nickel
20 5
legend
/}
""",
    # A pie whose values sum to 0: every share is 0 % and no slice has an area.
    "zero_pie": """TITLE No phases
N_PLOTS 1
PLOT_TYPE piechart
{/ slices
N_POINTS 3
30 0 Iron
50 0 Nickel
20 0 Cobalt
legend
/}
""",
    "no_plots_line": """TITLE nothing
{/ a
N_POINTS 1
1 1
/}
""",
    "zero_plots": """N_PLOTS 0
""",
    "no_points": """N_PLOTS 1
{/ a
1 1
/}
""",
    "bad_data": """N_PLOTS 1
{/ a
N_POINTS 2
1 1
x 2
/}
""",
    "bad_pie_data": """N_PLOTS 1
PLOT_TYPE piech
{/ a
N_POINTS 2
1 1 one
1 two
/}
""",
    # Beyond the fixed limits of the tables or of the file.
    "close_before_open": """N_PLOTS 1
/}
{/ a
N_POINTS 1
1 1
/}
""",
    "points_past_end": """N_PLOTS 1
{/ a
N_POINTS 4
1 1
2 2
/}
""",
    "huge_points": """N_PLOTS 1
{/ a
N_POINTS 1e30
1 1
/}
""",
    # A count on the opening line belongs to the name; the block's own N_POINTS line counts.
    "count_on_open_line": """N_PLOTS 1
{/ N_POINTS 2
N_POINTS 3
1 1
2 2
3 3
/}
""",
    # A polar plot: radius and angle in degrees, with markers.
    "polar": """TITLE Polar
N_PLOTS 1
PLOT_TYPE polar
{/ directions
scatter
N_POINTS 4
3 0
3 90
3 180
1.5 270
/}
""",
    # A histogram of one set of four bars.
    "histogram": """N_PLOTS 1
PLOT_TYPE histogram
{/ counts
N_POINTS 4
1 10
2 40
3 20
4 30
/}
""",
    "empty": "",
}


def many_blocks():
    text = "N_PLOTS 40\n"
    for b in range(41):
        text += "{/ set %d\nN_POINTS 1\n%d 1\n/}\n" % (b + 1, b)
    return text


def many_slices():
    text = "N_PLOTS 1\nPLOT_TYPE piech\n{/ pie\nN_POINTS 41\n"
    for k in range(41):
        text += "%d 1 s%d\n" % (k + 1, k + 1)
    return text + "/}\n"


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "gdf")
    os.makedirs(out, exist_ok=True)
    cases = dict(CASES)
    cases["many_blocks"] = many_blocks()
    cases["many_slices"] = many_slices()
    for name, text in sorted(cases.items()):
        with open(os.path.join(out, name + ".gdf"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
