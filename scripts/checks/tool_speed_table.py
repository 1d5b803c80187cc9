#!/usr/bin/python3
"""Times the tools of two builds side by side, interleaved, and prints tables of the medians with
independent peers where they are installed: the library's structure factors (the benchmark of
500 atoms in F m -3 m, its one-atom update, and 5,000 atoms in P 1 to 1 angstrom under a memory
limit), sorbane's data reduction (400,000 reflections in cells of 1,650, 41,400 and 331,000 A^3,
and 1,000,000 reflections; the reduced files compared byte for byte) beside merges that read
with pandas and merge with gemmi or with cctbx, the CIF reader (felvarin on large files, and
the reader alone beside gemmi's C++ reader in the same process), and tarncon's start (a missing
control file, and the 11-BM example with one cycle).

  /usr/bin/python3 scripts/checks/tool_speed_table.py build-before build [--wrap "taskset -c 11"]
      [--rounds 3] [--only sf,sorbane,cif,tarncon] [--work DIR] [--nac DIR] [--gemmi-large]

Each build directory must hold benchmarks/bench_structure_factors, tools/sorbane/sorbane,
converters/felvarin and refinement/tarncon; benchmarks/bench_cif_reader_gemmi (g++ builds: the
library's CIF reader and gemmi's, their repetitions interleaved in one process; else
benchmarks/bench_cif_reader, for the library's column alone) and the Large_P1 benchmark are used
where a build has them. Times are the medians over the rounds, the two builds (and the peers)
run one after the other within each round (the CIF reader's: over 5 x rounds repetitions in
each build's process, with the quartiles); a process is timed by its processor
time (user and system, from the kernel's accounting of the child), which a loaded machine
disturbs less than the wall clock, shown beside it. --wrap puts a command in front of every run
(split on blanks, run without a shell), for instance to pin it to one core. The synthetic inputs
are written under --work (a temporary folder by default) from fixed seeds. --nac names the folder
of the 11-BM example (nac.pcr, nac.dat.gz; default ../shared/data/nac beside the repository). --gemmi-large also
times gemmi on the 5,000-atom cell (about 20 s a round).
"""
import argparse
import gzip
import hashlib
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]


# ---- processes -----------------------------------------------------------------------------------


def timed_run(cmd, cwd=None, env=None, stdin=subprocess.DEVNULL):
    """Runs cmd; returns (status, cpu seconds, wall seconds, peak resident MB, stdout)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - start
    return (proc.returncode, usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss / 1024.0,
            out.decode(errors="replace"))


def median(values):
    return statistics.median(values) if values else float("nan")


def fmt(value, unit=""):
    if value != value:  # NaN
        return "n/a"
    if value >= 100:
        return "%.0f%s" % (value, unit)
    if value >= 10:
        return "%.1f%s" % (value, unit)
    return "%.3g%s" % (value, unit)


def print_table(title, header, rows):
    print()
    print("### " + title)
    print()
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


# ---- structure factors ---------------------------------------------------------------------------


def bench_names(exe):
    res = subprocess.run([str(exe), "--benchmark_list_tests"], capture_output=True, text=True)
    return res.stdout.split() if res.returncode == 0 else []


def bench_times(wrap, exe, pattern, env=None, prefix=()):
    """Real and cpu time in ms and the counters of each benchmark matching pattern."""
    cmd = list(prefix) + wrap + [str(exe), "--benchmark_filter=" + pattern, "--benchmark_format=json"]
    res = subprocess.run(cmd, capture_output=True, text=True, env=env)
    try:
        data = json.loads(res.stdout)
    except json.JSONDecodeError:
        return {}
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") != "iteration":
            continue
        s = scale[b.get("time_unit", "ns")]
        out[b["name"]] = {"real": b["real_time"] * s, "cpu": b["cpu_time"] * s,
                          "error": b.get("error_message", "") if b.get("error_occurred") else "",
                          "counters": {k: v for k, v in b.items() if k in ("peak_MB", "reflections")}}
    return out


def gemmi_large_seconds():
    """gemmi's structure factors of the benchmark's 5,000-atom cell (the same atoms and list)."""
    code = r'''
import time, gemmi
seed = 4321
def nxt():
    global seed
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    return ((seed >> 8) & 0xFFFF) / 65536.0
st = gemmi.SmallStructure()
st.cell = gemmi.UnitCell(40.2, 40.2, 40.2, 90, 90, 90)
st.spacegroup_hm = "P 1"
sym = ["C", "N", "O", "S", "Fe"]
for j in range(5000):
    s = gemmi.SmallStructure.Site()
    s.label = "A%d" % j
    s.element = gemmi.Element(sym[j % 5])
    s.fract = gemmi.Fractional(nxt(), nxt(), nxt())
    s.u_iso = (1.0 + nxt()) / (8 * 3.14159265 ** 2)
    s.occ = 1.0
    st.add_site(s)
hkl = []
for h in range(0, 42):
    for k in range(-41, 42):
        for l in range(-41, 42):
            if h == 0 and (k < 0 or (k == 0 and l <= 0)):
                continue
            if st.cell.calculate_1_d2([h, k, l]) ** 0.5 / 2 <= 0.5:
                hkl.append([h, k, l])
calc = gemmi.StructureFactorCalculatorX(st.cell)
t0 = time.perf_counter()
for m in hkl:
    calc.calculate_sf_from_small_structure(st, m)
print(time.perf_counter() - t0, len(hkl))
'''
    res = subprocess.run(["/usr/bin/python3", "-c", code], capture_output=True, text=True)
    if res.returncode != 0:
        return float("nan")
    return float(res.stdout.split()[0])


def section_sf(args, wrap, builds):
    exes = [Path(b) / "benchmarks" / "bench_structure_factors" for b in builds]
    times = {name: [[], []] for name in ("Whole_List", "Update_One_Atom")}
    large = [[], []]
    large_info = ["", ""]
    cap = ["prlimit", "--as=%d" % (2 << 30), "--"] if shutil.which("prlimit") else []
    has_large = ["Large_P1/iterations:1" in bench_names(e) for e in exes]
    for _ in range(args.rounds):
        for i, exe in enumerate(exes):
            got = bench_times(wrap, exe, "Whole_List|Update_One_Atom")
            for name in times:
                if name in got:
                    times[name][i].append(got[name]["real"])
            if has_large[i]:
                got = bench_times(wrap, exe, "Large_P1", prefix=cap).get("Large_P1/iterations:1")
                if got and not got["error"]:
                    large[i].append(got["real"] / 1e3)
                    large_info[i] = "%.0f MB peak, %d reflections" % (got["counters"].get("peak_MB", 0),
                                                                       got["counters"].get("reflections", 0))
                elif got:
                    large_info[i] = "refused: " + got["error"]
    rows = []
    for name, (b, a) in times.items():
        rows.append([name, fmt(median(b), " ms"), fmt(median(a), " ms"), fmt(median(b) / median(a), "x")])
    rows.append(["Large_P1 (5,000 atoms, P 1, 1 A) within 2 GiB",
                 (fmt(median(large[0]), " s") + " " + large_info[0]) if has_large[0] else "no such benchmark",
                 fmt(median(large[1]), " s") + " " + large_info[1], ""])
    if args.gemmi_large:
        rows.append(["gemmi, the same 5,000 atoms", "", fmt(gemmi_large_seconds(), " s"), ""])
    print_table("Structure factors (Google Benchmark, real time)", ["case", "before", "after", "speed-up"], rows)


# ---- sorbane ---------------------------------------------------------------------------------------


def write_reduction(folder, name, edge, count, seed, smax=0.6):
    """A P 21 21 21 data set: `count` observations drawn from the classes of a cell of edges
    edge x 1.05 x 1.1 to sin(theta)/lambda = smax, each a random equivalent with noise."""
    import numpy as np
    rng = np.random.default_rng(seed)
    cell = (edge, edge * 1.05, edge * 1.1)
    top = [int(smax * 2 * c) + 1 for c in cell]
    H, K, L = np.meshgrid(np.arange(top[0] + 1), np.arange(top[1] + 1), np.arange(top[2] + 1), indexing="ij")
    H, K, L = H.ravel(), K.ravel(), L.ravel()
    s = 0.5 * np.sqrt((H / cell[0]) ** 2 + (K / cell[1]) ** 2 + (L / cell[2]) ** 2)
    absent = ((K == 0) & (L == 0) & (H % 2 == 1)) | ((H == 0) & (L == 0) & (K % 2 == 1)) | \
             ((H == 0) & (K == 0) & (L % 2 == 1))
    keep = (s > 0) & (s <= smax) & ~absent
    H, K, L = H[keep], K[keep], L[keep]
    truth = rng.uniform(100, 10000, len(H))
    pick = rng.integers(0, len(H), count)
    signs = rng.choice([-1, 1], size=(count, 3))
    intensity = truth[pick] * rng.normal(1, 0.03, count)
    sigma = np.sqrt(np.abs(intensity)) * rng.uniform(0.8, 1.2, count)
    data = np.column_stack([H[pick] * signs[:, 0], K[pick] * signs[:, 1], L[pick] * signs[:, 2]])
    with open(folder / (name + ".hk1"), "w") as f:
        for (h, k, l), i, e in zip(data.tolist(), intensity.tolist(), sigma.tolist()):
            f.write("%d %d %d %.2f %.2f\n" % (h, k, l, i, e))
    (folder / (name + ".red")).write_text(
        "Synthetic reduction\nINPFIL %s.hk1\nOUTFIL %s\nCELL %.4f %.4f %.4f 90 90 90\nWAVE 0.71\n"
        "SPGR P 21 21 21\nHKL_T 1\n" % (name, name, cell[0], cell[1], cell[2]))
    return cell[0] * cell[1] * cell[2]


PEER_MERGE = r'''
import sys
import numpy, pandas, gemmi
name = sys.argv[1]
red = dict(l.split(None, 1) for l in open(name + ".red").read().splitlines()[1:] if l.strip())
cell = [float(x) for x in red["CELL"].split()]
df = pandas.read_csv(red["INPFIL"].strip(), delim_whitespace=True, header=None, names=["h", "k", "l", "i", "s"])
merged = gemmi.Intensities()
merged.set_data(gemmi.UnitCell(*cell), gemmi.SpaceGroup(red["SPGR"].strip()),
                df[["h", "k", "l"]].to_numpy(dtype=numpy.int32), df["i"].to_numpy(numpy.float64),
                df["s"].to_numpy(numpy.float64))
merged.remove_systematic_absences()
merged.merge_in_place(gemmi.DataType.Mean)
print(len(merged.value_array))
'''


# cctbx's merge of the same reading: a miller array of the observations, its equivalents merged
# (weights 1/sigma^2) into the asymmetric unit.
CCTBX_MERGE = r'''
import sys
import numpy, pandas
from cctbx import crystal, miller
from cctbx.array_family import flex
name = sys.argv[1]
red = dict(l.split(None, 1) for l in open(name + ".red").read().splitlines()[1:] if l.strip())
cell = [float(x) for x in red["CELL"].split()]
df = pandas.read_csv(red["INPFIL"].strip(), delim_whitespace=True, header=None, names=["h", "k", "l", "i", "s"])
column = lambda c: flex.int(numpy.ascontiguousarray(df[c].to_numpy(numpy.int32)))
indices = flex.miller_index(column("h"), column("k"), column("l"))
symmetry = crystal.symmetry(unit_cell=cell, space_group_symbol=red["SPGR"].strip())
observed = miller.array(miller.set(symmetry, indices, anomalous_flag=False),
                        data=flex.double(df["i"].to_numpy(numpy.float64)),
                        sigmas=flex.double(df["s"].to_numpy(numpy.float64)))
merged = observed.set_observation_type_xray_intensity().merge_equivalents().array()
print(merged.size())
'''


def have_modules(modules):
    res = subprocess.run(["/usr/bin/python3", "-c", "import " + modules], capture_output=True)
    return res.returncode == 0


def section_sorbane(args, wrap, builds, work):
    folder = work / "sorbane"
    folder.mkdir(parents=True, exist_ok=True)
    cases = [("v1650", 11.28, 400000), ("v41400", 32.99, 400000), ("v331000", 65.94, 400000),
             ("m1000000", 65.94, 1000000)]
    volumes = {}
    for n, (name, edge, count) in enumerate(cases):
        # Written by a process of its own, so that this one stays small for the memory figures.
        res = subprocess.run(["/usr/bin/python3", __file__, "--write-reduction", str(folder), name, str(edge),
                              str(count), str(11 + n)], capture_output=True, text=True, check=True)
        volumes[name] = float(res.stdout)
    (folder / "peer_merge.py").write_text(PEER_MERGE)
    (folder / "cctbx_merge.py").write_text(CCTBX_MERGE)
    # The peers: pandas and gemmi, pandas and cctbx.
    peers = [("peer_merge.py", have_modules("numpy, pandas, gemmi")), ("cctbx_merge.py", have_modules("numpy, pandas, cctbx"))]
    exes = [Path(b).resolve() / "tools" / "sorbane" / "sorbane" for b in builds]
    cpu = {c[0]: [[], [], [], []] for c in cases}
    wall = {c[0]: [[], [], [], []] for c in cases}
    status = {c[0]: ["", "", "", ""] for c in cases}
    same = {c[0]: None for c in cases}
    for _ in range(args.rounds):
        for name, _, _ in cases:
            outputs = []
            for i, exe in enumerate(exes):
                run = folder / ("run_%d_%s" % (i, name))
                shutil.rmtree(run, ignore_errors=True)
                run.mkdir()
                for ext in (".red", ".hk1"):
                    shutil.copy(folder / (name + ext), run)
                rc, c, w, mb, out = timed_run(wrap + [str(exe), name], cwd=run)
                stop = [l for l in out.splitlines() if "holds more than" in l] or out.strip().splitlines()[-1:]
                status[name][i] = "%.0f MB" % mb if rc == 0 else "stops:" + stop[0][3:]
                if rc == 0:
                    cpu[name][i].append(c)
                    wall[name][i].append(w)
                    digest = hashlib.sha256()
                    for e in (".int", ".out", ".rej"):
                        with open(run / (name + e), "rb") as f:
                            for block in iter(lambda: f.read(1 << 20), b""):
                                digest.update(block)
                    outputs.append(digest.hexdigest())
                else:
                    outputs.append(None)
            if outputs[0] is not None and outputs[1] is not None:
                same[name] = (same[name] is not False) and outputs[0] == outputs[1]
            for p, (script, installed) in enumerate(peers, start=2):
                if not installed:
                    continue
                run = folder / ("run_%s_%s" % (Path(script).stem, name))
                shutil.rmtree(run, ignore_errors=True)
                run.mkdir()
                for ext in (".red", ".hk1"):
                    shutil.copy(folder / (name + ext), run)
                rc, c, w, mb, out = timed_run(wrap + ["/usr/bin/python3", str(folder / script), name], cwd=run)
                if rc == 0:
                    cpu[name][p].append(c)
                    wall[name][p].append(w)
                    status[name][p] = out.strip() + " merged"
    rows = []
    for name, _, count in cases:
        b, a, p, x = (median(v) for v in cpu[name])
        wb, wa, wp, wx = (median(v) for v in wall[name])
        rows.append(["%s reflections, %s A^3" % (format(count, ","), format(round(volumes[name], -2), ",.0f")),
                     fmt(b, " s") + " (" + fmt(wb, " s") + ") " + status[name][0],
                     fmt(a, " s") + " (" + fmt(wa, " s") + ") " + status[name][1],
                     fmt(p, " s") + " (" + fmt(wp, " s") + ")" if peers[0][1] else "not installed",
                     fmt(x, " s") + " (" + fmt(wx, " s") + ")" if peers[1][1] else "not installed",
                     fmt(b / a, "x"), fmt(p / a, "x") if peers[0][1] else "", fmt(x / a, "x") if peers[1][1] else "",
                     {None: "-", True: "same", False: "DIFFER"}[same[name]]])
    print_table("sorbane: processor time (wall) of a whole run; the peers read with pandas and merge with gemmi or "
                "with cctbx (merge_equivalents)",
                ["data", "before", "after", "gemmi", "cctbx", "before/after", "gemmi/after", "cctbx/after", "outputs"],
                rows)


# ---- CIF reader ------------------------------------------------------------------------------------


def write_cif(path, atoms, reflections, seed):
    import random
    rnd = random.Random(seed)
    with open(path, "w") as f:
        f.write("data_synthetic\n_cell_length_a 40.123(4)\n_cell_length_b 41.2(1)\n_cell_length_c 39.87(3)\n"
                "_cell_angle_alpha 90\n_cell_angle_beta 101.3(2)\n_cell_angle_gamma 90\n"
                "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n_diffrn_radiation_wavelength 0.71073\n"
                "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n"
                "'x, -y+1/2, z+1/2'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n")
        for i in range(atoms):
            e = "CNOS"[i % 4]
            f.write("%s%d %s %.5f(%d) %.5f(%d) %.5f(%d) 0.0%d(%d) 1\n" % (
                e, i + 1, e, rnd.random(), rnd.randint(1, 9), rnd.random(), rnd.randint(1, 9), rnd.random(),
                rnd.randint(1, 9), rnd.randint(10, 40), rnd.randint(1, 9)))
        if reflections:
            f.write("loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                    "_refln_F_squared_sigma\n_refln_F_squared_calc\n")
            for _ in range(reflections):
                f.write("%d %d %d %.2f %.2f %.2f\n" % (rnd.randint(-40, 40), rnd.randint(-40, 40), rnd.randint(0, 40),
                                                      rnd.uniform(1, 1e5), rnd.uniform(1, 100), rnd.uniform(1, 1e5)))


def repetition_times(wrap, exe, repetitions, env):
    """The cpu time in ms of every repetition of each benchmark of exe, its repetitions run
    interleaved at random with those of the others, in one process."""
    cmd = wrap + [str(exe), "--benchmark_repetitions=%d" % repetitions, "--benchmark_enable_random_interleaving=true",
                  "--benchmark_min_time=0.1",
                  "--benchmark_format=json"]
    res = subprocess.run(cmd, capture_output=True, text=True, env=env)
    try:
        data = json.loads(res.stdout)
    except json.JSONDecodeError:
        return {}
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            out.setdefault(b["run_name"], []).append(b["cpu_time"] * scale[b.get("time_unit", "ns")])
    return out


def spread(values):
    """The quartiles of a list of times, as the spread shown beside a median."""
    if len(values) < 4:
        return ""
    q = statistics.quantiles(values, n=4)
    return " [%s-%s]" % (fmt(q[0]), fmt(q[2]))


def section_cif(args, wrap, builds, work, nac):
    folder = work / "cif"
    folder.mkdir(parents=True, exist_ok=True)
    files = []
    # The P 1 21/c 1 lists of 10,000 and 100,000 atoms after the files of before, which keep their seeds.
    for name, atoms, refl in (("atoms_800.cif", 800, 0), ("refln_100000.cif", 40, 100000),
                              ("refln_165000.cif", 40, 165000), ("atoms_10000.cif", 10000, 0),
                              ("atoms_100000.cif", 100000, 0)):
        write_cif(folder / name, atoms, refl, seed=len(files) + 3)
        files.append(folder / name)
    real = sorted((SOURCE / "tests" / "data" / "structures" / "cif").glob("*.cif"))
    real += [p for p in (nac / ".." / "lamno3").glob("*.cif")] if nac else []
    # Real files of the refinement: the CIF report and the profile CIF it writes for the 11-BM example.
    real += tarncon_cif_files(builds[1], work, nac) if nac else []
    felvarins = [Path(b).resolve() / "converters" / "felvarin" for b in builds]
    big = [f for f in files if "atoms" not in f.name]
    proc = {f.name: [[], []] for f in big}
    for _ in range(args.rounds):
        for f in big:
            for i, exe in enumerate(felvarins):
                run = folder / ("felvarin_%d" % i)
                shutil.rmtree(run, ignore_errors=True)
                run.mkdir()
                shutil.copy(f, run)
                rc, c, w, mb, out = timed_run(wrap + [str(exe), f.name], cwd=run)
                if rc == 0:
                    proc[f.name][i].append(c)
    rows = []
    for f in big:
        b, a = (median(x) for x in proc[f.name])
        rows.append([f.name + " (%.1f MB)" % (f.stat().st_size / 1e6), fmt(b * 1e3, " ms"), fmt(a * 1e3, " ms"),
                     fmt(b / a, "x")])
    print_table("felvarin on large CIF files: processor time of the run", ["file", "before", "after", "speed-up"], rows)

    # The reader alone beside gemmi's C++ reader (read_file and the small structure) in one process,
    # the repetitions of the two interleaved: each build's bench_cif_reader_gemmi where it has one,
    # else only its bench_cif_reader, for the column of ours.
    every = files + real
    env = dict(os.environ, TARNVALE_CIF_FILES=":".join(str(p) for p in every))
    ours, theirs = [{}, {}], [{}, {}]
    repetitions = 5 * args.rounds
    for i, b in enumerate(builds):
        exe = Path(b) / "benchmarks" / "bench_cif_reader_gemmi"
        if exe.exists():
            for name, times in repetition_times(wrap, exe, repetitions, env).items():
                side, file = name.split("/", 1)
                (ours if side == "Ours" else theirs)[i][file] = times
        elif (Path(b) / "benchmarks" / "bench_cif_reader").exists():
            for name, times in repetition_times(wrap, Path(b) / "benchmarks" / "bench_cif_reader", repetitions,
                                                env).items():
                ours[i][name.split("/", 1)[1]] = times
    rows = []
    for p in every:
        b, a = ours[0].get(p.name, []), ours[1].get(p.name, [])
        gb, ga = theirs[0].get(p.name, []), theirs[1].get(p.name, [])
        ratio = lambda g, o: fmt(median(g) / median(o), "") if g and o else "n/a"
        rows.append([p.name + " (%.3g MB)" % (p.stat().st_size / 1e6), fmt(median(b), " ms") + spread(b),
                     fmt(median(a), " ms") + spread(a), fmt(median(ga), " ms") + spread(ga), ratio(gb, b),
                     ratio(ga, a)])
    print_table("The CIF reader alone (file to crystal, cpu time, median [quartiles] of %d interleaved "
                "repetitions) beside gemmi's C++ read_file and small structure in the same process" % repetitions,
                ["file", "before", "after", "gemmi C++", "gemmi/before", "gemmi/after (>= 0.5 wanted)"], rows)


def tarncon_cif_files(build, work, nac):
    """Runs the 11-BM example once with the CIF files switched on; its report and profile CIF."""
    run = work / "nac_cif"
    shutil.rmtree(run, ignore_errors=True)
    run.mkdir(parents=True)
    if not prepare_nac(run, nac, cycles=0):
        return []
    pcr = (run / "nac.pcr").read_text().splitlines()
    for n, line in enumerate(pcr):
        if line.startswith("!Ipr Ppl Ioc Mat Pcr"):
            fields = pcr[n + 1].split()
            fields[11] = "-1"  # Rpa: the CIF files
            pcr[n + 1] = "".join("%4s" % f for f in fields)
            break
    (run / "nac.pcr").write_text("\n".join(pcr) + "\n")
    subprocess.run([str(Path(build).resolve() / "refinement" / "tarncon"), "nac", "nac.dat"], cwd=run,
                   stdin=subprocess.DEVNULL, capture_output=True)
    return sorted(run.glob("*.cif"))


# ---- tarncon's start ---------------------------------------------------------------------------------


def prepare_nac(run, nac, cycles):
    source = Path(nac)
    if not (source / "nac.pcr").exists() or not (source / "nac.dat.gz").exists():
        return False
    with gzip.open(source / "nac.dat.gz") as f:
        (run / "nac.dat").write_bytes(f.read())
    lines = (source / "nac.pcr").read_text().splitlines()
    for n, line in enumerate(lines):
        if line.startswith("!NCY"):
            fields = lines[n + 1].split(None, 1)
            lines[n + 1] = "%3d  %s" % (cycles, fields[1])
            break
    (run / "nac.pcr").write_text("\n".join(lines) + "\n")
    return True


def section_tarncon(args, wrap, builds, work, nac):
    exes = [Path(b).resolve() / "refinement" / "tarncon" for b in builds]
    runs = [work / ("tarncon_%d" % i) for i in range(2)]
    cases = [("missing control file", ["no_such_code"]), ("11-BM example, 1 cycle", ["nac", "nac.dat"])]
    for run in runs:
        shutil.rmtree(run, ignore_errors=True)
        run.mkdir(parents=True)
        have_nac = prepare_nac(run, nac, cycles=1)
    cpu = {c[0]: [[], []] for c in cases}
    peak = {c[0]: [0.0, 0.0] for c in cases}
    env = dict(os.environ, TARNVALE_THREADS="1")
    env.pop("TARNVALE", None)
    for _ in range(args.rounds * 3):
        for label, argv in cases:
            if argv[0] == "nac" and not have_nac:
                continue
            for i, exe in enumerate(exes):
                rc, c, w, mb, out = timed_run(wrap + [str(exe)] + argv, cwd=runs[i], env=env)
                cpu[label][i].append(c)
                peak[label][i] = mb
    rows = []
    for label, _ in cases:
        b, a = (median(x) for x in cpu[label])
        rows.append([label, fmt(b * 1e3, " ms") + " (%.0f MB)" % peak[label][0],
                     fmt(a * 1e3, " ms") + " (%.0f MB)" % peak[label][1], fmt(b / a, "x")])
    print_table("tarncon: processor time (peak resident memory) of the run, one thread",
                ["run", "before", "after", "speed-up"], rows)


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "--write-reduction":
        _, _, folder, name, edge, count, seed = sys.argv
        print(write_reduction(Path(folder), name, float(edge), int(count), int(seed)))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("before", help="build directory of the first build")
    parser.add_argument("after", help="build directory of the second build")
    parser.add_argument("--rounds", type=int, default=3, help="interleaved rounds (medians over all)")
    parser.add_argument("--wrap", default="", help="command put in front of every run")
    parser.add_argument("--only", default="sf,sorbane,cif,tarncon", help="sections to run")
    parser.add_argument("--work", default="", help="folder for the inputs and the runs (kept)")
    parser.add_argument("--nac", default=str(SOURCE.parent / "shared" / "data" / "nac"),
                        help="folder of the 11-BM example (default ../shared/data/nac beside the repository)")
    parser.add_argument("--gemmi-large", action="store_true", help="time gemmi on the 5,000-atom cell")
    args = parser.parse_args()
    wrap = shlex.split(args.wrap)
    builds = [args.before, args.after]
    work = Path(args.work).resolve() if args.work else Path(tempfile.mkdtemp(prefix="tool_speed_"))
    work.mkdir(parents=True, exist_ok=True)
    nac = Path(args.nac) if args.nac and Path(args.nac).exists() else None
    sections = set(args.only.split(","))
    print("Builds: before %s, after %s; %d rounds%s" % (args.before, args.after, args.rounds,
                                                        (", run under: " + args.wrap) if args.wrap else ""))
    if "sf" in sections:
        section_sf(args, wrap, builds)
    if "sorbane" in sections:
        section_sorbane(args, wrap, builds, work)
    if "cif" in sections:
        section_cif(args, wrap, builds, work, nac)
    if "tarncon" in sections:
        section_tarncon(args, wrap, builds, work, nac)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
