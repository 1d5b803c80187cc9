// Molecules handed over as atom lists.
#include "molecules/molecule_atom_lists.h"

#include <algorithm>
#include <string>

#include "molecules/molecule_conversions.h"
#include "scattering/element_table.h"
#include "strings/fixed_text.h"

namespace quellix::molecules {
namespace {

// Upper case only: a request of "f" is not known, so the coordinates are taken as they are.
bool Known_Kind(char c) { return c == 'C' || c == 'F' || c == 'S' || c == 'Z'; }

// Indexes the atom arrays unchecked, so the caller must have verified their lengths against i
// first.
void Fill_Atom(const Molecule_Type& m, std::size_t i, atoms::Atom_Type& a) {
  a.Label = std::string(strings::Trim_Right(m.Atom_Label[i]));
  a.Sfac_Symbol = std::string(strings::Trim_Right(m.Atom_Species[i]));
  // The element symbol is looked up from the species: "O2-" stays whole in Sfac_Symbol while Chem
  // becomes "O".
  std::string symbol;
  scattering::Lookup_Element_Symbol(m.Atom_Species[i], symbol);
  a.Chem = std::string(strings::Trim_Right(symbol));
  a.Z = m.Atom_Aux_1[i];
  a.Mult = 1;
  a.X = m.Atom_Coord[i];
  a.X_Multiplier = m.Atom_Coord_Mult[i];
  a.X_Code = m.Atom_Coord_Code[i];
  a.Occ = m.Atom_Occ[i];
  a.Occ_Multiplier = m.Atom_Occ_Mult[i];
  a.Occ_Code = m.Atom_Occ_Code[i];
  a.Biso = m.Atom_Biso[i];
  a.Biso_Multiplier = m.Atom_Biso_Mult[i];
  a.Biso_Code = m.Atom_Biso_Code[i];
}

}  // namespace

void Molecule_To_Atom_List(const Molecule_Type& molecule, atoms::Atom_List_Type& list,
                           std::optional<std::string_view> kind, const metrics::Cell_Type* cell) {
  list = atoms::Atom_List_Type{};
  Reset_Error_Molecules();
  if (molecule.N_Atoms <= 0) return;
  const std::string_view requested = kind.value_or("F");
  const char to = requested.empty() ? ' ' : requested[0];
  // A type that is not exactly one character becomes a blank, which is no known kind and so rules
  // out conversion.
  const char from = molecule.Coordinates_Type.size() == 1 ? molecule.Coordinates_Type[0] : ' ';

  // The molecule is copied only when a conversion is needed; w sits at function scope because
  // source may point to it until the atoms are filled.
  const Molecule_Type* source = &molecule;
  Molecule_Type w;
  if (to != from && Known_Kind(to) && Known_Kind(from)) {
    w = molecule;
    Change_Molecule_Coordinates(w, requested, cell);
    if (Molecule_Error) return;
    source = &w;
  }
  const std::size_t n = source->N_Atoms;
  // N_Atoms is a plain field that can disagree with the array lengths, so this runs before
  // Fill_Atom indexes them.
  bool sized = true;
  For_Each_Atom_Array(*source, [&](const auto& array) { sized = sized && array.size() == n; });
  if (!sized) return Set_Molecule_Error("Error in Molecule_To_Atom_List: the atom arrays do not hold N_Atoms atoms");

  atoms::Allocate_Atom_List(source->N_Atoms, list);
  for (std::size_t i = 0; i < n; ++i) Fill_Atom(*source, i, list.Atom[i]);
}

void Convert_Molcrys_To_Atom_List(const Molecular_Crystal_Type& crystal, atoms::Atom_List_Type& list) {
  list = atoms::Atom_List_Type{};
  Reset_Error_Molecules();
  // Negative counts become 0, since the casts to size_t below would turn them into huge values.
  const int n_free = std::max(crystal.N_Free, 0);
  const int n_mol = std::max(crystal.N_Mol, 0);
  if (crystal.Atm.size() < static_cast<std::size_t>(n_free) || crystal.Mol.size() < static_cast<std::size_t>(n_mol))
    return Set_Molecule_Error(
        "Error in Convert_Molcrys_To_Atom_List: the crystal holds fewer atoms or molecules than it counts");
  // Counting and copying share this test, so total matches the atoms written. With 2 free atoms, a
  // placed molecule of 3 and an unplaced one of 4, total is 5.
  auto appended = [](const Molecule_Type& m) { return m.N_Atoms > 0 && m.In_Crystal; };
  int total = n_free;
  for (int j = 0; j < n_mol; ++j)
    if (appended(crystal.Mol[j])) total += crystal.Mol[j].N_Atoms;
  if (total <= 0) return;

  atoms::Allocate_Atom_List(total, list);
  std::copy_n(crystal.Atm.begin(), n_free, list.Atom.begin());
  // Next slot to fill: 2 free atoms and then molecules of 3 and 4 atoms move it through 2, 5 and
  // 9.
  std::size_t k = n_free;
  atoms::Atom_List_Type work;
  for (int j = 0; j < n_mol; ++j) {
    if (!appended(crystal.Mol[j])) continue;
    Molecule_To_Atom_List(crystal.Mol[j], work, "F", &crystal.Cell);
    // Tested after each molecule, because the next call clears the error state and would hide the
    // failure.
    if (Molecule_Error) return;
    std::copy(work.Atom.begin(), work.Atom.end(), list.Atom.begin() + static_cast<std::ptrdiff_t>(k));
    k += work.Atom.size();
  }
}

}  // namespace quellix::molecules
