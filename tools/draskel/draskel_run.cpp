// Draskel's start, instructions and run sequence, the charge check, the bond-valence tables and
// sums, and the closing lines.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "atoms/atom_listing.h"
#include "bondvalence/bv_pair_tables.h"
#include "bondvalence/bv_sums.h"
#include "draskel.h"
#include "draskel_internal.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "math/math_state.h"
#include "metrics/cell_io.h"
#include "scattering/element_table.h"
#include "settings/group_reports.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "structures/structure_dispatch.h"
#include "structures/xtd_writer.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "system/paths.h"

namespace draskel {

using namespace quellix;
namespace bv = quellix::bondvalence;

namespace {

// A run is carried from the command line to the exit status: the structure is read, the listing
// opened, the instructions taken into Options, the distances searched, and then a bond-valence map
// or the sums are calculated. The steps work on shared state (Options, Cell, SpG, Atoms, BV_Atoms,
// File_Lines), so their order in Run_Sequence matters: distances come before the polyhedra, and
// the species list before the parameter tables. Success and reported failure both end in
// Stop_Draskel, which closes the units and throws Draskel_Stop; Draskel_Main catches it and
// returns its status.
const char* const Banner[8] = {"                      ==============================",
                               "                      ====== PROGRAM DRASKEL ======",
                               "                      ==============================",
                               "    ***********************************************************************",
                               "    * Distances, angles and Bond-Valence Sums from  *.xtd or *.cif files  *",
                               "    *     Calculation of BVS and Bond-Valence Energy Landscape maps       *",
                               "    ***********************************************************************",
                               "                  (Tarnvale crystallographic suite, KVR, version June 2017)"};

void Write_Banner(int unit) {
  Put(unit, "");
  Put(unit, "");
  for (const char* line : Banner) Put(unit, line);
  Put(unit, "");
}

// Processor time, not time on the clock; only the difference of two readings is used.
double Cpu_Now() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Cuts at the first blank and keeps at most 80 characters after it. A line without a blank gives
// an empty text, and a second blank after the keyword stays in the result.
std::string Rest_Of(const std::string& line) {
  const std::size_t blank = line.find(' ');
  std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  return rest.substr(0, 80);
}

// A text shorter than the word compares unequal, so no length test is needed first.
bool Starts(const std::string& text, std::string_view word) { return text.compare(0, word.size(), word) == 0; }

void Add_Line(std::vector<std::string>& list, const std::string& text, std::string_view keyword) {
  // A full list is no error: the line is dropped with a warning and the run goes on. The listing
  // gets the warning only when it is open.
  if (static_cast<int>(list.size()) >= Max_Instruction_Lines) {
    const std::string warning = " => Warning: only " + std::to_string(Max_Instruction_Lines) + " " +
                                std::string(keyword) +
                                " lines are kept, line ignored: " + std::string(strings::Trim_Right(text));
    Put(Screen_Unit, warning);
    if (system::Is_Unit_Connected(Listing_Unit)) Put(Listing_Unit, warning);
    return;
  }
  list.push_back(strings::Fit_Text(text, 80));
}

// Two texts, on the console with (/,A) and (A,/), then to the listing with (/,A) and (A); stop.
[[noreturn]] void Fail_With(const std::string& first) {
  const std::string second = " => PROGRAM DRASKEL finished in error!";
  Put(Screen_Unit, "");
  Put(Screen_Unit, first);
  Put(Screen_Unit, second);
  Put(Screen_Unit, "");
  if (system::Is_Unit_Connected(Listing_Unit)) {
    Put(Listing_Unit, "");
    Put(Listing_Unit, first);
    Put(Listing_Unit, second);
  }
  Stop_Draskel(1);
}

// The charge written in a species text: "Sr2+", "O2-", "TI+4" or "O-2"; 0 without a sign or
// a digit next to it.
float Charge_From_Species(std::string_view species) {
  const std::string s(strings::Trim_Right(species));
  // Only the first sign counts, and one digit beside it is read, so a charge has a size of at most
  // 9.
  const std::size_t p = s.find_first_of("+-");
  if (p == std::string::npos) return 0.0f;
  const float sign = s[p] == '+' ? 1.0f : -1.0f;
  // The digit after the sign goes before the one in front of it. "TI+4" gives 4 here, while "Sr2+"
  // has nothing after the sign and takes its 2 from the next test.
  if (p + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[p + 1])))
    return sign * static_cast<float>(s[p + 1] - '0');
  if (p > 0 && std::isdigit(static_cast<unsigned char>(s[p - 1]))) return sign * static_cast<float>(s[p - 1] - '0');
  // A bare sign is one unit: "Na+" gives 1 and "Cl-" gives -1.
  return sign;
}

}  // namespace

void Put(int unit, std::string_view text) { system::Write_Record(unit, text); }

void Stop_Draskel(int status) {
  // The units are closed before the pause, so the files are finished while the program waits for
  // the key.
  system::Close_All_Units();
  if (Options.pause_at_end) {
    std::fputs(" => Please, press <cr> to finish the program", stdout);
    std::fflush(stdout);
    std::string line;
    system::Read_Record(system::Standard_Input_Unit, line);
  }
  // This does not return. The exception unwinds the callers, so their local objects are destroyed,
  // and it carries the status up to Draskel_Main.
  throw Draskel_Stop{status};
}

std::string Code_From_Argument(std::string_view argument) {
  std::string code(argument);
  // The text is cut at the first match wherever it stands, in lower case only: "quartz.cif" gives
  // "quartz", and "QUARTZ.CIF" is kept whole.
  for (const char* ext : {".xtd", ".cif"}) {
    const std::size_t p = code.find(ext);
    if (p != std::string::npos) code.resize(p);
  }
  return code;
}

// A number an instruction needs as a length, an energy or a tolerance: refused, like a letter
// in the field, unless finite and (with `positive`) above zero.
void Check_Instruction_Value(std::string_view keyword, float value, bool positive) {
  // isfinite is needed beside the comparison, because an infinity would pass as greater than zero.
  if (std::isfinite(value) && (positive ? value > 0.0f : value >= 0.0f)) return;
  Fail_With("    Instruction " + std::string(keyword) + ": the value " + system::Write_Format("(g12.5)", value) +
            (positive ? " is not a positive finite number" : " is not a finite number of zero or more"));
}

// A '/' ends the numbers of an instruction ("DMAX 3.2/2 0" was a limit of 3.2 and an angle of 0):
// one with a number after it stops the run with the line.
void Refuse_Slash(std::string_view keyword, std::string_view numbers, const std::string& upper) {
  if (!system::Slash_Hides_Values(numbers)) return;
  Fail_With("    Instruction " + std::string(keyword) +
            ": a '/' ends the numbers: " + std::string(strings::Trim_Line(upper)));
}

// The points of a map grid, each at most this many along an axis and this many in all, so that
// the map ends in reasonable time.
constexpr int Max_Map_Divisions = 1000;
constexpr double Max_Map_Points = 2.0e7;

void Read_Map_Line(const std::string& upper) {
  auto& o = Options;
  // Four characters cover both "MAP " and "BVEL", so the numbers start at the same place for
  // either keyword.
  const std::string text = upper.size() > 4 ? upper.substr(4) : std::string();
  int g1 = 0, g2 = 0, g3 = 0;
  std::string species(4, ' ');
  float drmax = 0, delta = 0;
  Refuse_Slash(upper.substr(0, 4).starts_with("MAP") ? "MAP" : "BVEL", text, upper);
  // The sixth value may be left out: a line that does not give all six is read again for five.
  // o.delta is set only when the sixth is there.
  if (system::Read_List(text, g1, g2, g3, species, drmax, delta) == 0) {
    o.delta = delta;
  } else if (system::Read_List(text, g1, g2, g3, species, drmax) != 0) {
    // Only a line of the keyword alone takes the defaults: numbers that cannot be read (a grid
    // beyond an integer, a word for a number) are refused with the line.
    if (!strings::Trim_Line(text).empty())
      Fail_With("    Instruction " + std::string(upper.substr(0, 4).starts_with("MAP") ? "MAP" : "BVEL") +
                ": the numbers cannot be read: " + std::string(strings::Trim_Line(upper)));
    g1 = g2 = g3 = 32;
    species = "    ";
    drmax = 4.0f;
  }
  const std::string keyword = upper.substr(0, 4).starts_with("MAP") ? "MAP" : "BVEL";
  for (int g : {g1, g2, g3})
    if (g < 1 || g > Max_Map_Divisions)
      Fail_With("    Instruction " + keyword + ": a grid of " + std::to_string(g1) + " x " + std::to_string(g2) +
                " x " + std::to_string(g3) + " points (from 1 to " + std::to_string(Max_Map_Divisions) +
                " along each axis)");
  // The limit per axis does not bound the whole map: 300 x 300 x 300 passes it and is refused here
  // with 2.7e7 points, while 270 x 270 x 270 has 1.97e7 and is allowed.
  if (static_cast<double>(g1) * g2 * g3 > Max_Map_Points)
    Fail_With("    Instruction " + keyword + ": a grid of " + std::to_string(g1) + " x " + std::to_string(g2) + " x " +
              std::to_string(g3) + " points is more than the " + system::Write_Format("(es8.1)", Max_Map_Points) +
              " points a map may have");
  Check_Instruction_Value(keyword, drmax, true);
  Check_Instruction_Value(keyword, delta, false);
  // The options for the grid, species and radius are stored only after the checks. A later map
  // line replaces them, so the last one counts.
  o.grid = {g1, g2, g3};
  o.test_species = strings::Fit_Text(species, 4);
  o.drmax = drmax;
  std::string symbol;
  scattering::Lookup_Element_Symbol(o.test_species, symbol);
  o.test_symbol = strings::Make_Upper_Case(symbol);
  o.test_charge = 0.0f;
  // Cleared for each map line, so the charge of an earlier species cannot stay with a new one.
  // Run_Sequence refuses a map while this is false.
  o.test_charge_given = false;
  const std::size_t plus = o.test_species.find('+'), minus = o.test_species.find('-');
  float q = 0;
  // After a plus only the digits are read, "LI+1" giving 1; after a minus the sign is read with
  // them, so "F-1" gives -1. When the number cannot be read, the charge stays not given.
  if (plus != std::string::npos) {
    if (system::Read_List(o.test_species.substr(plus + 1), q) == 0) {
      o.test_charge = q;
      o.test_charge_given = true;
    }
  } else if (minus != std::string::npos) {
    if (system::Read_List(o.test_species.substr(minus), q) == 0) {
      o.test_charge = q;
      o.test_charge_given = true;
    }
  }
}

void Read_Instructions(const std::vector<std::string>& lines) {
  auto& o = Options;
  for (const std::string& stored : lines) {
    // The line is brought to a fixed length so that the offsets taken by substr below stay inside
    // it. It is also what lets "MAP " match a line holding the keyword alone.
    const std::string line = strings::Fit_Text(stored, 256);
    const std::string upper = strings::Make_Upper_Case(line);
    if (Starts(upper, "TITL")) {
      o.title = upper.substr(5);
      continue;
    }
    if (Starts(upper, "BVPAR")) {
      o.user_bv_parameters = true;
      Add_Line(o.bvpar_lines, Rest_Of(upper), "BVPAR");
      continue;
    }
    if (Starts(upper, "ORX_CMD")) {
      // Commands keep the case they were typed in, while the BVPAR and BVELPAR lines are stored in
      // capitals.
      Add_Line(o.orx_commands, Rest_Of(line), "ORX_CMD");
      continue;
    }
    // This has to stand before the "BVEL" test, which the same line would also match, and ends
    // with continue so that its parameters are not read as a map grid.
    if (Starts(upper, "BVELPAR")) {
      o.user_bvel_parameters = true;
      Add_Line(o.bvelpar_lines, Rest_Of(upper), "BVELPAR");
      continue;
    }
    if (Starts(upper, "DMAX")) {
      float a = 0, b = 0;
      const std::string rest(strings::Trim_Line(upper.substr(4)));
      Refuse_Slash("DMAX", rest, upper);
      // The status separates three cases: 0 for both numbers read, above 0 for text that is no
      // number, below 0 for a line that ends too soon.
      const int status = system::Read_List(rest, a, b);
      if (status == 0) {
        Check_Instruction_Value("DMAX", a, true);
        Check_Instruction_Value("DMAX", b, false);
        o.dmax = a;
        o.dangl = b;
      } else {
        // A line short of its two numbers takes the defaults, but a number that is there and is
        // no distance (a letter, NaN, an infinity) stops the run.
        if (status > 0)
          Fail_With("    Instruction DMAX: the numbers cannot be read: " + std::string(strings::Trim_Line(upper)));
        if (!rest.empty()) Check_Instruction_Value("DMAX", a, true);
        // The defaults come as a pair: "DMAX 2.8" without an angle gives 3.2 and 0, and the 2.8 is
        // only checked.
        o.dmax = 3.2f;
        o.dangl = 0.0f;
      }
      continue;
    }
    if (Starts(upper, "RESTDA")) {
      float a = 0, b = 0;
      Refuse_Slash("RESTDA", upper.substr(6), upper);
      if (system::Read_List(upper.substr(6), a, b) == 0) {
        Check_Instruction_Value("RESTDA", a, true);
        Check_Instruction_Value("RESTDA", b, false);
        o.rdmax = a;
        o.ramin = b;
      } else {
        // Unlike DMAX, numbers that cannot be read do not stop the run here; both defaults are
        // taken. A slash or a value out of range still stops it.
        o.rdmax = 2.5f;
        o.ramin = 45.0f;
      }
      continue;
    }
    bool group = false;
    // The line goes on to the "RESTR" test, which it matches too, so naming a restraints file also
    // turns on the writing of restraints. `group` only keeps it from the two tests in between.
    if (Starts(upper, "RESTR_FILE")) {
      o.restraints_file_given = true;
      o.restraints_file = std::string(strings::Trim_Right(Rest_Of(line)));
      group = true;
    }
    if (!group && Starts(upper, "SOFTBVS")) {
      o.soft_bvs = true;
      continue;
    }
    if (!group && Starts(upper, "TOL")) {
      float t = 0;
      Refuse_Slash("TOL", upper.substr(3), upper);
      const bool read = system::Read_List(upper.substr(3), t) == 0;
      if (read) Check_Instruction_Value("TOL", t, false);
      // A tolerance below 0.001 counts as none: "TOL 15" gives 15 percent, while "TOL 0" or a bare
      // "TOL" gives 30.
      o.radius_tolerance = read && t >= 0.001f ? t : 30.0f;
      continue;
    }
    if (Starts(upper, "DISTAN")) o.list_distances = true;
    if (Starts(upper, "RESTR")) o.write_restraints = true;
    if (Starts(upper, "OUTMAP")) {
      o.out_map = true;
      // DADI is looked for anywhere in the OUTMAP line, not only as the next word.
      if (upper.find("DADI") != std::string::npos) o.dadi = true;
    }
    if (Starts(upper, "PERCOLATION")) {
      o.percolation = true;
      float e = 0;
      Refuse_Slash("PERCOLATION", upper.substr(11), upper);
      const bool read = system::Read_List(upper.substr(11), e) == 0;
      if (read) Check_Instruction_Value("PERCOLATION", e, true);
      // The keyword alone is enough: without a number the limit is 3.0. A number that is read must
      // be above zero.
      o.percolation_emax = read ? e : 3.0f;
    }
    // The blank in "MAP " keeps longer words with the same start out of this branch, while "BVEL"
    // is matched without one. Both keywords share the same reader and differ only in the flag they
    // set.
    if (Starts(upper, "MAP ") || Starts(upper, "BVEL")) {
      Read_Map_Line(upper);
      if (Starts(upper, "MAP ")) o.bvs_map = true;
      if (Starts(upper, "BVEL")) o.bvel_map = true;
    } else if (Starts(upper, "VDIST")) {
      o.vdist = true;
    }
  }
}

void Check_Charges() {
  auto& o = Options;
  float positive = 0, negative = 0;
  for (int i = 0; i < Atoms.Natoms; ++i) {
    const auto& at = Atoms.Atom[i];
    if (std::fabs(at.Charge) <= 0.001f) {
      // A single atom without a charge is enough to rule out the bond-valence work for the whole
      // structure. It returns before anything is written, so partial sums do not reach the
      // listing.
      o.charges_given = false;
      return;
    }
    // The charge is weighted by the occupancy stored with the atom: a charge of 2 with an
    // occupancy of 0.5 adds 1.0 to the positive sum.
    const float w = at.Charge * at.Occ;
    (at.Charge > 0 ? positive : negative) += w;
  }
  Put(Listing_Unit, "");
  Put(Listing_Unit,
      system::Write_Format("(a,f10.4)", " => Weighted positive charge of the asymmetric unit: ", positive));
  Put(Listing_Unit,
      system::Write_Format("(a,f10.4)", " => Weighted negative charge of the asymmetric unit: ", negative));
  // The negative sum keeps its sign, so the addition gives the net charge. An imbalance above 0.1
  // is only reported and does not stop the run.
  const float q = positive + negative;
  Put(Listing_Unit,
      system::Write_Format("(a,f10.4)",
                           std::fabs(q) > 0.1f
                               ? " => WARNING!! Electro-neutrality is not satisfied (q > 0.1), total charge: "
                               : " => Electro-neutrality satisfied (q <= 0.1), total charge: ",
                           q));
}

namespace {

void Set_Bond_Valence_Tables() {
  auto& o = Options;
  // The error state is shared by the bond-valence routines; clearing it first makes the tests
  // below answer for the tables alone.
  bv::Reset_BV_Error();
  if (o.bvel_map) {
    Put(Listing_Unit, "");
    Put(Listing_Unit, "    ---------------------------------------------------");
    Put(Listing_Unit, "       Calculation of Bond-Valence Energy Landscape Map");
    Put(Listing_Unit, "    ---------------------------------------------------");
    Put(Listing_Unit, "");
    bv::Set_BVEL_Table(
        BV_Atoms, o.user_bvel_parameters ? std::optional<int>(static_cast<int>(o.bvelpar_lines.size())) : std::nullopt,
        o.user_bvel_parameters ? &o.bvelpar_lines : nullptr, o.soft_bvs);
    // The user's pairs replace the table's for those pairs too (the builder applies them only
    // to cations of no table).
    if (!bv::BV_Error && o.user_bvel_parameters)
      bv::Set_User_BVEL_Parameters(BV_Atoms, static_cast<int>(o.bvelpar_lines.size()), o.bvelpar_lines);
    if (!bv::BV_Error) {
      Put(Listing_Unit, "");
      Put(Listing_Unit,
          " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  D0*[{exp(alpha(dmin-d))-1}^2-1]");
      Put(Listing_Unit, "");
      Put(Listing_Unit,
          "   (data read from internal table, provided by the user or calculated from softBVS parameters)");
      Put(Listing_Unit, "");
      if (o.soft_bvs) {
        Put(Listing_Unit, " Morse parameters D0 and Rmin calculated from softBVS parameters");
        Put(Listing_Unit, "");
      }
      const auto& t = bv::BV_Parameter_Tables;
      const int C = BV_Atoms.Num_Cations, A = BV_Atoms.Num_Anions;
      for (int c = 0; c < C; ++c)
        for (int a = 0; a < A; ++a) {
          // The species are ordered with the cations first and the anions after them. With 2
          // cations, the first anion has index 2 and is listed as type 3.
          const int s = C + a;
          const auto sc = BV_Atoms.Species[c], sa = BV_Atoms.Species[s];
          const std::string record = system::Write_Format(
              "(2(a,i3,a,a4),/,3(a,f9.5),/,3(a,f9.5),a)", "   Type", c + 1, ": ", sc, " with type", s + 1, ": ", sa,
              "    D0  =", t.BVEL_D0(c, s), "       Rmin =", t.BVEL_Rmin(c, s), "  Alpha =", t.BVEL_Alpha(c, s),
              "  Av. Coord.=", t.BVEL_Coord(c, s), "    R0  =", t.BVEL_R0(c, s), "   R-cutoff =", t.BVEL_Rcutoff(c, s),
              "   => Reference: " + std::string(strings::Trim_Right(bv::BV_Reference_Text(t.BV_Ref(c, s)))));
          // The format holds slashes, so one text comes back with several lines, and each is
          // written as its own record. The test with <= also writes an empty last line; the loop
          // ends once b is one past the size.
          for (std::size_t b = 0, e; b <= record.size(); b = e + 1) {
            e = record.find('\n', b);
            if (e == std::string::npos) e = record.size();
            Put(Listing_Unit, record.substr(b, e - b));
          }
          Put(Listing_Unit,
              system::Write_Format("(2(a,a,a,f6.3,a))", "   Cation (Eff. radius): ", sc, "(", BV_Atoms.Radius[c],
                                   ")   ", "   Anion  (Eff. radius): ", sa, "(", BV_Atoms.Radius[s], ")"));
          Put(Listing_Unit, "");
        }
    }
  } else {
    // Without user lines the count is absent and the pointer null, which is not the same as
    // passing a list of length zero.
    bv::Set_BV_Table(BV_Atoms,
                     o.user_bv_parameters ? std::optional<int>(static_cast<int>(o.bvpar_lines.size())) : std::nullopt,
                     o.user_bv_parameters ? &o.bvpar_lines : nullptr, o.soft_bvs);
    if (!bv::BV_Error && o.user_bv_parameters)
      bv::Set_User_BV_Parameters(BV_Atoms, static_cast<int>(o.bvpar_lines.size()), o.bvpar_lines);
    // A pair the table holds no parameters for is said on the screen too, not in the listing's
    // pair table alone (as a d0 of 0).
    if (const std::string warning = bv::BV_Missing_Pairs_Warning(BV_Atoms); !bv::BV_Error && !warning.empty()) {
      // A missing pair is a warning only, and the run goes on with the table as it stands.
      Put(Screen_Unit, warning);
      Put(Listing_Unit, warning);
    }
  }
  // Both kinds of table report here. An error stops the run, since the sums and maps would
  // otherwise work from incomplete parameters.
  if (bv::BV_Error) Fail_With("    Setting Table: " + std::string(strings::Trim_Right(bv::BV_Error_Message)));
}

// The bond-valence sums of the atoms, listed, with <code>_sum.bvs.
void Run_Bond_Valence_Sums(const std::string& code) {
  bv::Calc_BVS(BV_Atoms, Listing_Unit, std::nullopt, nullptr, code);
}

void Close_Draskel_Run() {
  auto& o = Options;
  const std::string code(strings::Trim_Right(o.code));
  // The conditions are those under which the sums are calculated, less the CIF runs, whose summary
  // is not copied to the screen.
  if (!o.cif_input && o.charges_given && !o.bvs_map && !o.bvel_map) {
    // The summary is shown by copying it to the console (no command is run).
    std::string text;
    int unit = 0;
    strings::Get_Free_Logical_Unit(unit);
    // The file is opened as an existing one for reading, so a missing summary just leaves this
    // part out.
    if (unit > 0 &&
        system::Open_Unit(unit, code + "_sum.bvs", {system::File_Status::Old, system::File_Action::Read}) == 0) {
      std::string record;
      while (system::Read_Record(unit, record) == 0) Put(Screen_Unit, record);
      system::Close_Unit(unit);
    }
  }
  Put(Screen_Unit, "");
  Put(Screen_Unit, " => Normal End of: PROGRAM DRASKEL ");
  Put(Screen_Unit, " => Global results in File: " + code + ".bvs");
  if (o.charges_given) {
    // The valence map is tested before the energy map, in the same order as Run_Sequence chooses
    // between them, so the line names the result that was calculated.
    const std::string line = o.bvs_map    ? " => Bond Valence Map in File: " + code + ".map"
                             : o.bvel_map ? " => Bond Valence Energy Landscape in File: " + code + ".map"
                                          : " => Summary of BVS in File: " + code + "_sum.bvs";
    Put(Screen_Unit, line);
    Put(Listing_Unit, line);
  }
  if (o.bvs_map || o.bvel_map) {
    Write_Draskel_VESTA();
    const std::string line = " => VESTA File: " + code + "_str.vesta";
    Put(Screen_Unit, line);
    Put(Listing_Unit, line);
  }
  // t is in minutes, and its whole part is taken off before the rest is turned into seconds: 75.5
  // seconds give t = 1.2583, written as 1 minute and 15.5 seconds. The start was read after the
  // prompt, so work before it is not counted.
  const double t = (Cpu_Now() - o.cpu_start) / 60.0;
  const int minutes = static_cast<int>(t);
  const float seconds = static_cast<float>((t - minutes) * 60.0);
  Put(Listing_Unit, "");
  Put(Listing_Unit, " => Normal End of: PROGRAM DRASKEL ");
  const std::string cpu =
      system::Write_Format("(a,i3,a,f8.4,a)", " => CPU-time: ", minutes, " minutes", seconds, " seconds");
  Put(Screen_Unit, cpu);
  Put(Listing_Unit, cpu);
}

void Run_Sequence(int argc, char** argv) {
  auto& o = Options;
  // All options go back to their defaults before the arguments are looked at; a reset any later
  // would wipe the code and the pause taken from them.
  o = Draskel_Options{};
  if (argc >= 2) o.code = Code_From_Argument(argv[1]);
  // Exactly two arguments turn the pause on; what the second one says is not looked at.
  o.pause_at_end = argc == 3;
  Write_Banner(Screen_Unit);
  Put(Screen_Unit, "");
  math::Set_Math_Tolerance(0.001f);
  if (argc < 2) {
    Put(Screen_Unit, " => Code of the file xx.xtd(cif) (give xx): ");
    std::string answer;
    // The end of the input gives no code: a failure, unlike a blank answer, which ends the run.
    if (system::Read_Record(system::Standard_Input_Unit, answer) != 0) {
      Put(Screen_Unit, "");
      Put(Screen_Unit, " => No code given: the input ended at the prompt");
      Stop_Draskel(1);
    }
    o.code = answer;  // a path, kept whole
    // A blank answer is a way to leave, not a failure, hence the status 0.
    if (strings::Len_Trim(o.code) == 0 || o.code.find_first_not_of(' ') == std::string::npos) Stop_Draskel(0);
  }
  const std::string code(strings::Trim_Right(o.code));
  o.code = code;

  // 2-3: the structure.
  o.cpu_start = Cpu_Now();
  structures::Reset_Error_Formats();
  // The file lines and atoms are emptied so that nothing from an earlier structure is left when
  // the new one is read.
  File_Lines = {};
  Atoms = {};
  // With both files present the .xtd one is taken and the .cif one is not opened.
  if (system::File_Exists(code + ".xtd")) {
    structures::Read_Structure_File(code + ".xtd", Cell, SpG, Atoms, std::nullopt, std::nullopt, nullptr, &File_Lines);
  } else if (system::File_Exists(code + ".cif")) {
    o.cif_input = true;
    structures::Read_Structure_File(code + ".cif", Cell, SpG, Atoms, "CIF", std::nullopt, nullptr, &File_Lines);
  } else {
    // A folder or a device under either name is named as what it is.
    std::string problem = system::Input_File_Problem(code + ".xtd"), name = code + ".xtd";
    // The .cif name is examined only when nothing stands under the .xtd name. The message then
    // speaks of both names if neither exists, otherwise of the one with the problem.
    if (problem == "does not exist") {
      problem = system::Input_File_Problem(code + ".cif");
      name = code + ".cif";
    }
    Put(Screen_Unit, problem == "does not exist" ? " File: " + code + ".xtd (or .cif) does'nt exist!"
                                                 : " File: " + name + " " + problem + "!");
    Stop_Draskel(1);
  }
  // The charges are filled in only after a clean read, since a failed one may leave the atom list
  // incomplete.
  if (o.cif_input && !structures::Err_Formats) {
    // The CIF reader keeps the ion of the type symbol ("Sr2+") without its charge.
    for (int i = 0; i < Atoms.Natoms; ++i) {
      auto& at = Atoms.Atom[i];
      // A charge already set is kept. Only one that is practically zero is taken from the symbol,
      // so "O2-" gives -2.
      if (std::fabs(at.Charge) < 1.0e-5f) at.Charge = Charge_From_Species(at.Sfac_Symbol);
    }
  }
  // This comes before the listing is opened with Replace, so a structure that cannot be read
  // leaves the .bvs of an earlier run as it was.
  if (structures::Err_Formats) {
    Put(Screen_Unit, strings::Trim_Right(structures::Err_Formats_Mess.substr(0, 150)));
    Put(Screen_Unit, "");
    Put(Screen_Unit, " => PROGRAM DRASKEL finished in error!");
    Stop_Draskel(1);
  }

  // 4-7: the listing.
  if (system::Open_Unit(Listing_Unit, code + ".bvs", {system::File_Status::Replace, system::File_Action::Write}) != 0) {
    Put(Screen_Unit, " => The listing " + code + ".bvs cannot be written");
    Stop_Draskel(1);
  }
  Write_Banner(Listing_Unit);
  Put(Listing_Unit, " ");
  Put(Listing_Unit, "");
  if (o.cif_input) {
    Put(Listing_Unit, " => Data obtained from CIF file: " + code + ".cif");
    Put(Listing_Unit, "");
    // The name is fixed, not built from the code, so each run from a CIF file replaces the one
    // before.
    if (system::Open_Unit(XTD_Unit, "XTD_file.xtd", {system::File_Status::Replace, system::File_Action::Write}) == 0) {
      Put(XTD_Unit, "Title  XTD-file generated from CIF file: " + code + ".cif");
      structures::Write_XTD(XTD_Unit, Cell, SpG, Atoms);
      system::Close_Unit(XTD_Unit);
    }
    Put(Screen_Unit, " => A XTD-file has been generated from CIF -> XTD_file.xtd");
    Put(Screen_Unit, "    This file may be used to add instructions for DRASKEL");
  } else {
    Put(Listing_Unit, " => Content of the input file: ");
    Put(Listing_Unit, "");
    for (int i = 0; i < File_Lines.NLines; ++i)
      Put(Listing_Unit, std::string(10, ' ') + strings::Fit_Text(File_Lines.Line[i], 256));
  }
  Put(Listing_Unit, " ");
  Put(Listing_Unit, "");
  // The cell report takes its unit by pointer, so the constant is copied to a variable that has an
  // address.
  const int listing = Listing_Unit;
  metrics::Write_Cell_Info(Cell, &listing);
  settings::Report_SpaceGroup(SpG, Listing_Unit, true);
  atoms::Write_Atom_List(Atoms, 0, Listing_Unit);

  // 8-11.
  Check_Charges();
  // The default has to be set before the instructions are read, because a TOL line replaces it; a
  // CIF run keeps it.
  o.radius_tolerance = 30.0f;
  if (o.cif_input) {
    // A CIF file brings no instruction lines, so the distance listing is switched on here.
    o.list_distances = true;
  } else {
    // Only the first NLines entries are copied, as Line may hold more than were read.
    std::vector<std::string> lines(File_Lines.Line.begin(), File_Lines.Line.begin() + File_Lines.NLines);
    Read_Instructions(lines);
  }
  // The valence map works with the soft parameters whether or not SOFTBVS was given. It must be
  // settled before the species list and the tables, which both take the flag.
  if (o.bvs_map && !o.soft_bvs) o.soft_bvs = true;
  // Checked only after all the lines are read, so that a later map line can still supply the
  // charge.
  if ((o.bvs_map || o.bvel_map) && !o.test_charge_given) {
    Fail_With(" => The test species \"" + std::string(strings::Trim_Right(o.test_species)) +
              "\" of the map has no charge: give it with its sign, as LI+1");
  }
  if (!o.cif_input) Write_Generated_CIF();

  // 12-13: distances.
  geometry::Reset_Error_Geometry();
  // The four calls make the same search with the same limits and differ in what they write. The
  // case with a file name stands first because it also satisfies the next test.
  if (o.write_restraints && o.restraints_file_given) {
    Put(Screen_Unit, " " + o.restraints_file + "   => rdmax,ramin: " + system::List_Directed_Real_Text(o.rdmax) + " " +
                         system::List_Directed_Real_Text(o.ramin));
    geometry::List_Distances_Angles_Restraints(o.dmax, o.dangl, Cell, SpG, Atoms, Listing_Unit, Restraints_Unit,
                                               std::nullopt, o.restraints_file, o.rdmax, o.ramin);
  } else if (o.write_restraints) {
    geometry::List_Distances_Angles_Restraints(o.dmax, o.dangl, Cell, SpG, Atoms, Listing_Unit, Restraints_Unit,
                                               std::nullopt, std::nullopt, o.rdmax, o.ramin);
  } else if (o.list_distances) {
    geometry::List_Distances_Angles_Restraints(o.dmax, o.dangl, Cell, SpG, Atoms, Listing_Unit);
  } else {
    // The search runs even with nothing to list: the bond distributions and the polyhedra below
    // take their neighbours from it.
    geometry::List_Distances_Angles_Restraints(o.dmax, o.dangl, Cell, SpG, Atoms);
  }
  if (geometry::Err_Geometry) Fail_With(std::string(strings::Trim_Right(geometry::Err_Geometry_Mess.substr(0, 150))));

  // 14-15.
  if (o.vdist) Write_Bond_Distributions(Atoms, o.dmax, Listing_Unit);
  const bool map = o.bvs_map || o.bvel_map;
  // VDIST alone also needs this list, even without charges, because the polyhedra take the species
  // radii from it.
  if (o.vdist || o.charges_given || map) {
    const int n = Atoms.Natoms;
    // A map needs one place more, at index n after the real atoms, for the test species.
    bv::Allocate_BV_Atom_List(n + (map ? 1 : 0), BV_Atoms);
    for (int i = 0; i < n; ++i) BV_Atoms.Atom[i] = Atoms.Atom[i];
    if (map) {
      auto& ion = BV_Atoms.Atom[n];
      ion = atoms::Atom_Type{};
      ion.Label = o.test_species;
      ion.Chem = o.test_symbol;
      ion.Sfac_Symbol = o.test_species;
      ion.Charge = o.test_charge;
      // A full site of its own, one position of the general ones: the site occupancies of the
      // species list need a multiplicity (and take none above 1 for a scale), and the map
      // routines leave the test species out of the structure anyway.
      ion.Mult = 1;
      // With a general multiplicity of 8 the occupancy is 1/8 = 0.125. The lower bound of 1 keeps
      // a multiplicity of zero out of the division.
      ion.Occ = 1.0f / static_cast<float>(std::max(SpG.Multiplicity, 1));
    }
    bv::Reset_BV_Error();
    // The atoms and the test ion must all be in place by now, because the species and their radii
    // are worked out from the list as it stands.
    bv::Set_BV_Species_List(BV_Atoms, SpG.Multiplicity, o.radius_tolerance, o.bvel_map, o.bvel_map && o.soft_bvs);
    if (bv::BV_Error) Fail_With("    Species on list: " + std::string(strings::Trim_Right(bv::BV_Error_Message)));
    // Follows the species list, not the bond distributions, because it reads the radii and species
    // indices set there.
    if (o.vdist) Calc_Polyhedra_Distortion(BV_Atoms, SpG, Cell, Listing_Unit);
  }

  // 16-18.
  if (!o.charges_given) {
    // Missing charges are not an error: the distances stay valid, and the run goes on to its
    // closing lines.
    Put(Listing_Unit, "");
    Put(Listing_Unit, " => Bond-Valence calculations imposible: ionic charges must be provided!");
  } else {
    Set_Bond_Valence_Tables();
    // Cleared once more, so that an error found below belongs to the calculation and not to the
    // tables.
    bv::Reset_BV_Error();
    // One calculation is made per run. If both maps were asked for, the valence map is the one
    // calculated.
    if (o.bvs_map) Run_BVS_Map();
    else if (o.bvel_map) Run_BVEL_Map();
    else Run_Bond_Valence_Sums(code);
    // Unlike an error in the tables, this one does not stop the run at once: the message is
    // written, the closing lines follow, and the failure shows in the exit status.
    if (bv::BV_Error) {
      const std::string m(strings::Trim_Right(bv::BV_Error_Message.substr(0, 150)));
      Put(Listing_Unit, "");
      Put(Listing_Unit, m);
      Put(Screen_Unit, "");
      Put(Screen_Unit, m);
    }
  }
  // The closing lines also go to the listing, so this has to come before its unit is closed.
  Close_Draskel_Run();
  system::Close_Unit(Listing_Unit);
  bv::Deallocate_BV_Atom_List(BV_Atoms);
  Stop_Draskel(bv::BV_Error ? 1 : 0);
}

}  // namespace

int Draskel_Main(int argc, char** argv) {
  try {
    // Run_Sequence ends by throwing even when all went well, so the catch is the ordinary way out.
    // Only Draskel_Stop is caught; an exception of another type passes on to the caller.
    Run_Sequence(argc, argv);
  } catch (const Draskel_Stop& stop) {
    // Flushed here so that the last screen lines are out before the caller ends the process.
    std::fflush(stdout);
    return stop.status;
  }
  return 0;
}

}  // namespace draskel
