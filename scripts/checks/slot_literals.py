#!/usr/bin/python3
"""Lists the parameter slots that refinement/ and editor/ still give by number instead of by the
names of refinement/base/parameter_slots.h (par::Scale, par::Cell_A, glb::Zero, ...).

A slot is given by number when the slot argument of a parameter-table access starts with an
integer literal: the slot of PAR(ph, k, p), PAR_Code, PAR_Aux (k; with two arguments, f.PAR(k, p),
the first), of Par(k), the index of GLB[k], GLB_Code[k], GLB_Aux[k] and the other GLB_ arrays
of a pattern, and that of the slot arrays of a pair's shift record, PAR_SHIFT[k] and PAR_SIG[k]. The same holds for the other ways of reaching a slot:
  - a name for a whole table (auto& par = f.PAR; then par(17, p)), within its block;
  - a slot helper of the file: a function, or a lambda within its block, with a parameter that is
    the slot of an access in its body, directly (f.PAR(k, p)), as the first value of a loop whose
    variable is such a slot (for (int k = first; ...)), or as the slot argument of another helper;
    a call with an integer literal there, or a braced list of integers for a parameter that is a
    list of slots (for (int k : slots) f.PAR(k, p)), gives slots by number;
  - a braced list of integers given to a slot helper of another file (a call whose name holds
    "Slot", "Pairs" or "Keyword" and whose first argument is the phase or the pattern);
  - a loop over slots by number: a for loop whose bounds start with an integer literal other than 0
    and 1, or that runs over a braced list of integers, and whose variable is a slot within the
    loop's first lines;
  - a slot number held in a name (const int slot = 37;, constexpr int Shift_Slot = 37;), or in a
    name made from it (const int k = Shift_Slot + r;), that a later line of its block (for a name
    of a namespace: of the file) gives as a slot; the declaration is counted, once; so is a braced
    list of numbers in a name (on one line or a few) whose entries are given as slots;
  - a comparison of a slot helper's slot with an integer literal other than 0 and 1 (k == 15).
An offset within a special reflection's block is named too (first + par::DHG2_ref).
The slots of an atom (the names apar::X, apar::Biso, apar::bet11 ... of refinement/model/pcr_phase_model.h)
are checked alike: the index of Atom_Par[k], Atom_Codes[k] and Atom_Aux[k], the slot of the
structure factors' accessors xl(a, k), Npar(a, k), Mult(a, k) and of Atom_Item(a, k), the first
slot of a run of them (a.Atom_Par.begin() + first), the index of a cycle's per-slot changes
(c.Value[k], c.Shift[k], c.Sigma[k], rec.Atoms[a].Main.Value[k]) and a name for an atom's table
or a copy of one (auto& p = a.Atom_Par; then p[4]), with the helpers, loops and names above.

The same check lists the codes of a control file's switches that are still numbers where they
have names (refinement/model/pcr_codes.h and the library's pcr_switch_codes.h):
  - a profile function compared with an integer literal (npr == 7, r.nprof != 11, f.Npr[p] >= 7)
    or given by number in a case of a switch over one (switch (nprof) { case 7: ... });
  - a unit given by number (base/run_units.h names the run's units): the unit argument of a call
    that opens, closes, reads or writes one (Close_Unit(23), Is_Unit_Connected(130 + j)), a unit
    field of a record given by number (.ort_unit = 139 + phase, Open_Unit = 9) and a unit held in
    a name made from a number (int unit = 130 + j);
  - an option of the run file catalogue by number (base/run_files.h names them): the option of
    Open_Run_File (Open_Run_File(13, n), Open_Run_File(m ? -1 : 1)), a case of a switch over an
    option and an option compared with a number (option == 1000).

A file that has to hold slots by number for a while is listed in STILL_NUMBERED with their count
(no file is listed now); the check fails on a slot by number in any other file, on a count above
the one listed, and on a listed count that is now too high (lower it as the file's slots get
their names).

  slot_literals.py             check the tree, list every slot by number, exit status 1 on a fault
  slot_literals.py --list      list every slot by number, the listed files included
  slot_literals.py --self-test check the checker on a table of lines
"""
import argparse
import re
import sys
from pathlib import Path

FOLDERS = ("refinement", "editor")

# Files whose slots are still given by number, with the count this check finds in each.
STILL_NUMBERED = {}

ACCESS = re.compile(
    r"\b(?:(PAR|PAR_Code|PAR_Aux|Par)\s*\(|(GLB|GLB_Code|GLB_Aux|GLB_[A-Za-z]+|PAR_SHIFT|PAR_SIG)\s*[\(\[])")
# An atom's tables, indexed by its slot, and the structure factors' accessors of them (xl(a, k)).
ATOM_ACCESS = re.compile(r"\b(Atom_Par|Atom_Codes|Atom_Aux)\s*\[")
# A run of an atom's slots from a first one: {a.Atom_Par.begin() + first, ...}.
ATOM_RUN = re.compile(r"\b(Atom_Par|Atom_Codes|Atom_Aux)\s*\.\s*begin\s*\(\s*\)\s*\+\s*([\w:]+)")
ATOM_ACCESSOR = re.compile(r"(?<![\w.>:])(xl|Npar|Mult|Atom_Item)\s*\(")
# A name for an atom's table, or a copy of one: auto& p = a.Atom_Par; const auto x = a.Atom_Par;
ATOM_ALIAS = re.compile(r"^\s*(?:const\s+)?auto\s*&?\s*(\w+)\s*=\s*[\w.\[\]()+ >-]*?\b(Atom_Par|Atom_Codes|Atom_Aux"
                        r"|(?:Main|Moment|Form_Factor|c|changes)\.(?:Value|Shift|Sigma))\s*;")
# The values, shifts and deviations that a cycle keeps per slot of an atom (Atom_Slot_Changes).
SLOT_CHANGES = re.compile(r"(?<![\w.>])(?:\w+\.)*(?:Main|Moment|Form_Factor|c|changes)\.(Value|Shift|Sigma)\s*\[")
# The slot arrays of a pair's shift record, indexed by slot as GLB is.
INDEXED = ("PAR_SHIFT", "PAR_SIG")
FOR_RANGE = re.compile(r"\bfor\s*\(\s*(?:int|auto|const int)\s+(\w+)\s*=\s*([^;]+);\s*\w+\s*<=?\s*([^;]+);")
FOR_LIST = re.compile(r"\bfor\s*\(\s*(?:int|auto|const int)\s+(\w+)\s*:\s*\{\s*\d+\s*(?:,\s*\d+\s*)*\}\s*\)")
FOR_OVER = re.compile(r"\bfor\s*\(\s*(?:int|auto|const int|const auto&?)\s+(\w+)\s*:\s*(\w+)\s*\)")
# The first argument of a slot helper of the phase or pattern tables (atoms' helpers take others).
TABLE_OWNERS = ("f", "p", "pat", "ph", "phase")
HELPER = re.compile(r"\b(\w*(?:Slot|Pairs|Keyword)\w*)\s*\(")
BRACED_NUMBERS = re.compile(r"^\s*\{\s*\d+\s*(?:,\s*\d+\s*)*\}\s*$")
LEADING_NUMBER = re.compile(r"^[\s(]*(\d+)\b(?!\.)")
LEADING_NAME = re.compile(r"^[\s(]*([A-Za-z_]\w*)\b(?!\s*(?:::|\(|\[|\.|->))")
LOOP_LINES = 4
LIST_LINES = 8  # a braced list of slot numbers may run over this many lines
# A name for a whole table: auto& par = f.PAR; const auto& g = p.GLB;
TABLE_ALIAS = re.compile(
    r"^\s*(?:const\s+)?auto\s*&\s*(\w+)\s*=\s*[\w.\[\]()]*?\b(PAR|PAR_Code|PAR_Aux|GLB|GLB_Code|GLB_Aux|GLB_[A-Za-z]+)\s*;")
# A slot number given a name: const int slot = 37; constexpr int Shift_Slot = 37; const std::size_t k = 10 + i;
INTEGER = r"(?:static\s+|inline\s+)*(?:const\s+|constexpr\s+)?(?:int|std::size_t|size_t|long)"
NUMBER_ALIAS = re.compile(r"^\s*" + INTEGER + r"\s+(\w+)\s*=\s*(\d+)\b(?!\.)[^;]*;")
DERIVED = re.compile(r"^\s*" + INTEGER + r"\s+(\w+)\s*=\s*([^;]+);")
# A list of slot numbers given a name: constexpr std::array<int, 3> Slots{3, 4, 5}; const int slots[] = {46, 47};
NUMBER_LIST = re.compile(
    r"^\s*(?:static\s+|inline\s+)*(?:const\s+|constexpr\s+)?(?:std::array<int,\s*\w+>|int)"
    r"\s+(\w+)\s*(?:\[\w*\])?\s*=?\s*\{\s*\d+\s*(?:,\s*\d+\s*)*\}\s*;")
# The head of a function or lambda definition whose parameter list is on the line.
LAMBDA_HEAD = re.compile(r"\bauto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(([^)]*)\)")
FUNCTION_HEAD = re.compile(r"^\s*(?:[\w:<>,*&]+\s+)+[*&]?(\w+)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)\s*(?:const\s*)?(?:->\s*[^{;]+)?\{")
KEYWORDS = {"if", "for", "while", "switch", "return", "catch", "else", "do", "sizeof"}


def strip_comments_and_strings(line):
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(?:\\.|[^'\\])'", "''", line)
    return line.split("//", 1)[0]


def arguments(text, start):
    """The top-level arguments of the bracket opened just before start, and the end position."""
    depth, args, current, i = 1, [], "", start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(current)
                return args, i
        if c == "," and depth == 1:
            args.append(current)
            current = ""
        else:
            current += c
        i += 1
    return None, len(text)


def slot_arguments(line):
    """(table, slot expression) of each parameter-table access on the line."""
    found = []
    for m in ACCESS.finditer(line):
        name = m.group(1) or m.group(2)
        args, _ = arguments(line, m.end())
        if not args or args == [""]:
            continue
        if name.startswith("GLB") or name in INDEXED:
            slot = args[0]
        elif name == "Par":
            slot = args[0]
        else:
            slot = args[1] if len(args) == 3 else args[0]
        found.append((name, slot.strip()))
    for pattern in (ATOM_ACCESS, SLOT_CHANGES):
        for m in pattern.finditer(line):
            args, _ = arguments(line, m.end())
            if args and args != [""]:
                found.append((m.group(1), args[0].strip()))
    found.extend((m.group(1), m.group(2)) for m in ATOM_RUN.finditer(line))
    for m in ATOM_ACCESSOR.finditer(line):
        args, _ = arguments(line, m.end())
        if args and len(args) == 2:
            found.append((m.group(1), args[1].strip()))
    return found


def numbered_slot(expression):
    return LEADING_NUMBER.match(expression) is not None


def leading_name(expression):
    m = LEADING_NAME.match(expression)
    return m.group(1) if m else None


def helper_with_numbers(line):
    """Whether a slot helper on the line gets a braced list of slots by number."""
    for m in HELPER.finditer(line):
        args, _ = arguments(line, m.end())
        if args and args[0].strip() in TABLE_OWNERS and any(BRACED_NUMBERS.match(a) for a in args):
            return True
    return False


def depths(clean):
    """The brace depth at the start of each line, namespaces not counted."""
    result, stack = [], []
    for line in clean:
        result.append(stack.count("block"))
        for k, c in enumerate(line):
            if c == "{":
                stack.append("namespace" if re.search(r"\bnamespace\b[\w:\s]*$", line[:k]) else "block")
            elif c == "}" and stack:
                stack.pop()
    return result


def scope_end(clean, depth, i):
    """The index after the last line of the block that holds line i (a name of a namespace is
    seen to the end of the file)."""
    d = depth[i]
    if d == 0:
        return len(clean)
    for j in range(i + 1, len(clean)):
        if depth[j] < d:
            return j
    return len(clean)


def body_end(clean, i, start):
    """The index after the last line of the body whose brace opens on line i at or after start."""
    depth, opened = 0, False
    for j in range(i, len(clean)):
        text = clean[j][start:] if j == i else clean[j]
        for c in text:
            if c == "{":
                depth += 1
                opened = True
            elif c == "}":
                depth -= 1
                if opened and depth == 0:
                    return j + 1
        if not opened and ";" in text:
            return j + 1
    return len(clean)


def parameters(text):
    """(name, takes a list) of each parameter of a parameter list."""
    result = []
    for p in arguments(text + ")", 0)[0] or []:
        p = p.split("=", 1)[0].strip()
        m = re.search(r"(\w+)\s*$", p)
        if not m:
            result.append((None, False))
            continue
        result.append((m.group(1), "initializer_list" in p or "span" in p or "vector" in p))
    return result


class Context:
    """The names of one file that stand for a table, a slot helper or a slot number."""

    def __init__(self, clean):
        self.clean = clean
        self.depth = depths(clean)
        self.aliases = []  # (name, table, first line, end)
        self.helpers = {}  # (name, first line, end) -> {argument index: takes a list}
        self.slot_parameters = set()  # (parameter, first body line, end, column of the body's start)
        for i, line in enumerate(clean):
            m = TABLE_ALIAS.match(line) or ATOM_ALIAS.match(line)
            if m:
                self.aliases.append((m.group(1), m.group(2), i, scope_end(clean, self.depth, i)))
        for _ in range(4):
            if not self.find_helpers():
                break

    def active_aliases(self, i):
        return {name: table for name, table, first, end in self.aliases if first <= i < end}

    def slot_expressions(self, i, line=None):
        """(slot expression, is a list) of every slot given on line i: table accesses, accesses
        through a name for a table, and the slot arguments of the file's slot helpers."""
        line = self.clean[i] if line is None else line
        found = [(slot, False) for _, slot in slot_arguments(line)]
        for name, table in self.active_aliases(i).items():
            for m in re.finditer(r"(?<![\w.>])" + re.escape(name) + r"\s*[\(\[]", line):
                args, _ = arguments(line, m.end())
                if args and args != [""]:
                    found.append((args[0].strip(), False))
        for m in re.finditer(r"(?<![\w.>:])(\w+)\s*\(", line):
            for (name, first, end), slots in self.helpers.items():
                if name != m.group(1) or not first <= i < end:
                    continue
                args, _ = arguments(line, m.end())
                for index, is_list in slots.items():
                    if args and index < len(args):
                        found.append((args[index].strip(), is_list))
        return found

    def find_helpers(self):
        """Adds the functions and lambdas that take a slot in a parameter; true if any was new."""
        changed = False
        for i, line in enumerate(self.clean):
            # A lambda is seen from its line to the end of its block, a function in the whole file.
            heads = [((m.group(1), i, scope_end(self.clean, self.depth, i)), m.group(2), m.end())
                     for m in LAMBDA_HEAD.finditer(line)]
            m = FUNCTION_HEAD.match(line)
            if m and m.group(1) not in KEYWORDS:
                heads.append(((m.group(1), 0, len(self.clean)), m.group(2), m.end() - 1))
            for key, params, at in heads:
                end = body_end(self.clean, i, at)
                body = [(j, self.clean[j][at:] if j == i else self.clean[j]) for j in range(i, end)]
                for index, (param, is_list) in enumerate(parameters(params)):
                    if param is None or self.helpers.get(key, {}).get(index) is not None:
                        continue
                    if self.takes_slot(param, is_list, body):
                        self.helpers.setdefault(key, {})[index] = is_list
                        if not is_list:
                            self.slot_parameters.add((param, i, end, at))
                        changed = True
        return changed

    def takes_slot(self, param, is_list, body):
        loop_vars = set()
        names = {param}  # the parameter and the names made from it (const std::size_t s = slot;)
        for j, text in body:
            d = DERIVED.match(text)
            if d and not is_list and leading_name(d.group(2)) in names:
                names.add(d.group(1))
            if is_list:
                m = FOR_OVER.search(text)
                if m and m.group(2) == param:
                    loop_vars.add(m.group(1))
            else:
                m = FOR_RANGE.search(text)
                if m and leading_name(m.group(2)) == param:
                    loop_vars.add(m.group(1))
            for slot, _ in self.slot_expressions(j, text):
                name = leading_name(slot)
                if name in loop_vars or (not is_list and name in names):
                    return True
        return False


def statement(clean, i):
    """Line i, joined with the lines that follow when a braced list opened on it closes on them."""
    text = clean[i]
    j = i + 1
    while "{" in text and text.count("{") > text.count("}") and j < min(i + LIST_LINES, len(clean)):
        text += " " + clean[j]
        j += 1
    return text


def compared_with_number(name, text):
    """Whether the text compares the name with an integer literal other than 0 and 1."""
    operators = r"(?:==|!=|<=|>=|<|>)"
    for m in re.finditer(r"(?<![\w.>])" + re.escape(name) + r"\s*" + operators + r"\s*(\d+)\b(?!\.)", text):
        if int(m.group(1)) > 1:
            return True
    for m in re.finditer(r"(?<![\w.])(\d+)\s*" + operators + r"\s*" + re.escape(name) + r"\b", text):
        if int(m.group(1)) > 1:
            return True
    return False


# A profile-function code: npr, nprof (a member too: r.nprof) or a phase's Npr[p].
PROFILE_CODE = r"(?<![\w.>])(?:[\w.\[\]>-]*?(?:\.|->))?(?:npr|nprof|Npr\s*\[[^\]]*\])"
PROFILE_COMPARED = re.compile(PROFILE_CODE + r"(?!\w)\s*(?:==|!=|<=|>=|<|>)\s*\d+\b(?!\.)")
PROFILE_SWITCH = re.compile(r"\bswitch\s*\(\s*" + PROFILE_CODE + r"\s*\)\s*\{")
CASE_NUMBER = re.compile(r"\bcase\s+-?\d+\s*:")
UNIT_CALL = re.compile(r"\b(?:Open_Unit|Close_Unit|Is_Unit_Connected|Unit_File_Name|Report_Open_Error|Read_Record"
                       r"|Read_List_From_Unit|Write_Format_To_Unit|Write_Record|Write_Column|Try_Open|Open_Appended"
                       r"|Unit_Text)\s*\(")
# Within the catalogue: the report of a file that could not be opened, by its unit.
CATALOGUE_UNIT_CALL = re.compile(r"\bgeneric\s*\(")
UNIT_FIELD = re.compile(r"(?:\.\w*[Uu]nit|\bOpen_Unit)\s*=\s*[1-9]\d*\b(?!\.)")
UNIT_FROM_NUMBER = re.compile(r"\b\w*[Uu]nit\w*\s*=\s*\d+\s*\+")
# A loop over units listed by number: for (int unit : {7, 8}).
UNIT_LIST = re.compile(r"\bfor\s*\(\s*(?:const\s+)?int\s+\w*(?:[Uu]nit\w*|\bu)\s*:\s*\{[^}]*?(?<![\w.])\d+\b(?!\.)")
OPTION_SWITCH = re.compile(r"\bswitch\s*\(\s*option\s*\)\s*\{")
CATALOGUE_HEAD = re.compile(r"\bvoid\s+Open_Run_File\s*\(\s*int\s+option\b[^;]*\{")
OPTION_COMPARED = re.compile(r"(?<![\w.>])option\s*(?:==|!=)\s*-?\d+\b(?!\.)")


def cases_by_number(clean, switch):
    """The indices of the lines with a case by number of each switch the pattern finds."""
    faulty = set()
    for i, line in enumerate(clean):
        m = switch.search(line)
        if not m:
            continue
        depth, start = 1, m.end()
        for j in range(i, len(clean)):
            text = clean[j][start:] if j == i else clean[j]
            for k, c in enumerate(text):
                if depth == 1 and c == "c" and CASE_NUMBER.match(text, k) and (k == 0 or not text[k - 1].isalnum()):
                    faulty.add(j)
                if c == "{":
                    depth += 1
                elif c == "}":
                    depth -= 1
                    if depth == 0:
                        break
            if depth == 0:
                break
    return faulty


def option_by_number(expression):
    """Whether an option of the run file catalogue is a number, or a choice between numbers."""
    choices = re.split(r"[?:]", expression)[1:] if "?" in expression else [expression]
    return any(re.match(r"^\s*\(?\s*-?\d+\s*\)?\s*$", c) for c in choices)


def codes_by_number(clean):
    """The indices of the lines that give a switch code with a name by number."""
    faulty = set()
    for i, line in enumerate(clean):
        if PROFILE_COMPARED.search(line):
            faulty.add(i)
    # The cases of a switch over a profile function, at the switch's depth.
    faulty |= cases_by_number(clean, PROFILE_SWITCH)
    # The options within the catalogue itself.
    for i, line in enumerate(clean):
        m = CATALOGUE_HEAD.search(line)
        if m:
            end = body_end(clean, i, m.start())
            body = clean[i:end]
            faulty |= {i + j for j in cases_by_number(body, OPTION_SWITCH)}
            faulty |= {i + j for j, text in enumerate(body) if OPTION_COMPARED.search(text)}
            for j, text in enumerate(body):
                for c in CATALOGUE_UNIT_CALL.finditer(text):
                    args, _ = arguments(text, c.end())
                    if args and LEADING_NUMBER.match(args[0]):
                        faulty.add(i + j)
    for i, line in enumerate(clean):
        if UNIT_FIELD.search(line) or UNIT_FROM_NUMBER.search(line) or UNIT_LIST.search(line):
            faulty.add(i)
        for m in UNIT_CALL.finditer(line):
            args, _ = arguments(line, m.end())
            if args is None:
                # The call goes on over the next lines: its unit may be on one of them.
                args, _ = arguments(" ".join([line] + clean[i + 1:i + 4]), m.end())
            if args and LEADING_NUMBER.match(args[0]):
                faulty.add(i)
        for m in re.finditer(r"\bOpen_Run_File\s*\(", line):
            args, _ = arguments(line, m.end())
            if args and option_by_number(args[0]):
                faulty.add(i)
    return faulty


def faults_in(lines):
    """(line number, text) of every slot by number in the lines of one file."""
    clean = [strip_comments_and_strings(l) for l in lines]
    context = Context(clean)
    faulty = codes_by_number(clean)
    for i, line in enumerate(clean):
        slots = context.slot_expressions(i)
        if any(numbered_slot(s) for s, is_list in slots if not is_list) or any(
            BRACED_NUMBERS.match(s) for s, is_list in slots if is_list) or helper_with_numbers(line):
            faulty.add(i)
            continue
        variable = None
        m = FOR_RANGE.search(line)
        if m:
            first, bound = m.group(2).strip(), m.group(3).strip()
            numbers = [int(n.group(1)) for n in (LEADING_NUMBER.match(first), LEADING_NUMBER.match(bound)) if n]
            if any(n > 1 for n in numbers):
                variable = m.group(1)
        m = FOR_LIST.search(line)
        if m:
            variable = m.group(1)
        if variable is None:
            continue
        for j in range(i, min(i + LOOP_LINES, len(clean))):
            if any(leading_name(s) == variable for s, is_list in context.slot_expressions(j) if not is_list):
                faulty.add(i)
                break
    # A slot parameter of a slot helper compared with a slot number (if (k == 15) ...).
    for param, first, end, at in context.slot_parameters:
        for j in range(first, end):
            if compared_with_number(param, clean[j][at:] if j == first else clean[j]):
                faulty.add(j)
    # A slot number held in a name (or in a name made from it) that later lines give as a slot;
    # a list of them whose entries, or a loop over it, give slots.
    for i, line in enumerate(clean):
        if i in faulty:
            continue
        m = NUMBER_LIST.match(statement(clean, i))
        if m:
            name = m.group(1)
            for j in range(i + 1, scope_end(clean, context.depth, i)):
                o = FOR_OVER.search(clean[j])
                listed = {o.group(1)} if o and o.group(2) == name else set()
                for k in range(j, min(j + LOOP_LINES, len(clean))) if listed else ():
                    if any(leading_name(s) in listed for s, is_list in context.slot_expressions(k) if not is_list):
                        faulty.add(i)
                if any(re.match(r"^[\s(]*" + re.escape(name) + r"\s*\[", s) for s, _ in context.slot_expressions(j)):
                    faulty.add(i)
                if i in faulty:
                    break
            continue
        m = NUMBER_ALIAS.match(line)
        if not m or int(m.group(2)) <= 1:
            continue
        names = {m.group(1)}
        for j in range(i + 1, scope_end(clean, context.depth, i)):
            d = DERIVED.match(clean[j])
            if d and leading_name(d.group(2)) in names:
                names.add(d.group(1))
            r = FOR_RANGE.search(clean[j])
            if r and leading_name(r.group(2)) in names:
                names.add(r.group(1))
            if any(leading_name(s) in names for s, is_list in context.slot_expressions(j) if not is_list):
                faulty.add(i)
                break
    return [(i + 1, lines[i].strip()) for i in sorted(faulty)]


def scan(root):
    result = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            lines = path.read_text(errors="replace").splitlines()
            found = faults_in(lines)
            if found:
                result[path.relative_to(root).as_posix()] = found
    return result


def check(result, still_numbered):
    faults = []
    for name, found in sorted(result.items()):
        allowed = still_numbered.get(name, 0)
        if len(found) > allowed:
            faults.append(f"{name}: {len(found)} slots by number" + (f" (listed: {allowed})" if allowed else ""))
            if not allowed:
                faults.extend(f"  {name}:{n}: {text}" for n, text in found)
    for name, allowed in sorted(still_numbered.items()):
        count = len(result.get(name, []))
        if count < allowed:
            faults.append(f"{name}: listed with {allowed} slots by number, {count} left: lower the count")
    return faults


SELF_TEST = [
    ("  f.PAR(1, p) = 0.0f;", 1),
    ("  PAR(ph, 15, p) += x;", 1),
    ("  x = f.PAR_Code(97 + i, p);", 1),
    ("  y = r.Par(3);", 1),
    ("  z = pat.GLB[9] * 2;", 1),
    ("  z = pat.GLB_Code[13 + k];", 1),
    ("  z = GLB_Sigma[14];", 1),
    ("  e.Par[k] = xl(a, 19 + k);", 1),
    ("  x = Slots(a, {1, 2, 3}, false);", 0),
    ("  f.PAR(par::Scale, p) = 0.0f;", 0),
    ("  PAR(ph, par::Cell_A + c, p) = 1;", 0),
    ("  y = r.Par(r.su + 1);", 0),
    ("  z = pat.GLB[glb::Background(j)];", 0),
    ('  Write("PAR(1, p)");  // PAR(2, p)', 0),
    ("  for (int k = 6; k <= 11; ++k) f.PAR(k, p) = 0;", 1),
    ("  for (int k = 0; k < 6; ++k) f.PAR(par::Cell_A + k, p) = 0;", 0),
    ("  for (int k = 1; k <= n; ++k) f.PAR(k, p) = 0;", 0),
    ("  for (int k : {1, 3, 4}) f.PAR(k, p) = 0;", 1),
    ("  for (int s = 14; s <= last; ++s) {\n    p.GLB_Code[s] = 0.0f;\n  }", 1),
    ("  for (int j = 26; j <= 31; ++j) x += w[j];", 0),
    ("  if (!Read_Slots(f, p, {12, 13, 14})) return false;", 1),
    ('  Apply_Keyword(p, "zero", {1});', 1),
    ("  if (!Read_Slot_Run(f, p, par::phZero, 3)) return false;", 0),
    ("  Zero_Slots(f, p, {par::Cell_A, par::Cell_B}, false);", 0),
    # A name for a table, within its block.
    ("  auto& par = f.PAR;\n  x = par(17, p) + par(par::Scale, p);", 1),
    ("  const auto& g = p.GLB;\n  Put(g[glb::Zero], g[9]);", 1),
    ("void F() {\n  auto& c = f.PAR_Code;\n}\nvoid G() {\n  y = c(3);\n}", 0),
    # Slot helpers of the file: lambdas within their block, functions, forwarding ones.
    ("  auto v = [&](int k) { return f.PAR(k, p); };\n  y = v(15) + v(par::Y);", 1),
    ("  std::vector<float> values(10);\n  auto values = [&](int first) { return p.GLB[first]; };\n  z = values(14);", 1),
    ("std::vector<float> Run(const PCR_Phase_Type& f, int p, int first, int n) {\n"
     "  for (int k = first; k < first + n; ++k) v.push_back(f.PAR(k, p));\n}\n"
     "void W() { Put(Run(f, p, 20, 6), Run(f, p, par::Str1, 6)); }", 1),
    ("bool Read_Six(PCR_Pattern_Type& p, int first) {\n  float* v = &p.GLB[first];\n}\n"
     "bool Read_Twelve(PCR_Pattern_Type& p, int first) { return Read_Six(p, first) && Read_Six(p, first + 6); }\n"
     "void X() { Read_Twelve(p, 17); }", 1),
    ("std::vector<float> Pick(const PCR_Phase_Type& f, int p, std::initializer_list<int> ks) {\n"
     "  for (int k : ks) v.push_back(f.PAR(k, p));\n}\nvoid Y() { Put(Pick(f, p, {1, 2, 3})); }", 1),
    ("std::vector<float> Slots(const PCR_Atom_Type& a, std::initializer_list<int> ks, bool codes) {\n"
     "  for (int k : ks) v.push_back(codes ? Code_Of(a, k) : a.Atom_Par[k]);\n}\n"
     "void Z() { Put(Slots(a, {1, 2, 3, 4, 5}, false)); }", 1),
    # Slot numbers held in names.
    ("namespace {\nconstexpr int Shift_Slot = 37;\n}\nvoid F() {\n  x = f.PAR(Shift_Slot + i, p);\n}", 1),
    ("  const int base = 63;\n  const int slot = base + r;\n  y = PAR(ph, slot, p);", 1),
    ("  int slot = 18;\n  for (int k = slot; k < slot + n; ++k) x += f.PAR(k, p);", 1),
    ("  const int n = 24;\n  for (int k = 1; k <= n; ++k) f.PAR(k, p) = 0;", 0),
    ("void F() {\n  const int slot = 12;\n}\nvoid G(int slot) {\n  x = f.PAR(slot, p);\n}", 0),
    ("  for (int i = 0; i < 3; ++i) {\n    const std::size_t k = 10 + i;\n    p.GLB[k] = v[i];\n  }", 1),
    ("  const int k = 2 * n;\n  x = w[k];", 0),
    # Lists of slot numbers held in names.
    ("inline constexpr std::array<int, 3> Widths{3, 4, 5};\nvoid F() {\n  for (const int k : Widths) PAR(ph, k, p) = 0;\n}", 1),
    ("  const int slots[] = {46, 47, 48};\n  for (int j = 0; j < 3; ++j) x += f.PAR(slots[j], p);", 1),
    ("  const int columns[] = {1, 3, 5};\n  for (int j = 0; j < 3; ++j) Put(columns[j], f.PAR(par::U + j, p));", 0),
    ("  static const int slots[] = {1, 2, 3,\n                              12, 20};\n  for (int s : slots) PAR(ph, s, p) = 0;", 1),
    # The slot arrays of a pair's shift record, directly and through the file's helpers.
    ("  v = w.PAR_SHIFT[5 + n] + w.PAR_SIG[par::Scale];", 1),
    ("void Triple(const Profile_Shifts& w, int k) {\n  v.emplace_back(w.PAR_SIG[k]);\n}\n"
     "void F() {\n  Triple(w, par::LorStr);\n  Triple(w, 33);\n}", 1),
    # A slot helper's slot compared with a number.
    ("void Guard(int phase, int k, int p) {\n  if (x < 0 && k == 15) v = 0;\n  else if (41 != k) v = 1;\n"
     "  PAR_Code(phase, k, p) *= 0.5f;\n}", 2),
    ("void Guard(int phase, int k, int p) {\n  if (k == par::X || k < 1) v = 0;\n  PAR_Code(phase, k, p) *= 0.5f;\n}", 0),
    ("void Count(int phase, int k, int p) {\n  if (k == 15) v = 0;\n  x = w[k];\n}", 0),
    # Offsets within a special reflection's block of slots.
    ("  const auto par = [&](int s) { return ph.PAR(s, ipat); };\n  dg = par(3 + icod);", 1),
    ("  const auto par = [&](int s) { return ph.PAR(s, ipat); };\n  dg = par(first + par::DHG2_ref);", 0),
    # Profile functions compared or switched over by number.
    ("  if (nprof == 7 || r.nprof != 11) x = 0;", 1),
    ("  const bool pair = npr == Npr_Triple_PV || npr > 6;", 1),
    ("  if (M != 0 && f.Npr[p] >= 7) v = 0;", 1),
    ("  if (PCR_Phases[k].Npr[n] != 7) return false;", 1),
    ("  if (nprof == Npr_TCH || f.Npr[p] >= Npr_TCH || pat.Nprof_Back > 0) x = 0;", 0),
    ("  for (int j = 1; j <= nprof; ++j) x += 1;", 0),
    ("  switch (nprof) {\n    case 5:\n    case Npr_TCH: {\n      switch (m) { case 2: break; }\n    }\n    case 11: break;\n  }", 2),
    ("  switch (r.nprof) {\n    case Npr_TOF_Exp_PV: break;\n    default: break;\n  }\n  switch (k) { case 3: break; }", 0),
    # Units and run file options by number.
    ("  quellix::system::Close_Unit(23);\n  if (!sys::Is_Unit_Connected(130 + j)) return;", 2),
    ('  Write_Format_To_Unit(37, "(A)", text);\n  if (Read_Record(4, line) != 0) return;', 2),
    ('  Write_Format_To_Unit(Grace_Unit, "(A)", text);\n  Close_Unit(ORX_Unit(j));\n  Read_Record(unit, line);', 0),
    ("  R r{.phase = 2, .ort_unit = 139 + phase};\n  int unit = 130 + j;\n  Open_Unit = 9;", 3),
    # Units listed by number, and a unit on the line after its call.
    ('  for (int unit : {7, 8}) Write_Record(unit, line);\n  sys::Write_Format_To_Unit(\n      8, "(a)", text);', 2),
    ('  for (int unit : {Listing_Unit, Summary_Unit})\n    sys::Write_Format_To_Unit(\n        unit, "(a,i3)", text, 7);', 0),
    ("  R r{.phase = 2, .ort_unit = Orientation_Unit(phase)};\n  int unit = ORX_Unit(j);\n  Open_Unit = Prf_Unit;", 0),
    ("  Open_Run_File(13, n);\n  Open_Run_File(mode == 1 ? -1 : 1);\n  Open_Run_File(run_file::Prf, 1, -p);", 2),
    ("  Open_Run_File(mode == 1 ? run_file::Refined_Control : run_file::Control);", 0),
    ("void Open_Run_File(int option, int n) {\n  if (option == 1000) return;\n  switch (option) {\n"
     "    case 3: Open_Unit = Symmetry_Unit; break;\n    case run_file::Rpa: break;\n  }\n}", 2),
    ("void Open_Run_File(int option, int n) {\n  generic(11, Open_Appended(Saved_Reflections_Unit, name));\n"
     "  generic(Rpa_Unit, Open_Appended(2, name));\n  generic(Prf_Unit, Try_Open(17, name, Replace_Write));\n}", 3),
    ("void Pick(int option) {\n  if (option == 2) return;\n  switch (option) {\n    case 3: break;\n  }\n}", 0),
    ("inline int Open_Unit = 0;", 0),
    # An atom's slots: its tables, their names, the accessors and the cycle's per-slot changes.
    ("  a.Atom_Par[4] = 0.0f;\n  x = PCR_Atoms[k].Atom_Codes[13 + c];\n  y = at->Atom_Aux[5];", 3),
    ("  a.Atom_Par[apar::Biso] = 0.0f;\n  x = PCR_Atoms[k].Atom_Codes[apar::bet11 + c];\n  y = at->Atom_Aux[k];", 0),
    ("  const auto& x = atom.Atom_Par;\n  Vec3f r{x[1], x[2], x[apar::Z]};\n  auto q = b.Atom_Codes;\n  q[6] = 0;", 2),
    ("  const auto& x = atom.Atom_Par;\n  Vec3f r{x[apar::X], x[apar::Y], x[apar::Z]};\n  w[2] = 0;", 0),
    ("  if (Npar(a, 8) != 0) d = xl(a, 19) * Mult(a, 4);\n  f(Atom_Item(a, 5));", 2),
    ("  if (Npar(a, apar::Cone_Mphas) != 0) d = xl(a, apar::FF(1));\n  f(Atom_Item(atom, k));", 0),
    ("  v = c.Sigma[12] + rec.Main.Value[4] + c.Shift[apar::Occ];", 1),
    ("  const auto& v = c.Value;\n  x = v[7] + v[apar::ThRGB];", 1),
    ("  for (int k = 13; k <= 18; ++k) code[k] = other.Atom_Codes[k];", 1),
    ("  for (int k = apar::bet11; k <= apar::bet23; ++k) code[k] = other.Atom_Codes[k];", 0),
    ("std::vector<float> Values(const PCR_Atom_Type& a, int first, int n) {\n"
     "  return {a.Atom_Par.begin() + first, a.Atom_Par.begin() + first + n};\n}\n"
     "void F() {\n  Put(Values(a, 13, 6));\n  Put(Values(a, apar::bet11, apar::Beta_Count));\n}", 1),
    ("bool Read_Slot(PCR_Atom_Type& a, int slot) {\n  const std::size_t s = slot;\n  return Get(a.Atom_Par[s]);\n}\n"
     "void F() {\n  for (int k = 1; k <= 5; ++k) Read_Slot(a, k);\n  Read_Slot(a, 9);\n  Read_Slot(a, apar::Dm_In);\n}", 2),
    ("void Put_Triple(std::vector<float>& v, const Atom_Slot_Changes& c, int s) {\n  v.push_back(c.Value[s]);\n}\n"
     "void F() {\n  Put_Triple(values, c, 12);\n  for (int s : {6, 7, 8}) Put_Triple(values, c, s);\n}", 2),
]


def self_test():
    failures = 0
    for text, expected in SELF_TEST:
        found = faults_in(text.split("\n"))
        if len(found) != expected:
            print(f"self-test: {text!r}: expected {expected}, found {found}")
            failures += 1
    result = {"refinement/a.cpp": [(1, "")] * 2, "refinement/b.cpp": [(1, "")], "editor/c.cpp": [(1, "")]}
    faults = check(result, {"refinement/a.cpp": 2, "refinement/b.cpp": 3})
    expected = ["refinement/b.cpp: listed with 3", "editor/c.cpp: 1 slots by number"]
    if not all(any(f.startswith(e) for f in faults) for e in expected) or any("a.cpp" in f for f in faults):
        print(f"self-test: the listed counts: expected {expected}, found {faults}")
        failures += 1
    print(f"slot_literals self-test: {len(SELF_TEST) + 1} cases, {failures} failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="list every slot by number")
    parser.add_argument("--self-test", action="store_true", help="check the checker on a table of lines")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    root = Path(__file__).resolve().parents[2]
    result = scan(root)
    if args.list:
        for name, found in sorted(result.items()):
            for n, text in found:
                print(f"{name}:{n}: {text}")
        print(f"{sum(len(f) for f in result.values())} slots by number in {len(result)} files")
        return 0
    faults = check(result, STILL_NUMBERED)
    for f in faults:
        print(f)
    left = sum(len(f) for f in result.values())
    print(f"slot_literals: {left} slots by number left in {len(result)} files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
