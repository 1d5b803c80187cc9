// Species-pair matrices of bond-valence and bond-valence-energy parameters, from the built-in
// tables and from user lines.
#include "bondvalence/bv_pair_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bondvalence/bv_tables.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"

namespace quellix::bondvalence {

namespace {

// Softness of a pair that has no parameters, and of a user line that gives only D0. With D0 still
// 0 such a pair adds very little to a sum: at 2 angstrom exp(-2/0.37) is about 0.0045.
constexpr float Unset_B = 0.37f;
constexpr float Max_User_D0 = 10.0f;

void Fail(std::string_view text) { Set_Error(BV_Error, BV_Error_Message, text); }

void Fail_With_Key(std::string_view text, const std::string& key) {
  std::string message(text);
  message.append(strings::Fit_Text(key, 4));
  Fail(message);
}

// Number of user lines to read: the count asked for, never beyond the lines given.
int Usable_Lines(int n_user_lines, const std::vector<std::string>& lines) {
  // A negative count passes through and makes the callers' loops run zero times.
  return std::min(n_user_lines, static_cast<int>(lines.size()));
}

// Index of the last species whose key equals the first four characters of word in upper
// case, -1 when none does.
int Species_Index(const BV_Atom_List_Type& a, const std::string& word) {
  const std::string key = strings::Make_Upper_Case(word.substr(0, std::min<std::size_t>(4, word.size())));
  int found = -1;
  for (int i = 0; i < a.Num_Species && i < static_cast<int>(a.Species.size()); ++i)
    if (strings::Equal_Trimmed(a.Species[i], key)) found = i;
  return found;
}

// One word read as a free-format real; false for a word that is not a number.
bool Read_Real_Word(const std::string& word, float& value) {
  // value is written even when the read fails, so callers have to test the result before using it.
  // The error flag is read before it is cleared, so that a bad word is reported here and does not
  // linger in the string routines.
  std::vector<float> reals(1);
  std::vector<int> integers(1);
  int count = 0;
  strings::GETNUM(word, reals, integers, count);
  const bool ok = !strings::String_Error_Flag && count == 1;
  strings::Reset_String_Error();
  value = reals[0];
  return ok;
}

// The words of a user line in `slots` word places of at most `width` characters; the count
// found, never more than the places.
int Split_User_Line(const std::string& line, std::vector<std::string>& words, int slots, std::size_t width) {
  words.assign(slots, std::string());
  int count = 0;
  strings::Split_Into_Words(line, words, count);
  strings::Reset_String_Error();
  // The cap ties the count to the places available, so callers can use it to tell whether an
  // optional word such as the softness was given.
  count = std::min(count, slots);
  for (std::string& word : words)
    if (word.size() > width) word.resize(width);
  return count;
}

// The pair (lo, hi) of the two keys of a user line, or false with the error set.
bool User_Pair(const BV_Atom_List_Type& a, const std::vector<std::string>& words, int& lo, int& hi) {
  // Cations come first in Species and anions follow, so the smaller index is the cation whichever
  // way round the user wrote the pair. With two cations and one anion, a line naming the anion (2)
  // and then the first cation (0) gives lo = 0 and hi = 2. A lower index that is not a cation
  // means that neither key is one.
  const int first = Species_Index(a, words[0]);
  const int second = Species_Index(a, words[1]);
  if (first < 0 || second < 0) {
    Fail("The given Cation or Anion cannot be found in the atom list");
    return false;
  }
  lo = std::min(first, second);
  hi = std::max(first, second);
  if (lo >= a.Num_Cations) {
    Fail("One of the given cations is not found in the atom list");
    return false;
  }
  return true;
}

template <typename T>
void Set_Pair(Matrix<T>& m, int i, int k, T value) {
  // Both halves are written because lookups use either order: the maps index by test ion first,
  // and the test ion may be an anion with the higher index.
  m(i, k) = value;
  m(k, i) = value;
}

int Species_Count(const BV_Atom_List_Type& a) {
  return std::max(0, std::min(a.Num_Species, static_cast<int>(a.Species.size())));
}

}  // namespace

// Lines are applied in order, so a later line for the same pair replaces an earlier one, and blank
// lines are skipped. The first bad line sets the error and ends the call, but the pairs stored
// before it remain.
void Set_User_BV_Parameters(const BV_Atom_List_Type& a, int n_user_lines, const std::vector<std::string>& user_lines) {
  BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  std::vector<std::string> words;
  const int n = Usable_Lines(n_user_lines, user_lines);
  for (int m = 0; m < n; ++m) {
    const int w = Split_User_Line(user_lines[m], words, 5, 10);
    if (w == 0) continue;
    if (w < 3) {
      Fail("Cation-Anion D0,b parameters must be provided");
      return;
    }
    int p = 0, q = 0;
    if (!User_Pair(a, words, p, q)) return;
    float d0 = 0.0f, b = Unset_B;
    if (!Read_Real_Word(words[2], d0) || (w > 3 && !Read_Real_Word(words[3], b))) {
      Fail("Cation-Anion D0,b parameters are not numbers: " + std::string(strings::Trim_Right(user_lines[m])));
      return;
    }
    // A bond length of no more than Max_User_D0 angstroms (the tables' run below 3.5) and a
    // positive softness: the valences exp((D0-d)/b) stay finite.
    if (!std::isfinite(d0) || d0 <= 0.0f || d0 > Max_User_D0 || !std::isfinite(b) || b <= 0.0f) {
      Fail("Cation-Anion D0,b parameters must be positive finite numbers, D0 at most 10 angstroms: " +
           std::string(strings::Trim_Right(user_lines[m])));
      return;
    }
    // The matrices get their size from Set_BV_Table, which therefore has to run before this
    // routine for the same atom list.
    if (p >= t.BV_D0.rows || q >= t.BV_D0.rows) {
      Fail(" The bond-valence tables are not set for this atom list");
      return;
    }
    Set_Pair(t.BV_D0, p, q, d0);
    Set_Pair(t.BV_B, p, q, b);
    Set_Pair(t.BV_Ref, p, q, 0);
  }
}

void Set_BV_Table(const BV_Atom_List_Type& a, std::optional<int> n_user_lines,
                  const std::vector<std::string>* user_lines, bool soft) {
  const int n = Species_Count(a);
  if (n == 0) {
    Fail(" The number of different species is zero, tables cannot be set");
    return;
  }
  BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  // Each call starts from fresh matrices, so values of an earlier atom list do not survive, nor do
  // user parameters set before the call.
  t.BV_D0 = Matrix<float>(n, n, 0.0f);
  t.BV_B = Matrix<float>(n, n, Unset_B);
  t.BV_Ref = Matrix<int>(n, n, 0);

  Load_BV_Table();
  if (soft) Load_SoftBV_Table();
  const bool have_lines = n_user_lines.has_value() && user_lines != nullptr;

  const int n_cations = std::min(a.Num_Cations, n);
  // Limiting the anions to the species left after the cations keeps k = n_cations + j below n:
  // with three species and two cations, at most one anion is taken.
  const int n_anions = std::min(a.Num_Anions, n - std::max(n_cations, 0));
  for (int i = 0; i < n_cations; ++i) {
    const std::string& c = a.Species[i];
    // These point into a row of a loaded table, and null means that no row has been found yet. A
    // soft row therefore wins, with the standard table as fallback, and the tables may be removed
    // only after the loop.
    const std::array<float, BV_Anion_Count>* d0 = nullptr;
    const std::array<float, BV_Anion_Count>* b = nullptr;
    const std::array<int, BV_Anion_Count>* ref = nullptr;
    if (soft) {
      if (const int row = Find_SoftBV_Row(c); row >= 0) {
        d0 = &SoftBV_Table[row].R0;
        b = &SoftBV_Table[row].B;
        ref = &SoftBV_Table[row].Ref;
      }
    }
    if (d0 == nullptr) {
      if (const int row = Find_BV_Table_Row(c); row >= 0) {
        d0 = &BV_Table[row].D0;
        b = &BV_Table[row].B;
        ref = &BV_Table[row].Ref;
      }
    }
    if (d0 == nullptr) {
      if (!have_lines) {
        Fail_With_Key(" Cation not found on the internal list: ", c);
        return;
      }
      // User lines are consulted only when a cation is in no table. They name their own pairs, so
      // the anion loop is skipped for this cation.
      Set_User_BV_Parameters(a, *n_user_lines, *user_lines);
      if (BV_Error) return;
      continue;
    }
    for (int j = 0; j < n_anions; ++j) {
      const int k = n_cations + j;
      const int column = BV_Anion_Column(a.Species[k]);
      if (column < 0) {
        Fail_With_Key(" Anion not found on the internal list: ", a.Species[k]);
        return;
      }
      Set_Pair(t.BV_D0, i, k, (*d0)[column]);
      Set_Pair(t.BV_B, i, k, (*b)[column]);
      Set_Pair(t.BV_Ref, i, k, (*ref)[column]);
    }
  }
  Remove_BV_Table();
  if (soft) Remove_SoftBV_Table();
}

std::string BV_Pairs_Without_Parameters(const BV_Atom_List_Type& a) {
  const BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  // The smaller size is used because the matrices may have been set for a shorter species list.
  const int n = std::min(Species_Count(a), t.BV_D0.rows);
  const int n_cations = std::min(a.Num_Cations, n);
  std::string pairs;
  for (int i = 0; i < n_cations; ++i)
    for (int k = n_cations; k < n; ++k) {
      if (t.BV_D0(i, k) > 0.0f) continue;
      if (!pairs.empty()) pairs += ' ';
      // Pairs are joined by a hyphen and separated by blanks, as in "LI+1-O-2 NA+1-O-2".
      pairs.append(strings::Trim_Right(a.Species[i])).append("-").append(strings::Trim_Right(a.Species[k]));
    }
  return pairs;
}

std::string BV_Missing_Pairs_Warning(const BV_Atom_List_Type& a) {
  const std::string pairs = BV_Pairs_Without_Parameters(a);
  if (pairs.empty()) return pairs;
  return " => Warning: no bond-valence parameters for " + pairs +
         ": their bonds are summed with d0 = 0 (give the pairs with BVPAR)";
}

void Set_User_BVEL_Parameters(const BV_Atom_List_Type& a, int n_user_lines,
                              const std::vector<std::string>& user_lines) {
  BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  std::vector<std::string> words;
  const int n = Usable_Lines(n_user_lines, user_lines);
  for (int m = 0; m < n; ++m) {
    // The line holds two keys and then six numbers in the order coordination, R0, cut-off radius,
    // D0, Rmin, alpha. A ninth word is accepted but not read.
    const int w = Split_User_Line(user_lines[m], words, 9, 12);
    if (w == 0) continue;
    if (w < 8) {
      Fail("Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
      return;
    }
    if (a.Num_Species < 1) {
      Fail("The given Cation or Anion cannot be found in the atom list");
      return;
    }
    int lo = 0, hi = 0;
    if (!User_Pair(a, words, lo, hi)) return;
    std::array<float, 6> v{};
    for (int k = 0; k < 6; ++k) {
      if (!Read_Real_Word(words[k + 2], v[k])) {
        Fail("Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters are not numbers: " +
             std::string(strings::Trim_Right(user_lines[m])));
        return;
      }
    }
    // lo is never above hi, so testing hi covers both indices. Set_BVEL_Table has to have sized
    // the matrices first.
    if (hi >= t.BVEL_D0.rows) {
      Fail(" The bond-valence energy tables are not set for this atom list");
      return;
    }
    Set_Pair(t.BVEL_Coord, lo, hi, v[0]);
    Set_Pair(t.BVEL_R0, lo, hi, v[1]);
    Set_Pair(t.BVEL_Rcutoff, lo, hi, v[2]);
    Set_Pair(t.BVEL_D0, lo, hi, v[3]);
    Set_Pair(t.BVEL_Rmin, lo, hi, v[4]);
    Set_Pair(t.BVEL_Alpha, lo, hi, v[5]);
    Set_Pair(t.BV_Ref, lo, hi, 0);
  }
}

void Set_BVEL_Table(const BV_Atom_List_Type& a, std::optional<int> n_user_lines,
                    const std::vector<std::string>* user_lines, bool soft) {
  const int n = Species_Count(a);
  if (n == 0) {
    Fail(" The number of different species is zero, tables cannot be set");
    return;
  }
  BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  for (Matrix<float>* m : {&t.BVEL_Coord, &t.BVEL_R0, &t.BVEL_Rcutoff, &t.BVEL_D0, &t.BVEL_Rmin, &t.BVEL_Alpha})
    *m = Matrix<float>(n, n, 0.0f);
  // BV_Ref is shared with Set_BV_Table, so it holds the references of whichever table was set
  // last.
  t.BV_Ref = Matrix<int>(n, n, 0);
  const bool have_lines = n_user_lines.has_value() && user_lines != nullptr;
  const int n_cations = std::min(a.Num_Cations, n);
  const int n_anions = std::min(a.Num_Anions, n - std::max(n_cations, 0));

  // A cation no table holds: the user lines (all of them, again), or an error.
  auto missing_cation = [&](int i) {
    if (!have_lines) {
      Fail_With_Key(" Cation not found on the internal list: ", a.Species[i]);
      return false;
    }
    Set_User_BVEL_Parameters(a, *n_user_lines, *user_lines);
    // True lets the caller go on to the next cation; false ends the whole table.
    return !BV_Error;
  };
  auto store = [&](int i, int k, float coord, float r0, float rc, float d0, float rmin, float alpha, int ref) {
    Set_Pair(t.BVEL_Coord, i, k, coord);
    Set_Pair(t.BVEL_R0, i, k, r0);
    Set_Pair(t.BVEL_Rcutoff, i, k, rc);
    Set_Pair(t.BVEL_D0, i, k, d0);
    Set_Pair(t.BVEL_Rmin, i, k, rmin);
    Set_Pair(t.BVEL_Alpha, i, k, alpha);
    Set_Pair(t.BV_Ref, i, k, ref);
  };

  if (soft) {
    Load_Ionic_Species_Table();
    Load_SoftBV_Table();
    for (int i = 0; i < n_cations; ++i) {
      const std::string& c = a.Species[i];
      // A cation needs a row in both tables, since R0 and B come from one and charge, softness and
      // quantum number from the other. Lacking either, it is treated as missing.
      const int s = Find_SoftBV_Row(c);
      const int p = Find_Ionic_Species_Row(strings::Trim_Right(c));
      if (s < 0 || p < 0) {
        if (!missing_cation(i)) return;
        continue;
      }
      const SoftBV_Entry& soft_row = SoftBV_Table[s];
      const Ionic_Species_Entry& cation = Ionic_Species_Table[p];
      for (int j = 0; j < n_anions; ++j) {
        const int k = n_cations + j;
        const std::string& x = a.Species[k];
        const int column = BV_Anion_Column(x);
        const int q = column < 0 ? -1 : Find_Ionic_Species_Row(strings::Trim_Right(x));
        if (column < 0 || q < 0) {
          Fail_With_Key(" Anion not found on the internal list: ", x);
          return;
        }
        const Ionic_Species_Entry& anion = Ionic_Species_Table[q];
        const float r0 = soft_row.R0[column], b = soft_row.B[column];
        float nc = soft_row.Coord[column];
        // R0 and B both at zero mark a pair without parameters. Stopping here also avoids the
        // division 1 / b further down.
        if (r0 + b < 1.0e-5f) {
          std::string message(" Bond-Valence parameters not found for pair: ");
          message.append(strings::Trim_Right(c)).append("-").append(strings::Fit_Text(BV_Anion_Keys[column], 4));
          Fail(message);
          return;
        }
        // A missing coordination number is replaced by 6, which keeps the quotient vc / nc below
        // finite.
        if (nc < 0.1f) nc = 6.0f;
        const float vc = static_cast<float>(cation.Ox_State);
        // The logarithm needs a positive cation charge. With equal softness, r0 = 2.0, b = 0.4, vc
        // = 1 and nc = 6 this gives 1.837 + 0.717 = 2.554 angstrom.
        const float rmin =
            (0.9185f + 0.2285f * std::fabs(cation.Softness - anion.Softness)) * r0 - b * std::log(vc / nc);
        const float v = static_cast<float>(std::abs(cation.Ox_State * anion.Ox_State));
        const float nq = std::sqrt(static_cast<float>(cation.N_Quantum * anion.N_Quantum));
        // The cation's Block selects the form. Continuing the example with v = 2 and nq = 2, the
        // first gives 4.608 / 10.215, about 0.45 eV, and the second 3.258 / 5.108, about 0.64 eV.
        // Alpha is then 1 / 0.4 = 2.5.
        const float d0 =
            cation.Block <= 1 ? 14.4f * b * b * v / (2.0f * rmin * nq) : 14.4f * b * b * std::sqrt(v) / (nq * rmin);
        store(i, k, nc, r0, soft_row.Rcutoff[column], d0, rmin, 1.0f / b, soft_row.Ref[column]);
      }
    }
    Remove_SoftBV_Table();
    Remove_Ionic_Species_Table();
    return;
  }

  Load_BVEL_Oxide_Table();
  for (int i = 0; i < n_cations; ++i) {
    const int r = Find_BVEL_Oxide_Row(a.Species[i]);
    if (r < 0) {
      if (!missing_cation(i)) return;
      continue;
    }
    // A row here holds single values and not one per anion, which is why an anion other than O-2
    // is an error in this branch.
    const BVEL_Oxide_Entry& row = BVEL_Oxide_Table[r];
    for (int j = 0; j < n_anions; ++j) {
      const int k = n_cations + j;
      if (!strings::Equal_Trimmed(a.Species[k], "O-2")) {
        Fail_With_Key(" Anion not found on the internal list: ", a.Species[k]);
        return;
      }
      store(i, k, row.Coord, row.R0, row.Rcutoff, row.D0, row.Rmin, row.Alpha, row.Ref);
    }
  }
  // row refers into this table, so it can be removed only once the loop has copied the values.
  Remove_BVEL_Oxide_Table();
}

}  // namespace quellix::bondvalence
