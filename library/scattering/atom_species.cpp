// The scattering species of an atom list with their neutron, anomalous and X-ray data.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "scattering/anomalous_table.h"
#include "scattering/element_table.h"
#include "scattering/scattering_species.h"
#include "scattering/structure_factors.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::scattering {

namespace {

void line(int lun, std::string_view text) { system::Write_Record(lun, text); }

// Prints the neutron lengths and then the X-ray coefficients, one line per species in list order.
// The anomalous terms are printed even without a wavelength, since added species can supply them.
void write_listing(int lun, const Scattering_Species_Type& sp, std::optional<float> lambda) {
  const int n = sp.Num_Species;
  line(lun, "");
  if (lambda) line(lun, "  WAVELENGTH: " + system::Write_Format("(f10.6)", *lambda) + " Angstroms");
  else line(lun, "  WAVELENGTH NOT PROVIDED! ");
  line(lun, "");
  line(lun, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
  line(lun, "  ===================================================");
  line(lun, "");
  line(lun, "  FERMI LENGTHS ");
  line(lun, "   Number of chemically different species: " + system::Write_Format("(i3)", n));
  line(lun, "");
  line(lun, "   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number");
  for (int k = 0; k < n; ++k)
    line(lun, "     " + strings::Fit_Text(sp.Symb[k], 11) +
                  system::Write_Format("(2f10.6,20x,i8)", sp.Br[k], sp.Bi[k], sp.Xcoef[k].Z));
  for (int i = 0; i < 3; ++i) line(lun, "");
  line(lun, "");
  line(lun, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  line(lun, "  ===================================================");
  line(lun, "");
  line(lun, "");
  line(lun, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  line(lun, "");
  line(lun, "   Number of chemically different species: " + system::Write_Format("(i3)", n));
  line(lun, "");
  line(lun,
       " Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3       b3       a4       b4        c"
       "      Dfp     Dfpp");
  for (int k = 0; k < n; ++k) {
    const Xray_Form_Factor_Type& x = sp.Xcoef[k];
    line(lun, "  " + strings::Fit_Text(sp.Symb[k], 6) + std::string(8, ' ') + strings::Fit_Text(x.Label, 4) +
                  std::string(8, ' ') +
                  system::Write_Format("(11f9.5)", x.a[0], x.b[0], x.a[1], x.b[1], x.a[2], x.b[2], x.a[3], x.b[3], x.c,
                                       sp.Dfp[k], sp.Dfpp[k]));
  }
  for (int i = 0; i < 3; ++i) line(lun, "");
}

}  // namespace

namespace {

// The lengths, anomalous terms and form factors the caller gives for a species replace those
// of the tables wherever they are not zero.
void Merge_Added_Species(const Scattering_Species_Type& add, int n, Scattering_Species_Type& species) {
  // The smaller of the declared count and the symbols held limits the reads, and a negative count
  // merges nothing.
  const int m = std::min<int>(add.Num_Species, static_cast<int>(add.Symb.size()));
  for (int e = 0; e < m; ++e)
    for (int k = 0; k < n; ++k) {
      // Symbols must agree in full, case and blank padding included; both lists hold four
      // characters and two blanks. If two added entries carry the same symbol, both are applied
      // and the later non-zero value stays.
      if (species.Symb[k] != add.Symb[e]) continue;
      auto take = [](float value, float& target) {
        // Zero means "not given", so an added entry can replace a table value but cannot set it
        // back to zero. The absolute value lets negative lengths and corrections through.
        if (std::abs(value) > 0.00001f) target = value;
      };
      take(add.Br[e], species.Br[k]);
      take(add.Bi[e], species.Bi[k]);
      take(add.Dfp[e], species.Dfp[k]);
      take(add.Dfpp[e], species.Dfpp[k]);
      const Xray_Form_Factor_Type& x = add.Xcoef[e];
      // The sum of the four amplitudes decides for the whole set: a, b and c change together,
      // while the label and atomic number of the species stay.
      if (std::abs(x.a[0] + x.a[1] + x.a[2] + x.a[3]) > 0.00001f) {
        species.Xcoef[k].a = x.a;
        species.Xcoef[k].b = x.b;
        species.Xcoef[k].c = x.c;
      }
    }
}

}  // namespace

// A first pass over the atoms collects the distinct species, the tables then supply their data,
// and a second pass ties each atom to its species. The message is written only on failure, so a
// caller must look at ok first. The atoms are changed too: Chem, Z and the first auxiliary index
// are rewritten.
void Set_Scattering_Species(atoms::Atom_List_Type& atm, Scattering_Species_Type& species, bool& ok, std::string& mess,
                            std::optional<float> lambda, std::optional<int> lun,
                            const Scattering_Species_Type* add_species) {
  Allocate_Scattering_Species(0, species);
  ok = true;
  auto failed = [&](const std::string& text) {
    ok = false;
    mess = text;
  };
  // Clamping keeps both atom loops inside the vector when the stored count is negative or larger
  // than it.
  const int natoms = std::clamp(atm.Natoms, 0, static_cast<int>(atm.Atom.size()));

  // Tables loaded here are freed here; those a caller holds stay.
  const bool own_elements = Element_Table.empty(), own_anomalous = Anomalous_Table.empty(),
             own_xray = Xray_Form_Table.empty();
  // Species keys (upper-case chemical symbols, 4 characters) in the order atoms first use them.
  Load_Element_Table();
  // These three lists run in parallel: position k in each belongs to species k of the result.
  std::vector<std::string> keys, first_sfac;
  std::vector<float> lengths;
  for (int i = 0; i < natoms; ++i) {
    atoms::Atom_Type& a = atm.Atom[i];
    // The key is taken before Chem is overwritten, so the length lookup and the error text use
    // what the caller supplied.
    const std::string key = strings::Make_Upper_Case(strings::Fit_Text(a.Chem, 4));
    std::string symbol;
    Lookup_Element_Symbol(key, symbol, &a.Z);
    a.Chem = symbol;
    float b = 0.0f;
    Lookup_Scattering_Length(key, b);
    // A failed lookup leaves 0 in b, so the size of b reveals the miss without the return value. A
    // row whose tabulated length is 0 is refused in the same way.
    if (std::abs(b) < 0.0001f) {
      failed("The Fermi Length of Species " + key + " was not found");
      return;
    }
    // Chem now holds the bare symbol, so ions of one element share a species: "Fe2+" and "Fe3+"
    // both become "Fe" and then the key "FE  ". The first such atom supplies the form-factor
    // symbol kept below.
    const std::string normalised = strings::Make_Upper_Case(strings::Fit_Text(a.Chem, 4));
    if (std::find(keys.begin(), keys.end(), normalised) == keys.end()) {
      keys.push_back(normalised);
      lengths.push_back(b);
      first_sfac.push_back(strings::Fit_Text(a.Sfac_Symbol, 4));
    }
  }
  if (own_elements) Free_Element_Table();
  const int n = static_cast<int>(keys.size());
  Allocate_Scattering_Species(n, species);
  // Only the real part comes from the table; Bi stays at the 0 set by the allocation unless an
  // added species gives it.
  for (int k = 0; k < n; ++k) species.Br[k] = lengths[k];

  if (lambda) {
    // Only the first five anodes compete, so a cobalt wavelength takes the nearest of those lines.
    // With column -1 the loop below does not run and the corrections stay 0.
    const int column = Anomalous_Column(*lambda, Kalpha_Anodes);
    Load_Anomalous_Table();
    for (int k = 0; k < n && column >= 0; ++k) {
      // The anomalous table uses two lower-case characters, so the key "FE  " is searched as "fe".
      // An element without a record keeps zero corrections and is not an error.
      const int record = Find_Anomalous_Record(strings::Make_Lower_Case(keys[k].substr(0, 2)));
      if (record < 0) continue;
      species.Dfp[k] = Anomalous_Table[record].Dfp[column];
      species.Dfpp[k] = Anomalous_Table[record].Dfpp[column];
    }
    if (own_anomalous) Free_Anomalous_Table();
  }

  Load_Xray_Form_Table();
  for (int k = 0; k < n; ++k) {
    std::string key = strings::Make_Lower_Case(first_sfac[k]);
    // This is the length without trailing blanks; for an all-blank key npos + 1 wraps round to 0.
    // Thus "fe3 " has length 3 and no sign and falls back to "fe  ", while "fe3+" is kept.
    const std::size_t used = key.find_last_not_of(' ') + 1;
    // A bare element with a number (Fe3) is looked up by its chemical symbol; ions keep theirs.
    if (key.find_first_of("+-") == std::string::npos && used > 2) key = strings::Make_Lower_Case(keys[k]);
    const int row = Find_Xray_Form_Factor(key);
    if (row < 0) {
      failed("Error: X-ray scattering form factor coefficients not found for " + strings::Fit_Text(key, 4));
      return;
    }
    // The whole record is copied, label included; the atom loop below then replaces its Z with the
    // atom's own.
    species.Xcoef[k] = Xray_Form_Table[row];
  }
  if (own_xray) Free_Xray_Form_Table();

  for (int i = 0; i < natoms; ++i) {
    atoms::Atom_Type& a = atm.Atom[i];
    // This repeats the normalisation of the first pass, which has already replaced Chem, so the
    // atom finds the key it was entered under.
    const auto it = std::find(keys.begin(), keys.end(), strings::Make_Upper_Case(strings::Fit_Text(a.Chem, 4)));
    if (it == keys.end()) continue;
    const int k = static_cast<int>(it - keys.begin());
    // Species numbers stored in atoms start at 1, so a reader must subtract 1 to index the species
    // arrays.
    a.Aux_Index[0] = k + 1;
    species.Xcoef[k].Z = a.Z;
    species.Symb[k] = strings::Fit_Text(a.Sfac_Symbol, 4) + "  ";
  }

  // The merge must follow the atom loop, because it matches on Symb, which is blank until that
  // loop fills it. The listing comes last so that it shows the merged values.
  if (add_species) Merge_Added_Species(*add_species, n, species);
  if (lun) write_listing(*lun, species, lambda);
}

}  // namespace quellix::scattering
