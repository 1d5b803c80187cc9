// Draskel's map stage: the bond-valence-sum map, the energy landscape with the percolation
// estimate, and the exchange files <code>_gen.cif and <code>_str.vesta.
#include <cmath>
#include <string>

#include "bondvalence/bv_maps.h"
#include "draskel.h"
#include "draskel_internal.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "structures/cif_template.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace draskel {

using namespace quellix;
namespace bv = quellix::bondvalence;

// The file name must stay the same as the one Draskel_VESTA_Lines puts under IMPORT_STRUCTURE,
// because the VESTA file refers to this CIF by name.
void Write_Generated_CIF() {
  structures::Write_CIF_Template(Options.code + "_gen.cif", 2, Options.title, Cell, SpG, Atoms);
}

void Run_BVS_Map() {
  auto& o = Options;
  Put(Listing_Unit, "");
  Put(Listing_Unit, "    ----------------------------------------------------------");
  Put(Listing_Unit, "       Calculation of Bond-Valence Map with softBVS parameters");
  Put(Listing_Unit, "    ----------------------------------------------------------");
  Put(Listing_Unit, "");
  Put(Listing_Unit, "");
  Put(Listing_Unit, system::Write_Format("(a,f10.4,a)", " => Global distance cutoff:", o.drmax, " angstroms"));
  // Only with a delta above 0.001 is there a valence window to measure, so the volume is requested
  // and listed in this branch alone. A volume of 30 in a cell of 600 cubic angstroms is listed as
  // 5.00 %.
  if (o.delta > 0.001f) {
    float volume = 0;
    bv::Calc_BVS_Map(BV_Atoms, SpG, Cell, o.code, o.grid[0], o.grid[1], o.grid[2], o.test_species, o.drmax, o.delta,
                     &volume);
    Put(Listing_Unit,
        system::Write_Format("(a,f10.4,a)", " => Delta (Output for valence +/- delta):", o.delta, " valence units"));
    Put(Listing_Unit, system::Write_Format("(a,f10.4,a)", " => Available volume for ion mobility in the unit cell:",
                                           volume, " angstroms^3"));
    Put(Listing_Unit, system::Write_Format("(a,f10.2,a)", " => Volume  fraction for ion mobility in the unit cell:",
                                           100.0f * volume / Cell.Volume, " %"));
  } else {
    bv::Calc_BVS_Map(BV_Atoms, SpG, Cell, o.code, o.grid[0], o.grid[1], o.grid[2], o.test_species, o.drmax);
  }
}

namespace {

void Both(std::string_view text) {
  Put(Listing_Unit, text);
  Put(Screen_Unit, text);
}

// Finds the percolation energy of each axis in three passes of PERCOL_ANALYSIS, with steps of 0.5,
// 0.1 and 0.01 eV, each later pass scanning only the interval the one before left open. For
// example, a rough 1.50 is searched again from 1.00 to 1.51; if that gives 1.30, the last pass
// runs from 1.20 to 1.31. E is changed in place.
void Percolation_Estimate(densitymaps::Rho_Grid& E, float emin) {
  auto& o = Options;
  // Puts the minimum at zero, so that the levels below are energies above the ground state and ref
  // can be 0 in every call.
  for (float& v : E.values) v -= emin;
  // PERCOL_ANALYSIS writes an entry only when that axis percolates, so a value still at -1 means
  // that no level up to the maximum did. The energies are kept here because each call resets the
  // shared Percolates flags.
  std::array<float, 3> energy{-1.0f, -1.0f, -1.0f};
  static std::array<float, 3> refined{0.0f, 0.0f, 0.0f};
  Put(Screen_Unit, "");
  Put(Screen_Unit, " => Computing a first rough estimation of percolation energies (it can take several minutes) ....");
  Put(Listing_Unit, "");
  Put(Listing_Unit, " => Computing a first rough estimation of percolation energies ....");
  Put(Listing_Unit,
      system::Write_Format("(a,f6.2,a)", "    Maximum energy above the ground state for estimation of percolation:",
                           o.percolation_emax, " eV"));
  // With no axis given, the scan goes on until all three axes percolate or the level passes
  // percolation_emax. A maximum of 3.0 gives at most seven levels, 0.0 to 3.0.
  PERCOL_ANALYSIS(E, 0.0f, 0.0f, o.percolation_emax, 0.5f, energy);
  const char* letters = "abc";
  for (int i = 0; i < 3; ++i) {
    const std::string axis(1, letters[i]);
    if (energy[i] > 0)
      Put(Listing_Unit, system::Write_Format("(4x,3a,f6.2,a)", "Percolation along ", axis,
                                             ": Yes, Percolation energy: ", energy[i], " eV"));
    else Put(Listing_Unit, system::Write_Format("(4x,3a)", "Percolation along ", axis, ": No"));
  }
  Put(Listing_Unit, "");
  Put(Listing_Unit, " => Refining energies....");
  for (int i = 0; i < 3; ++i) {
    float e = energy[i];
    // Axes that the rough scan left at -1 have no interval to refine.
    if (!(e > 0)) continue;
    Both(system::Write_Format("(4x,a)", std::string(1, letters[i]) + "-axis"));
    // The level 0.5 below was the last one tried without percolation, so the threshold lies
    // between the two. The extra 0.01 keeps the top level in the scan when the repeatedly added
    // float steps end slightly above it.
    float lower = e - 0.5f, upper = e + 0.01f;
    Both(system::Write_Format("(6x,a,2(f5.2,a))", "Searching percolation between ", lower, " and ", upper, " eV"));
    // The axis argument counts from 1. It ends the scan as soon as this axis percolates, whatever
    // the other two do.
    PERCOL_ANALYSIS(E, 0.0f, lower, upper, 0.1f, refined, i + 1);
    e = refined[i];
    Put(Listing_Unit, system::Write_Format("(8x,a,f6.2,a)", "Percolation energy above Emin: ", e, " eV"));
    lower = e - 0.1f;
    upper = e + 0.01f;
    Both(system::Write_Format("(6x,a,2(f5.2,a))", "Searching percolation between ", lower, " and ", upper, " eV"));
    // If no level of this scan percolates, refined[i] still holds the result of the 0.1 eV pass,
    // which is then reported.
    PERCOL_ANALYSIS(E, 0.0f, lower, upper, 0.01f, refined, i + 1);
    e = refined[i];
    energy[i] = e;
    // Adding emin undoes the shift made at the start, since an isosurface level refers to the
    // unshifted energies: emin -2.10 and e 1.27 give -0.83.
    Both(system::Write_Format("(8x,a,2(f6.2,a))", "Percolation energy above Emin: ", e,
                              " eV,   Isosurface for VESTA: ", emin + e, " eV"));
    Both("");
  }
}

}  // namespace

void Run_BVEL_Map() {
  auto& o = Options;
  Put(Screen_Unit, "");
  Put(Screen_Unit, " => Calculation of Bond-Valence Energy Landscape Map (it can take few minutes) ....");
  Put(Listing_Unit, "");
  Put(Listing_Unit, system::Write_Format("(a,f10.4,a)", " => Global distance cutoff:", o.drmax, " angstroms"));
  // Empty unless out_map is set; when it is, the value passed on is dadi, so false and empty are
  // different requests.
  const std::optional<bool> outp = o.out_map ? std::optional<bool>(o.dadi) : std::nullopt;
  // The percolation estimate needs emin and the grid values, which are requested only in this
  // branch; with a smaller delta the map is computed without it.
  if (o.delta > 0.01f) {
    float volume = 0, emin = 0;
    int pixels = 0;
    std::vector<float> values;
    bv::Calc_BVEL_Map(BV_Atoms, SpG, Cell, o.code, o.grid[0], o.grid[1], o.grid[2], o.test_species, o.drmax, o.delta,
                      &volume, &emin, &pixels, outp, o.percolation ? &values : nullptr);
    Put(Listing_Unit, "");
    Put(Listing_Unit,
        system::Write_Format("(a,f10.4,a)", " => Value of Delta (for volume calculation) :", o.delta, " eV"));
    Put(Listing_Unit, system::Write_Format("(a,f10.4,a)", " => Available volume for ion mobility in the unit cell:",
                                           volume, " angstroms^3"));
    Put(Listing_Unit, system::Write_Format("(a,f10.2,a)", " => Volume  fraction for ion mobility in the unit cell:",
                                           100.0f * volume / Cell.Volume, " %"));
    Put(Listing_Unit, system::Write_Format("(a,f10.4)", " => Minimum Energy (in eV):", emin));
    Put(Listing_Unit, system::Write_Format("(a,i8)", " => Number of pixels with Emin < Energy < Emin+Delta: ", pixels));
    if (o.percolation) {
      // The cast comes first so that the whole product is formed in std::size_t; multiplying the
      // sizes as int could overflow on a large grid.
      const std::size_t n = static_cast<std::size_t>(o.grid[0]) * o.grid[1] * o.grid[2];
      // The analysis reads E by its three sizes, so the number of values must match them exactly.
      // This has to be tested before values is moved into E.
      if (bv::BV_Error || o.grid[0] < 1 || o.grid[1] < 1 || o.grid[2] < 1 || values.size() != n) {
        const std::string m = " => No energy landscape was computed: no percolation estimate";
        Put(Listing_Unit, m);
        Put(Screen_Unit, m);
        return;
      }
      densitymaps::Rho_Grid E;
      E.n1 = o.grid[0];
      E.n2 = o.grid[1];
      E.n3 = o.grid[2];
      E.values = std::move(values);
      Percolation_Estimate(E, emin);
    }
  } else {
    bv::Calc_BVEL_Map(BV_Atoms, SpG, Cell, o.code, o.grid[0], o.grid[1], o.grid[2], o.test_species, o.drmax,
                      std::nullopt, nullptr, nullptr, nullptr, outp);
  }
}

// Builds the text from Options alone and opens no file, so the lines can be had without writing
// them.
std::vector<std::string> Draskel_VESTA_Lines() {
  const auto& o = Options;
  std::vector<std::string> out;
  // Viewer commands: the box, the bonds (w, five blanks, the rest) and the polyhedron species.
  std::string box;
  std::vector<std::string> bonds, bond_w, poly;
  for (const std::string& command : o.orx_commands) {
    const std::string c = strings::Fit_Text(command, 80);
    // Keywords are searched for in the upper-case copy, but the text is cut from c, which keeps
    // the user's spelling of the species.
    const std::string u = strings::Make_Upper_Case(c);
    const std::size_t pb = u.find("BOX");
    // The first BOX command with any text after it wins; later ones are ignored.
    if (pb != std::string::npos && box.empty()) box = std::string(strings::Trim_Right(c.substr(pb + 3)));
    const std::size_t pc = u.find("CONN");
    if (pc != std::string::npos) {
      const std::string r = c.substr(pc + 4);
      const std::size_t blank = r.find(' ');
      // Without a blank the whole rest counts as the first word, and s stays empty. The word is
      // padded or cut to two characters, like the POLY species it is compared with later.
      const std::string w = strings::Fit_Text(r.substr(0, blank), 2);
      const std::string s = blank == std::string::npos ? std::string() : r.substr(blank + 1);
      bonds.push_back((w + "     " + s).substr(0, 80));
      // bonds and bond_w grow together: entry k of both belongs to the same command.
      bond_w.push_back(w);
    } else {
      const std::size_t pp = u.find("POLY");
      if (pp != std::string::npos) poly.push_back(strings::Fit_Text(c.substr(pp + 4, 2), 2));
    }
  }
  out.push_back("#VESTA_FORMAT_VERSION 3.1.9");
  out.push_back(" ");
  out.push_back(" ");
  out.push_back("CRYSTAL");
  out.push_back("TITLE");
  std::string title(strings::Trim_Right(o.title));
  strings::Adjust_Left(title);
  out.push_back("  " + std::string(strings::Trim_Right(title)));
  out.push_back(" ");
  out.push_back("IMPORT_STRUCTURE");
  out.push_back(o.code + "_gen.cif");
  out.push_back(" ");
  out.push_back("IMPORT_DENSITY 1");
  // When both maps were requested, the bond-valence-sum grid is the one imported.
  out.push_back("+1.000000E+000 " + o.code + (o.bvs_map ? "_bvs.pgrid" : "_bvel.pgrid"));
  out.push_back(" ");
  out.push_back("BOUND");
  // The default box reaches a tenth of a cell beyond each face, from -0.1 to 1.1 along each axis.
  out.push_back(box.empty() ? "    -0.1      1.1      -0.1      1.1      -0.1     1.1 " : box);
  out.push_back("  0   0   0   0  0");
  out.push_back("SBOND");
  for (std::size_t k = 0; k < bonds.size(); ++k) {
    int flag = 0;
    for (const auto& p : poly)
      if (strings::Trim_Right(p) == strings::Trim_Right(bond_w[k])) flag = 1;
    out.push_back(system::Write_Format("(i3,a,5i3)", static_cast<int>(k + 1),
                                       "  " + std::string(strings::Trim_Right(bonds[k])), 0, 1, flag, 0, 1));
  }
  out.push_back("  0 0 0 0");
  out.push_back(" ");
  out.push_back("STYLE");
  out.push_back("MODEL   2  1  0");
  out.push_back("SURFS   0  1  1");
  out.push_back("SECTS  96  0");
  out.push_back(system::Write_Format("(a,i1)", "POLYS  ", poly.empty() ? 0 : 1));
  return out;
}

// Replaces an existing file of that name. When no unit is free or the file cannot be opened, it
// returns without a message and the run goes on.
void Write_Draskel_VESTA() {
  int unit = 0;
  strings::Get_Free_Logical_Unit(unit);
  if (unit <= 0 || system::Open_Unit(unit, Options.code + "_str.vesta",
                                     {system::File_Status::Replace, system::File_Action::Write}) != 0)
    return;
  for (const auto& line : Draskel_VESTA_Lines()) Put(unit, line);
  system::Close_Unit(unit);
}

}  // namespace draskel
