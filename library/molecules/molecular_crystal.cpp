// Initialisation of a molecular crystal and reading of its free atoms.
#include "molecules/molecular_crystal.h"

#include <string>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "system/units.h"

namespace quellix::molecules {

void Init_Molecular_Crystal(Molecular_Crystal_Type& crystal, std::optional<int> n_free, std::optional<int> n_mol) {
  crystal = Molecular_Crystal_Type{};
  if (n_mol && *n_mol > 0) {
    crystal.N_Mol = *n_mol;
    crystal.Mol.resize(*n_mol);
    for (Molecule_Type& m : crystal.Mol) Allocate_Molecule_Arrays(m);
  }
  if (n_free && *n_free > 0) {
    crystal.N_Free = *n_free;
    crystal.Atm.resize(*n_free);
    for (atoms::Atom_Type& a : crystal.Atm) atoms::Init_Atom(a);
  }
}

namespace {

constexpr std::size_t Free_Line_Length = 80;

// The next record seen through 80 characters; false at the end of the file or a read error.
bool Next_Line(int unit, std::string& record, std::string& line) {
  if (system::Read_Record(unit, record) != 0) return false;
  line = strings::Fit_Text(record, Free_Line_Length);
  return true;
}

}  // namespace

void Read_Free_Atoms(int unit, std::vector<atoms::Atom_Type>& atoms, int& n) {
  Reset_Error_Molecules();
  n = 0;
  std::string record, line;
  // Room for one number more than a line may use, so that an excess is seen.
  std::vector<float> reals(6);
  std::vector<int> integers(6);
  int count = 0;

  do {
    if (!Next_Line(unit, record, line)) return Set_Molecule_Error("Atoms Information not found in file! ");
    strings::Adjust_Left(line);
  } while (strings::Make_Upper_Case(std::string_view(line).substr(0, 4)) != "ATOM");

  strings::Cut_First_Word(line);
  strings::GETNUM(line, reals, integers, count);
  if (count != 1) return Set_Molecule_Error("Number of Free atoms not found in file! ");
  n = integers[0];
  if (n <= 0) return;
  // Each atom takes a line: a count beyond the lines left is refused before the list grows to it.
  if (system::Unit_Records_Left(unit, n) < n) return Set_Molecule_Error("Free atoms Information was incomplete ");
  if (atoms.size() < static_cast<std::size_t>(n)) atoms.resize(n);

  std::string label, species;
  for (int i = 0; i < n; ++i) {
    if (!Next_Line(unit, record, line)) return Set_Molecule_Error("Free atoms Information was incomplete ");
    strings::Cut_First_Word(line, nullptr, &label);
    strings::Cut_First_Word(line, nullptr, &species);
    strings::Change_To_Upper_Case(line);
    // VARY anywhere ends the numbers and announces a codes line.
    const std::size_t vary = line.find("VARY");
    if (vary != std::string::npos) line = strings::Fit_Text(std::string_view(line).substr(0, vary), Free_Line_Length);
    strings::GETNUM(line, reals, integers, count);

    atoms::Atom_Type& atom = atoms[i];
    atom.Label = label.substr(0, 6);
    atom.Chem = std::string(strings::Trim_Right(std::string_view(species).substr(0, 2)));
    atom.X = count >= 3 ? Vec3f{reals[0], reals[1], reals[2]} : Vec3f{};
    atom.Biso = count >= 4 ? reals[3] : 0.0f;
    atom.Occ = count >= 5 ? reals[4] : 1.0f;
    if (vary == std::string::npos) continue;

    do {
      if (!Next_Line(unit, record, line))
        return Set_Molecule_Error("Error reading the refinement codes of free atoms ");
      strings::Adjust_Left(line);
    } while (line[0] == '!');
    strings::GETNUM(line, reals, integers, count);
    if (count != 3 && count != 5) return Set_Molecule_Error("Error reading the refinement codes of free atoms  ");
    atom.X_Multiplier = {reals[0], reals[1], reals[2]};
    if (count == 5) {
      atom.Biso_Multiplier = reals[3];
      atom.Occ_Multiplier = reals[4];
    }
  }
}

}  // namespace quellix::molecules
