"""The reader of the data files the table writers of this folder take.

A data file is text: lines starting with "#" are its header (what the table holds and the source
of its values), blank lines are passed over, and every other line is a row. A file that holds
several tables gives each a section begun by a line "[name]".
"""

import re
import sys
from pathlib import Path


def fail(program, message):
    """Ends the writer with its name and the message."""
    sys.exit("%s: %s" % (program, message) if program else message)


def data_lines(path):
    """The rows of the file as text, in order: neither blank nor header lines."""
    return [line for line in Path(path).read_text(encoding="utf-8").splitlines()
            if line.strip() and not line.startswith("#")]


def read_sections(path, names, row=lambda line: line, program=None):
    """The file's sections by name, each the list of its rows as `row` makes them of each line.

    Every name of `names` is to be there once, and no other; a row before the first section
    ends the writer too.
    """
    sections = {}
    current = None
    for line in data_lines(path):
        m = re.fullmatch(r"\[(.*)\]", line)
        if m:
            current = m.group(1)
            if current not in names or current in sections:
                fail(program, "unknown or repeated section %r" % line)
            sections[current] = []
        elif current is None:
            fail(program, "line outside a section: %r" % line)
        else:
            sections[current].append(row(line))
    if sorted(sections) != sorted(names):
        fail(program, "expected the sections %s" % ", ".join(names))
    return sections
