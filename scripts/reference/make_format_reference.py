#!/usr/bin/python3
"""Builds the reference table of Fortran formatted writes and reads, as gfortran performs them.

Reads the case list scripts/reference/format_cases.txt, writes a Fortran program with one WRITE or READ
statement per case, compiles it with gfortran, runs it and writes
tests/data/system/format_reference.txt, which the format engine's tests compare against.

Regenerate with:  /usr/bin/python3 scripts/reference/make_format_reference.py   (from the repository root)

Case lines (fields separated by "|"; the format may hold "|", the values may not; "#" starts
a comment line):
  W|format|types|v1;v2;...      write the values through the format
  R|format|types|record         read the targets through the format ("\\n" separates records)
  L|*|types|record              read the targets list-directed
Types, one per value, blank separated: i (32-bit integer), r (single), d (double),
aN (text of N characters; for writes N may be omitted), l (logical).
Real values are Fortran literals, or inf, -inf, nan, -0.

Reference lines (fields separated by TAB):
  W  format  types  values  iostat  record-count, then each record as |text|
  R  format  types  records  iostat  results   (L likewise, for list-directed reads)
Values and results are joined by ";": integers in decimal, reals as the hexadecimal bit pattern
(0x........ single, 0x................ double), texts as [text], logicals as T or F.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
CASES = ROOT / "scripts" / "reference" / "format_cases.txt"
OUTPUT = ROOT / "tests" / "data" / "system" / "format_reference.txt"

SPECIAL32 = {"inf": 0x7F800000, "-inf": 0xFF800000, "nan": 0x7FC00000, "-0": 0x80000000}
SPECIAL64 = {"inf": 0x7FF0000000000000, "-inf": 0xFFF0000000000000,
             "nan": 0x7FF8000000000000, "-0": 0x8000000000000000}


def signed(value, bits):
    return value - (1 << bits) if value >= 1 << (bits - 1) else value


def fortran_text(text):
    return "'" + text.replace("'", "''") + "'"


def real_expr(text, kind):
    bits, table = (32, SPECIAL32) if kind == "r" else (64, SPECIAL64)
    suffix = "real32" if kind == "r" else "real64"
    ikind = "int32" if kind == "r" else "int64"
    key = text.strip().lower()
    if key in table:
        return f"transfer(({signed(table[key], bits) + 1}_{ikind} - 1_{ikind}), 0.0_{suffix})"
    literal = text.strip()
    if not any(c in literal.lower() for c in ".ed"):
        literal += ".0"  # a real literal, not an integer one
    return f"({literal}_{suffix})"


def parse_cases():
    cases = []
    for raw in CASES.read_text().splitlines():
        if not raw.strip() or raw.startswith("#"):
            continue
        kind, rest = raw.split("|", 1)
        fmt, types, payload = rest.rsplit("|", 2)
        cases.append((kind.strip(), fmt.strip(), types.split(), payload))
    return cases


# Formats that the random cases go through: every real edit descriptor at a few widths.
RANDOM_WRITE_FORMATS = ["(f10.4)", "(f8.0)", "(f12.6)", "(e12.5)", "(e10.3e3)", "(es14.6)",
                        "(1pe13.5)", "(d15.7)", "(g12.5)", "(g10.3)", "(g0.7)", "(g15.8e2)",
                        "(-2pe12.4)", "(3pf12.2)"]
RANDOM_READ_FORMATS = ["(f7.2)", "(f9.4)", "(e10.3)", "(bz,f8.3)", "(2p,f8.2)"]


def random_cases():
    """A fixed pseudo-random sample (seed 2024) of values over many magnitudes, written through
    every real descriptor in single and double precision, and digit strings read with implied
    decimals. Values are decimal literals; the table keeps the bits gfortran made of them."""
    import random
    rng = random.Random(2024)
    cases = []
    for fmt in RANDOM_WRITE_FORMATS:
        for _ in range(12):
            kind = rng.choice("rd")
            mantissa = rng.uniform(1.0, 10.0) * rng.choice([1, -1])
            exponent = rng.randint(-12, 12)
            digits = 9 if kind == "r" else 17
            value = f"{mantissa:.{digits - 1}f}e{exponent}"
            cases.append(("W", fmt, [kind], value))
    for fmt in RANDOM_READ_FORMATS:
        width = int(re.search(r"[fe](\d+)\.", fmt).group(1))
        for _ in range(10):
            kind = rng.choice("rd")
            text = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, width - 1)))
            if rng.random() < 0.3:
                cut = rng.randint(0, len(text))
                text = text[:cut] + "." + text[cut:]
            if rng.random() < 0.3:
                text = "-" + text
            text = text[:width].rjust(rng.randint(len(text[:width]), width))
            cases.append(("R", fmt, [kind], text))
    return cases


def declare(name, t):
    if t == "i":
        return f"integer(int32) :: {name}"
    if t == "r":
        return f"real(real32) :: {name}"
    if t == "d":
        return f"real(real64) :: {name}"
    if t == "l":
        return f"logical :: {name}"
    if t.startswith("a"):
        return f"character(len={int(t[1:])}) :: {name}"
    raise ValueError(t)


def write_block(n, fmt, types, payload):
    values = payload.split(";")
    if len(values) != len(types):
        raise ValueError(f"case {n}: {len(types)} types, {len(values)} values")
    items = []
    echo = []
    for k, (t, v) in enumerate(zip(types, values)):
        if t == "i":
            items.append(f"{int(v)}_int32")
            echo.append(f"write(10,'(a,i0)') '=in ', {int(v)}_int32")
        elif t in ("r", "d"):
            e = real_expr(v, t)
            items.append(e)
            ik = "0_int32" if t == "r" else "0_int64"
            echo.append(f"write(10,'(a,i0)') '=in ', transfer({e}, {ik})")
        elif t == "l":
            items.append(".true." if v.strip().upper().startswith("T") else ".false.")
            echo.append(f"write(10,'(a,l1)') '=in ', {items[-1]}")
        else:
            length = int(t[1:]) if len(t) > 1 else len(v)
            items.append(f"v{k}")
            echo.append(f"write(10,'(a)') '=in ['//v{k}//']'")
    lines = [f"  block  ! case {n}"]
    for k, (t, v) in enumerate(zip(types, values)):
        if t.startswith("a"):
            length = int(t[1:]) if len(t) > 1 else len(v)
            lines.append(f"    character(len={length}) :: v{k}")
    lines.append(f"    write(10,'(a)') '=case {n}'")
    for k, (t, v) in enumerate(zip(types, values)):
        if t.startswith("a"):
            lines.append(f"    v{k} = {fortran_text(v)}")
    lines += ["    " + e for e in echo]
    lines.append(f"    f = {fortran_text(fmt)}")
    lines.append(f"    write(10, f, iostat=ios) {', '.join(items)}")
    lines.append("    write(10,'(a,i0)') '=end ', ios")
    lines.append("  end block")
    return lines


def read_block(n, fmt, types, payload, kind="R"):
    records = payload.split("\\n")
    width = max(1, max(len(r) for r in records))
    lines = [f"  block  ! case {n}"]
    lines.append(f"    character(len={width}) :: recs({len(records)})")
    for k, t in enumerate(types):
        lines.append("    " + declare(f"v{k}", t))
    for k, t in enumerate(types):
        if t.startswith("a"):
            lines.append(f"    v{k} = ' '")
        elif t == "l":
            lines.append(f"    v{k} = .false.")
        else:
            lines.append(f"    v{k} = 0")
    for k, r in enumerate(records):
        lines.append(f"    recs({k + 1}) = {fortran_text(r)}")
    lines.append(f"    write(10,'(a)') '=case {n}'")
    lines.append(f"    f = {fortran_text(fmt)}")
    target = "recs(1)" if len(records) == 1 else "recs"
    names = ", ".join(f"v{k}" for k in range(len(types)))
    how = "*" if kind == "L" else "f"
    lines.append(f"    read({target}, {how}, iostat=ios) {names}")
    lines.append("    write(10,'(a,i0)') '=end ', ios")
    for k, t in enumerate(types):
        if t == "i":
            lines.append(f"    write(10,'(a,i0)') '=val ', v{k}")
        elif t == "r":
            lines.append(f"    write(10,'(a,i0)') '=val ', transfer(v{k}, 0_int32)")
        elif t == "d":
            lines.append(f"    write(10,'(a,i0)') '=val ', transfer(v{k}, 0_int64)")
        elif t == "l":
            lines.append(f"    write(10,'(a,l1)') '=val ', v{k}")
        else:
            lines.append(f"    write(10,'(a)') '=val ['//v{k}//']'")
    lines.append("  end block")
    return lines


def hex_bits(value, t):
    bits = 32 if t == "r" else 64
    v = int(value) & ((1 << bits) - 1)
    return f"0x{v:0{bits // 4}x}"


def main():
    cases = parse_cases() + random_cases()
    program = ["program format_reference", "  use iso_fortran_env", "  implicit none",
               "  character(len=300) :: f", "  integer :: ios",
               "  open(10, file='raw.txt', status='replace', action='write', recl=1000)"]
    for n, (kind, fmt, types, payload) in enumerate(cases):
        if kind == "W":
            program += write_block(n, fmt, types, payload)
        else:
            program += read_block(n, fmt, types, payload, kind)
    program += ["  close(10)", "end program format_reference", ""]
    with tempfile.TemporaryDirectory() as tmp:
        source = pathlib.Path(tmp) / "format_reference.f90"
        source.write_text("\n".join(program))
        subprocess.run(["gfortran", "-ffree-line-length-none", "-o", "format_reference",
                        str(source)], cwd=tmp, check=True)
        subprocess.run([os.path.join(tmp, "format_reference")], cwd=tmp, check=True)
        raw = (pathlib.Path(tmp) / "raw.txt").read_text().split("\n")

    out = ["# Fortran formatted writes and reads as gfortran performs them.",
           "# Generated by scripts/reference/make_format_reference.py from scripts/reference/format_cases.txt;",
           "# regenerate with: /usr/bin/python3 scripts/reference/make_format_reference.py",
           "# Fields are separated by TAB; see the script for the layout."]
    pos = 0
    for n, (kind, fmt, types, payload) in enumerate(cases):
        assert raw[pos] == f"=case {n}", (n, raw[pos])
        pos += 1
        if kind == "W":
            ins = []
            for t in types:
                line = raw[pos]
                pos += 1
                body = line[4:]
                ins.append(hex_bits(body, t) if t in ("r", "d") else body)
            records = []
            # A failed write may leave its record unterminated, the status line glued to it.
            while not re.search(r"=end -?\d+$", raw[pos]):
                records.append(raw[pos])
                pos += 1
            ios = int(raw[pos][raw[pos].rindex("=end ") + 5:])
            pos += 1
            if ios != 0:
                records = []
            out.append("\t".join(["W", fmt, " ".join(types), ";".join(ins), str(ios),
                                  str(len(records))]))
            out += [f"|{r}|" for r in records]
        else:
            ios = int(raw[pos][5:])
            pos += 1
            results = []
            for t in types:
                body = raw[pos][5:]
                pos += 1
                results.append(hex_bits(body, t) if t in ("r", "d") else body)
            out.append("\t".join([kind, fmt, " ".join(types), payload, str(ios),
                                  ";".join(results)]))
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_text("\n".join(out) + "\n")
    print(f"{len(cases)} cases written to {OUTPUT.relative_to(ROOT)}")


if __name__ == "__main__":
    sys.exit(main())
