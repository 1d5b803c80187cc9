/*
 * Gives dialogs the names gathered in Code_Groups as fixed-width text and leads from a chosen name
 * back to the code in the model. The lists reflect the last Count_Codes_In_Group call for the
 * family, so that call has to come first. The way back does not use the lists: the name is parsed
 * into a family and indices, which are checked against the model's bounds before an address is
 * given out.
 */
#include "code_groups.h"

#include "code_cells.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>

#include "codes/code_items.h"
#include "codes/parameter_name_parsing.h"
#include "codes/parameter_names.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {

namespace {

int Group_Of(const std::string& word) {
  std::string key;
  for (std::size_t i = 0; i < word.size() && i < 2; ++i)
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
  if (key == "gl") return Group_Global;
  if (key == "xl") return Group_Atoms;
  if (key == "pa") return Group_Profile;
  if (key == "nv") return Group_Vectors;
  return -1;
}

// Drops the multiplier, so 121.0 and 120.5 both give 12.
int Number(float code) {
  int n = 0;
  float m = 0.0f;
  Split_Refinement_Code(code, n, m);
  return n;
}

}  // namespace

quellix::Slot_Vector<std::string> Group_Parameter_List(const std::string& word) {
  const int g = Group_Of(word);
  if (g < 0) return {};
  const Code_Group_Result& r = Code_Groups[g];
  quellix::Slot_Vector<std::string> list(0);
  // Bounded by Count as well as by the size of Names, because a count of 0 can stand beside an
  // older, longer list; that then yields no entries.
  for (int e = 0; e < r.Count && e < static_cast<int>(r.Names.size()); ++e) {
    std::string s = r.Names[e].substr(0, Group_Name_Length);
    s.resize(Group_Name_Length, ' ');
    list.Push_Back(std::move(s));
  }
  return list;
}

void Free_Group_Parameter_Lists() {
  for (Code_Group_Result& r : Code_Groups) r = Code_Group_Result{};
}

float* Parameter_Code(const std::string& text) {
  // When "Factor:" is absent, find returns npos and substr takes the whole text.
  std::string name = text.substr(0, text.find("Factor:"));
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  if (name.empty()) return nullptr;
  Parsed_Parameter_Name w;
  if (Parse_Parameter_Name(name, w) != 0) return nullptr;
  const int k = w.Index, atom = w.Atom, vector = w.Vector, phase = w.Phase, pattern = w.Pattern;
  // The parser's indices are not trusted as they come; each family below tests those it uses
  // before indexing.
  const bool pattern_ok = pattern >= 1 && pattern <= Patterns_In_Use();
  const bool phase_ok = phase >= 1 && phase <= Phases_In_Use();
  switch (w.Family) {
    case Family_Global: {
      if (!pattern_ok) return nullptr;
      PCR_Pattern_Type& p = PCR_Patterns[pattern];
      if (k < 1 || k >= static_cast<int>(p.GLB_Code.size())) return nullptr;
      // Points into the live model: writing through it changes the code itself.
      return &p.GLB_Code[k];
    }
    case Family_Atom:
      // The atom index runs over the table shared by the phases, so no phase or pattern is tested
      // here.
      if (atom < 1 || atom > PCR_Max_Atoms || k < 1 || k > PCR_Max_Atom_Parameters) return nullptr;
      return &PCR_Atoms[atom].Atom_Codes[k];
    case Family_Profile: {
      if (!pattern_ok || !phase_ok) return nullptr;
      PCR_Phase_Type& ph = PCR_Phases[phase];
      if (k < 1 || k > ph.PAR_Code.Last1()) return nullptr;
      return &ph.PAR_Code(k, pattern);
    }
    case Family_Kvector:
      if (!phase_ok || vector < 1 || vector > Vectors_Of(phase) || k < 1 || k > 3) return nullptr;
      // The component is 1 to 3 in the name but stored from 0.
      return &PCR_Phases[phase].Magnetic.Kvec_Code[vector][k - 1];
    default: return nullptr;
  }
}

int Parameter_Number_Of(const std::string& name) {
  const float* code = Parameter_Code(name);
  return code == nullptr ? 0 : Number(*code);
}

}  // namespace tarnvale::editor
