// The list of all parameter names of the model.
#include "codes/parameter_name_list.h"

#include <limits>
#include <new>

#include "codes/code_items.h"
#include "codes/parameter_names.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

// Background names of a pattern, from its Nba as written (sign included).
int Background_Count(const PCR_Pattern_Type& pattern) {
  const int nba = pattern.Nba_Sign < 0 ? -pattern.Nba : pattern.Nba;
  if (nba >= 2) return nba;
  switch (nba) {
    case Nba_Polynomial: return 6;
    case Nba_Debye: return 18;
    case Nba_Polynomial_9: return 12;
    case Nba_Cosine_Series: return 18;
    default: return 0;
  }
}

}  // namespace

bool Build_Parameter_Name_List(int& count) {
  count = 0;
  const bool integrated = PCR.Cry > 0;
  long long capacity = 0;
  for (int ph = 1; ph <= PCR_Max_Phases; ++ph) capacity += 32LL * Atoms_Of(ph);
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) capacity += std::max(PCR_Phases[ph].Furth, 0);
  Global_Name_Count.fill(0);
  if (integrated) {
    capacity += 20LL * Phases_In_Use();
  } else {
    for (int q = 1; q <= Patterns_In_Use(); ++q) {
      Global_Name_Count[q] = 13 + Background_Count(PCR_Patterns[q]);
      capacity += Global_Name_Count[q];
    }
    // Every vector that the walk below names, the opposite vectors appended for a negative Nvk
    // included.
    for (int ph = 1; ph <= Phases_In_Use(); ++ph) capacity += 3LL * Vectors_Of(ph);
    capacity += 1800LL * Patterns_In_Use() * Phases_In_Use();
  }

  Parameter_Name_List = {};
  try {
    // A list beyond the reach of an int index cannot be made either.
    if (capacity >= std::numeric_limits<int>::max()) throw std::bad_alloc();
    Parameter_Name_List.Resize(static_cast<int>(capacity), std::string());
  } catch (const std::bad_alloc&) {
    Parameter_Name_List = {};
    return false;
  }

  std::string name;
  // Adds one name; false once the list is full.
  auto add = [&]() {
    if (count >= capacity) return false;
    Parameter_Name_List[++count] = name;
    return count < capacity;
  };
  if (!integrated)
    for (int q = 1; q <= Patterns_In_Use(); ++q)
      for (int i = 1; i <= Global_Name_Count[q]; ++i) {
        Get_Global_Parameter_Name(i, q, name, Parameter_List_Name_Length);
        if (!add()) return true;
      }
  int offset = 0;
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
    const int jbt = std::abs(PCR_Phases[ph].Jbt);
    int names = 0;
    for (int a = offset + 1; a <= std::min(offset + Atoms_Of(ph), PCR_Max_Atoms); ++a) {
      switch (PCR_Atoms[a].N_t) {
        case 0: names = jbt == Jbt_Rigid_Bodies ? 15 : 5; break;
        case 1: names = 12; break;
        case 2:
        case 3: names = 18; break;
        case 4:
        case 5: names = 32; break;
        default: break;  // the count of the atom before it
      }
      for (int k = 1; k <= names; ++k) {
        Get_Atom_Parameter_Name(a, k, ph, name, Parameter_List_Name_Length);
        if (!add()) return true;
      }
    }
    offset += Atoms_Of(ph);
    if (!integrated)
      for (int v = 1; v <= Vectors_Of(ph); ++v)
        for (int c = 1; c <= 3; ++c) {
          Get_Kvector_Parameter_Name(ph, v, c, name, Parameter_List_Name_Length);
          if (!add()) return true;
        }
  }
  if (integrated) {
    for (int ph = 1; ph <= Phases_In_Use(); ++ph)
      for (int k = 1; k <= 19; ++k) {
        Get_Profile_Parameter_Name(ph, k, 1, name, Parameter_List_Name_Length);
        if (!add()) return true;
      }
  } else {
    for (int q = 1; q <= Patterns_In_Use(); ++q)
      for (int ph = 1; ph <= Phases_In_Use(); ++ph)
        for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) {
          Get_Profile_Parameter_Name(ph, k, q, name, Parameter_List_Name_Length);
          if (!add()) return true;
        }
  }
  return true;
}

}  // namespace tarnvale
