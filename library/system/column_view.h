// Views of one column of the family's tables, numbered as the table numbers its first axis:
// view[i] is the table's entry (i, j), or (i, j, k) of a rank-3 table. A hot loop takes the
// columns it reads once and indexes them as it would index the table; the checking builds check
// every index against the column's rows, so that the neighbour before a first point or after a
// last one stops the program (row L - 1 would read the end of the previous column, or memory
// before the table), while a Release build reads through a plain pointer.
#pragma once

#include "system/one_based.h"

namespace quellix {

template <class T, int L = 1>
struct Column_View {
  T* entries = nullptr;  // the entry of row L
  int n = 0;             // rows

  int Last() const { return L + n - 1; }
  T& operator[](int i) const {
    Check_Index(i, L, L + n - 1, 1);
    return entries[i - L];
  }
};

// Column j of a rank-2 table.
template <class T, int L1, int L2>
Column_View<T, L1> Column_Of(Table2<T, L1, L2>& table, int j) {
  return {table.Column(j), table.n1};
}
template <class T, int L1, int L2>
Column_View<const T, L1> Column_Of(const Table2<T, L1, L2>& table, int j) {
  return {table.Column(j), table.n1};
}

// The entries (L1.., j, k) of a rank-3 table.
template <class T, int L1, int L2, int L3>
Column_View<T, L1> Column_Of(Table3<T, L1, L2, L3>& table, int j, int k) {
  return {&table(L1, j, k), table.n1};
}
template <class T, int L1, int L2, int L3>
Column_View<const T, L1> Column_Of(const Table3<T, L1, L2, L3>& table, int j, int k) {
  return {&table(L1, j, k), table.n1};
}

}  // namespace quellix
