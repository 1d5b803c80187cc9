// Refinement instructions of any content through every reader of refinement codes, in the call
// order of the programs that use them: allocation, reset, readers, listings, back-substitution.
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "refinement_codes/atom_codes.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/listings.h"
#include "refinement_codes/magnetic_codes.h"
#include "refinement_codes/models.h"
#include "refinement_codes/molecule_codes.h"
#include "refinement_codes/nonatomic_codes.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace rc = quellix::refinement_codes;
namespace qa = quellix::atoms;
namespace qm = quellix::molecules;

namespace {

// Occupancy and displacement values are the same for every atom built here; callers vary just the
// label and position.
qa::Atom_Type Atom(const char* label, quellix::Vec3f x) {
  qa::Atom_Type a;
  a.Label = label;
  a.X = x;
  a.Occ = 1;
  a.Biso = 0.5f;
  a.U = {0.01f, 0.01f, 0.02f, 0.001f, 0, 0};
  return a;
}

// Room for two atoms is allocated before the two labels and two coordinates are assigned, so the
// lists agree with the allocated count. The kind changes Coordinates_Type alone; the coordinate
// numbers stay the same.
qm::Molecule_Type Molecule(const char* kind) {
  qm::Molecule_Type m;
  qm::Allocate_Molecule_Arrays(m, 2);
  m.Coordinates_Type = kind;
  m.Atom_Label = {"C1", "H1"};
  m.Atom_Coord = {{0.3f, 0.3f, 0.0f}, {0.1f, 0.2f, 0.3f}};
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quellix::structures::File_Lines_Type file;
  file.Line = quellix::fuzzing::Input_Lines(data, size);
  file.NLines = static_cast<int>(file.Line.size());
  // An empty input leaves before anything is allocated or bound; past this point the range 1 to
  // NLines holds at least one line.
  if (file.NLines == 0) return 0;
  // The group comes from a fixed symbol, so it is built once and shared as a constant by all
  // inputs.
  static const quellix::spacegroups::Spg_Type spg = [] {
    quellix::spacegroups::Spg_Type g;
    quellix::spacegroups::Set_SpaceGroup("P 42/m n m", g);
    return g;
  }();

  // The models are local and rebuilt for each input, so codes or values changed by one input
  // cannot reach the next. Counts such as Natoms, N_Free and N_Mol are set by hand and must match
  // the lists beside them.
  qa::Atom_List_Type atoms;
  atoms.Natoms = 3;
  atoms.Atom = {Atom("Ti", {0, 0, 0}), Atom("O1", {0.3f, 0.3f, 0}), Atom("O2", {0.1f, 0.2f, 0.3f})};
  qa::Mag_Atom_List_Type magnetic;
  magnetic.Natoms = 2;
  magnetic.Atom.resize(2);
  magnetic.Atom[0].Label = "Fe1", magnetic.Atom[0].N_Sk = 1;
  magnetic.Atom[1].Label = "Fe2", magnetic.Atom[1].N_Sk = 2;
  quellix::magnetic::Magnetic_Domain_Type domains;
  domains.Num_Domains = 2;
  domains.Chirality = true;
  domains.Label[0] = {"magd1", "chi1"};
  domains.Label[1] = {"magd2", "chi2"};
  qm::Molecular_Crystal_Type crystal;
  crystal.SpG = spg;
  crystal.N_Free = 1;
  crystal.Atm = {Atom("O1", {0.3f, 0.3f, 0})};
  crystal.N_Mol = 2;
  crystal.Mol = {Molecule("F"), Molecule("C")};
  qm::Molecule_Type molecule = Molecule("F");
  rc::NonAtomic_Parameter_List_Type nonatomic;
  for (const char* name : {"Scalef_01", "cell_a_01", "cell_b_01", "cell_c_01", "cell_alpha_01", "cell_beta_01",
                           "cell_gamma_01", "bkg1", "bkg2", "Size_01", "Gsize_01", "Ext11"}) {
    rc::NonAtomic_Parameter_Type p;
    p.Name = name;
    p.Value = 1;
    nonatomic.Par.push_back(p);
  }
  // The count is taken after the loop has filled the list; with the names above it is 12.
  nonatomic.NPar = static_cast<int>(nonatomic.Par.size());

  rc::Allocate_Refinable_Parameters(120);
  rc::Allocate_Restraint_Lists(file);
  // Reset receives the addresses of the local models, so they must stay alive and in place until
  // Release_Bound_Models at the end of the function.
  rc::Reset_Refinement_Codes(&atoms, &magnetic, &domains, &crystal, &molecule, &nonatomic);
  const int last = file.NLines;
  // Each reader gets the whole range of lines, so an instruction meant for one kind of model also
  // passes through the readers of the others.
  rc::Read_Refinement_Codes_Atoms(file, 1, last, atoms, spg);
  rc::Read_Refinement_Codes_NonAtomic(file, 1, last, nonatomic, "Tetragonal P", 1);
  rc::Read_Refinement_Codes_Magnetic(file, 1, last, magnetic, domains);
  rc::Read_Refinement_Codes_Molcrys(file, 1, last, crystal);
  rc::Read_Refinement_Codes_Molecule(file, 1, last, molecule, spg);

  // Unit 77 is opened on the first input that gets here and is not closed in this function, so
  // later inputs write their listings to the same open unit.
  static const bool opened = [] {
    quellix::system::Open_Unit(77, "/dev/null",
                               {quellix::system::File_Status::Unknown, quellix::system::File_Action::Write});
    return true;
  }();
  (void)opened;
  quellix::magnetic::Magnetic_Symmetry_K_Type symmetry;
  rc::Write_Refinement_Info_Atoms(atoms, spg, 77);
  rc::Write_Refinement_Info_NonAtomic(nonatomic, 77);
  rc::Write_Refinement_Info_Magnetic(magnetic, domains, symmetry, 77);
  rc::Write_Refinement_Info_Molcrys(crystal, 77);
  rc::Write_Refinement_Info_Molecule(molecule, 77);
  rc::Write_Number_Refinable(77);
  rc::Vector_To_Atoms(atoms, "V");
  rc::Vector_To_NonAtomic(nonatomic, "s");
  rc::Vector_To_Magnetic_Atoms(magnetic, "V", symmetry, domains);
  rc::Vector_To_Molcrys(crystal, "V");
  rc::Vector_To_Molecule(molecule, "V");
  // This runs while the models still exist; they are destroyed as the function returns.
  rc::Release_Bound_Models();
  return 0;
}
