// Sizing of the molecule record.
#include "molecules/molecule_types.h"

namespace quellix::molecules {

void Allocate_Molecule_Arrays(Molecule_Type& molecule, int count) {
  // Assigning a fresh record first drops all old values and arrays, so nothing of an earlier
  // molecule survives a resize.
  molecule = Molecule_Type{};
  molecule.Name.assign(Molecule_Name_Length, ' ');
  molecule.Angles_Type.assign(1, ' ');
  molecule.Coordinates_Type.assign(1, ' ');
  molecule.Thermal_Type.assign(3, ' ');
  // A zero or negative count ends here with blank texts, N_Atoms 0 and empty arrays.
  if (count <= 0) return;

  const std::size_t n = count;
  molecule.N_Atoms = count;
  // Every per-atom array gets the same length n. A new per-atom field must be sized here and also
  // added to For_Each_Atom_Array, or reordering would leave it behind.
  molecule.Atom_Label.assign(n, std::string(Atom_Label_Length, ' '));
  molecule.Atom_Species.assign(n, std::string(Atom_Species_Length, ' '));
  molecule.Atom_Aux_1.assign(n, 0);
  molecule.Atom_Aux_2.assign(n, {});
  molecule.Atom_Coord.assign(n, {});
  molecule.Atom_Coord_Mult.assign(n, {});
  molecule.Atom_Coord_Code.assign(n, {});
  molecule.Atom_Biso.assign(n, 0.0f);
  molecule.Atom_Biso_Mult.assign(n, 0.0f);
  molecule.Atom_Biso_Code.assign(n, 0);
  molecule.Atom_Occ.assign(n, 0.0f);
  molecule.Atom_Occ_Mult.assign(n, 0.0f);
  molecule.Atom_Occ_Code.assign(n, 0);
  molecule.Atom_Aux_3.assign(n, 0);
  molecule.Atom_Aux_4.assign(n, {});
  molecule.Atom_Aux_5.assign(n, {});
  molecule.Atom_Conn.assign(n, {});
}

}  // namespace quellix::molecules
