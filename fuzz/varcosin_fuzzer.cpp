// The structure optimizer's input of any content; the first input byte picks the reader.
// 0 to 3: an observation file (single-crystal plain and ".int", powder plain and ".INT") in
// P 42/m n m, listed against calculated values afterwards. 4: a profile-points file, checked
// against a list of 20 reflections. 5 and above: the lines of an input file for the cost-term
// selection (with a two-atom structure) and the annealing block.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "anneal.h"
#include "cost_functions.h"
#include "fuzz_lines.h"
#include "metrics/cell.h"
#include "observations.h"
#include "optimizer_state.h"
#include "profile_points.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

void Set_Structure() {
  static bool done = false;
  if (done) return;
  done = true;
  quellix::metrics::Set_Cell_From_Parameters({4.6f, 4.6f, 2.96f}, {90, 90, 90}, varcosin::Cell);
  quellix::spacegroups::Set_SpaceGroup("P 42/m n m", varcosin::SpG);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Set_Structure();
  using namespace varcosin;
  const int kind = data[0];
  if (kind <= 3) {
    static const char* const extension[4] = {".hkl", ".int", ".hkl", ".INT"};
    const std::string name =
        (std::filesystem::temp_directory_path() / (std::string("varcosin_fuzz_run") + extension[kind])).string();
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data) + 1, size - 1);
    Obs_Read_Error = false;
    if (kind < 2) {
      Read_Reflection_Observations(name, Cell, SpG, true, Hkl);
    } else {
      Read_Powder_Observations(name, Cell, SpG, true, Obs_Groups, Hkl);
    }
    std::filesystem::remove(name);
    for (auto& r : Hkl.Ref) r.Fc = 1.0f;
    const int unit = 77;
    if (quellix::system::Open_Unit(unit, "/dev/null",
                                   {quellix::system::File_Status::Unknown, quellix::system::File_Action::Write}) == 0) {
      if (kind < 2) Write_Reflections_ObsCalc(unit, Hkl, "XRA");
      else Write_Groups_ObsCalc(unit, Obs_Groups, Hkl, "NUC");
      quellix::system::Close_Unit(unit);
    }
    return 0;
  }
  if (kind == 4) {
    const std::string name = (std::filesystem::temp_directory_path() / "varcosin_fuzz_run.spr").string();
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data) + 1, size - 1);
    Obs_Read_Error = false;
    int kept = 0;
    Read_Profile_Points_File(name, kept);
    std::filesystem::remove(name);
    Hkl = {};
    Hkl.Ref.resize(20);
    Hkl.Nref = 20;
    if (!Obs_Read_Error && Profile_Points_Unusable(3, Hkl.Nref).empty()) {
      float cost = 0;
      Cost_Powder_Profile(cost);
    }
    return 0;
  }
  quellix::structures::File_Lines_Type lines;
  lines.Line = quellix::fuzzing::Input_Lines(data + 1, size - 1);
  lines.NLines = static_cast<int>(lines.Line.size());
  A = {};
  A.Natoms = 2;
  A.Atom.resize(2);
  A.Atom[0].Label = "Ti1";
  A.Atom[0].Chem = "Ti";
  A.Atom[0].Charge = 4;
  A.Atom[0].Mult = 2;
  A.Atom[0].Occ = 0.125f;
  A.Atom[1].Label = "O1";
  A.Atom[1].Chem = "O";
  A.Atom[1].Charge = -2;
  A.Atom[1].Mult = 4;
  A.Atom[1].Occ = 0.25f;
  A.Atom[1].X = {0.3f, 0.3f, 0.0f};
  Cost_Function_Parameters = {};
  Readn_Set_CostFunctPars(lines);
  Anneal_Conditions_Type conditions;
  Set_Anneal_Conditions(lines, conditions);
  return 0;
}
