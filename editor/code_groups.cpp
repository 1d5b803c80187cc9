#include "code_groups.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>

#include "codes/code_items.h"
#include "codes/parameter_name_parsing.h"
#include "codes/parameter_names.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"

namespace tarnvale::editor {

namespace {

struct Group_Lists {
  std::vector<std::string> Global, Atomic, Profile, Propagation;
};
Group_Lists Lists;
const std::vector<std::string> No_List;

std::vector<std::string>* List_Of(char family) {
  switch (family) {
    case 'g': return &Lists.Global;
    case 'x': return &Lists.Atomic;
    case 'p': return &Lists.Profile;
    case 'n': return &Lists.Propagation;
    default: return nullptr;
  }
}

std::string Cell(const std::string& name) {
  std::string s = name.substr(0, static_cast<std::size_t>(Group_Name_Length));
  s.resize(static_cast<std::size_t>(Group_Name_Length), ' ');
  return s;
}

int Number(float code) {
  int n = 0;
  float m = 0.0f;
  Split_Refinement_Code(code, n, m);
  return n;
}

}  // namespace

void Split_Refinement_Code(float code, int& n, float& m) {
  const double r = std::round(std::fabs(static_cast<double>(code)));
  n = r < static_cast<double>(INT_MAX) ? static_cast<int>(r) / 10 : 0;
  m = std::isfinite(code) ? std::fmod(code, 10.0f) : 0.0f;
}

char Group_Family(const std::string& word) {
  if (word.size() < 2) return 0;
  const std::string two{static_cast<char>(std::tolower(static_cast<unsigned char>(word[0]))),
                        static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])))};
  if (two == "gl") return 'g';
  if (two == "xl") return 'x';
  if (two == "pa") return 'p';
  if (two == "nv") return 'n';
  return 0;
}

int Count_Codes_In_Group(const std::string& word) {
  const char family = Group_Family(word);
  std::vector<std::string>* list = List_Of(family);
  if (list == nullptr) return 0;
  list->assign(1, std::string());
  std::string name;
  const int patterns = Patterns_In_Use(), phases = Phases_In_Use();
  const auto add = [](float code) { return Number(code) != 0; };
  switch (family) {
    case 'g':
      for (int i = 1; i <= patterns; ++i) {
        const PCR_Pattern_Type& p = PCR_Patterns[static_cast<std::size_t>(i)];
        for (int k = 1; k < static_cast<int>(p.GLB_Code.size()); ++k)
          if (add(p.GLB_Code[static_cast<std::size_t>(k)])) {
            Get_Global_Parameter_Name(k, i, name);
            list->push_back(Cell(name));
          }
      }
      break;
    case 'x':
      for (int j = 1; j <= phases; ++j) {
        const int first = Atom_Offset(j);
        for (int a = first + 1; a <= std::min(first + Atoms_Of(j), PCR_Max_Atoms); ++a)
          for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k)
            if (add(PCR_Atoms[static_cast<std::size_t>(a)].Atom_Codes[static_cast<std::size_t>(k)])) {
              Get_Atom_Parameter_Name(a, k, j, name);
              list->push_back(Cell(name));
            }
      }
      break;
    case 'p':
      for (int i = 1; i <= patterns; ++i)
        for (int j = 1; j <= phases; ++j) {
          PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(j)];
          for (int k = 1; k <= ph.PAR_Code.n1; ++k)
            if (add(ph.PAR_Code(k, i))) {
              Get_Profile_Parameter_Name(j, k, i, name);
              list->push_back(Cell(name));
            }
        }
      break;
    default:
      for (int j = 1; j <= phases; ++j)
        for (int v = 1; v <= Vectors_Of(j); ++v)
          for (int c = 1; c <= 3; ++c)
            if (add(PCR_Phases[static_cast<std::size_t>(j)].Magnetic.Kvec_Code[static_cast<std::size_t>(v)][static_cast<std::size_t>(c - 1)])) {
              Get_Kvector_Parameter_Name(j, v, c, name);
              list->push_back(Cell(name));
            }
  }
  return static_cast<int>(list->size()) - 1;
}

const std::vector<std::string>& Group_Parameter_List(const std::string& word) {
  const std::vector<std::string>* list = List_Of(Group_Family(word));
  return list == nullptr ? No_List : *list;
}

void Free_Group_Parameter_Lists() {
  for (std::vector<std::string>* list : {&Lists.Global, &Lists.Atomic, &Lists.Profile, &Lists.Propagation}) {
    list->clear();
    list->shrink_to_fit();
  }
}

float* Parameter_Code(const std::string& text) {
  std::string name = text.substr(0, text.find("Factor:"));
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  if (name.empty()) return nullptr;
  std::array<int, 7> w{};
  int status = 0;
  Parse_Parameter_Name(name, w, status);
  if (status != 0) return nullptr;
  const int k = w[Parsed_Index], atom = w[Parsed_Atom], vector = w[Parsed_Vector], phase = w[Parsed_Phase],
            pattern = w[Parsed_Pattern];
  const bool pattern_ok = pattern >= 1 && pattern <= Patterns_In_Use();
  const bool phase_ok = phase >= 1 && phase <= Phases_In_Use();
  switch (w[Parsed_Family]) {
    case Family_Global: {
      if (!pattern_ok) return nullptr;
      PCR_Pattern_Type& p = PCR_Patterns[static_cast<std::size_t>(pattern)];
      if (k < 1 || k >= static_cast<int>(p.GLB_Code.size())) return nullptr;
      return &p.GLB_Code[static_cast<std::size_t>(k)];
    }
    case Family_Atom:
      if (atom < 1 || atom > PCR_Max_Atoms || k < 1 || k > PCR_Max_Atom_Parameters) return nullptr;
      return &PCR_Atoms[static_cast<std::size_t>(atom)].Atom_Codes[static_cast<std::size_t>(k)];
    case Family_Profile: {
      if (!pattern_ok || !phase_ok) return nullptr;
      PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(phase)];
      if (k < 1 || k > ph.PAR_Code.n1) return nullptr;
      return &ph.PAR_Code(k, pattern);
    }
    case Family_Kvector:
      if (!phase_ok || vector < 1 || vector > Vectors_Of(phase) || k < 1 || k > 3) return nullptr;
      return &PCR_Phases[static_cast<std::size_t>(phase)].Magnetic.Kvec_Code[static_cast<std::size_t>(vector)][static_cast<std::size_t>(k - 1)];
    default: return nullptr;
  }
}

int Parameter_Number_Of(const std::string& name) {
  const float* code = Parameter_Code(name);
  return code == nullptr ? 0 : Number(*code);
}

}  // namespace tarnvale::editor
