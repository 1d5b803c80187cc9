#!/usr/bin/python3
"""Reference operator sets of the 1651 magnetic space groups from spglib's magnetic database
(Debian python3-spglib, BSD licence), used only to check the library's magnetic look-up.

    /usr/bin/python3 scripts/reference/magnetic_group_reference.py > tests/data/magnetic/magnetic_group_reference.txt

Each line: the sequential (UNI) number, the BNS number, the OG number, the type, the order of
the group (operators with their lattice centrings), the number of operators with time reversal,
then one or more 16-digit hexadecimal fingerprints of the operator set, the first for spglib's
default setting, the others for the further settings (Hall numbers) of the same space-group
type that spglib can give. A fingerprint is the 64-bit FNV-1a hash of the text made of the
operators, each written "r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3 s" (rotation row by row,
translation in 48ths reduced into 0..47, time reversal 1 or -1), sorted as texts and joined by
";". The group is in the BNS setting in every case.
"""
import spglib


def field(rec, name):
    return rec[name] if isinstance(rec, dict) else getattr(rec, name)


def fnv1a64(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def fingerprint(d):
    ops = []
    for R, t, tr in zip(d['rotations'], d['translations'], d['time_reversals']):
        q = []
        for x in t:
            v = x * 48.0
            n = round(v)
            assert abs(v - n) < 1e-3, (t,)
            q.append(n % 48)
        ops.append(' '.join(str(int(v)) for v in list(R.flatten()) + q + [-1 if tr else 1]))
    ops.sort()
    return len(ops), sum(1 for x in d['time_reversals'] if x), '%016x' % fnv1a64(';'.join(ops))


def main():
    halls = {}
    for h in range(1, 531):
        halls.setdefault(field(spglib.get_spacegroup_type(h), 'number'), []).append(h)
    print('# magnetic space groups from spglib %s: uni bns og type order n_time_reversed fingerprints'
          % spglib.__version__)
    for uni in range(1, 1652):
        ty = spglib.get_magnetic_spacegroup_type(uni)
        bns = field(ty, 'bns_number')
        default = spglib.get_magnetic_symmetry_from_database(uni)
        order, ntr, first = fingerprint(default)
        prints = [first]
        for h in halls[int(bns.split('.')[0])]:
            d = spglib.get_magnetic_symmetry_from_database(uni, h)
            if d is None:
                continue
            f = fingerprint(d)[2]
            if f not in prints:
                prints.append(f)
        print(uni, bns, field(ty, 'og_number'), field(ty, 'type'), order, ntr, ' '.join(prints))


if __name__ == '__main__':
    main()
