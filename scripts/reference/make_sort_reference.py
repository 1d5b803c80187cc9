#!/usr/bin/python3
"""Reference permutations of the index sort, for keys with many ties.

The order of equal keys in lists of more than 7 keys follows from the quicksort's exact
steps (median-of-three pivot, partition scans, insertion below 8 keys, larger part
deferred), so it is fixed by an independent transcription of those steps, written here with
1-based positions as the method is usually stated.

    /usr/bin/python3 scripts/reference/make_sort_reference.py tests/data/math/sort_reference.txt

Each case: "case n", the n keys (multiples of 1/2, exact in single precision), the 0-based
permutation.
"""
import random
import sys


def index_sort(arr):
    n = len(arr)
    key = [None] + list(arr)          # key[1..n]
    indx = [None] + list(range(1, n + 1))
    stack = []
    l, ir = 1, n
    while True:
        if ir - l < 7:
            for j in range(l + 1, ir + 1):
                t = indx[j]
                a = key[t]
                i = j - 1
                while i >= l and key[indx[i]] > a:
                    indx[i + 1] = indx[i]
                    i -= 1
                indx[i + 1] = t
            if not stack:
                return [v - 1 for v in indx[1:]]
            l, ir = stack.pop()
            continue
        k = (l + ir) // 2
        indx[k], indx[l + 1] = indx[l + 1], indx[k]
        if key[indx[l + 1]] > key[indx[ir]]:
            indx[l + 1], indx[ir] = indx[ir], indx[l + 1]
        if key[indx[l]] > key[indx[ir]]:
            indx[l], indx[ir] = indx[ir], indx[l]
        if key[indx[l + 1]] > key[indx[l]]:
            indx[l], indx[l + 1] = indx[l + 1], indx[l]
        i, j = l + 1, ir
        t = indx[l]
        a = key[t]
        while True:
            i += 1
            while key[indx[i]] < a:
                i += 1
            j -= 1
            while key[indx[j]] > a:
                j -= 1
            if j < i:
                break
            indx[i], indx[j] = indx[j], indx[i]
        indx[l] = indx[j]
        indx[j] = t
        if ir - i + 1 >= j - l:
            stack.append((i, ir))
            ir = j - 1
        else:
            stack.append((l, j - 1))
            l = i


def main(path):
    rng = random.Random(1219)
    cases = [[2, 1, 2, 1], [3.0, 1.0, 2.0], [1] * 8, [5, 4, 3, 2, 1, 0, -1, -2, -3]]
    for n, spread in ((8, 2), (9, 3), (12, 2), (20, 4), (33, 5), (64, 3), (200, 10), (500, 40)):
        cases.append([rng.randint(0, spread) / 2.0 for _ in range(n)])
    cases.append([(i * 7) % 5 for i in range(40)])   # periodic ties
    cases.append(sorted(rng.randint(0, 6) for _ in range(30)))  # already ordered, with ties
    with open(path, "w") as f:
        f.write("# index-sort permutations, made by scripts/reference/make_sort_reference.py\n")
        for keys in cases:
            perm = index_sort(keys)
            assert all(keys[perm[q]] <= keys[perm[q + 1]] for q in range(len(keys) - 1))
            f.write("case %d\n" % len(keys))
            f.write(" ".join("%g" % k for k in keys) + "\n")
            f.write(" ".join(str(p) for p in perm) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
