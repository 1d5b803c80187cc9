// The atom listing: columns of both tables, the anisotropic conversions and principal axes.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"

#include <filesystem>
#include <string>
#include <vector>

#include "atoms/atom_listing.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::atoms;
namespace qs = quellix::system;

namespace {

// Sends the listing through a real file on unit 81 and hands it back as one string per record. The
// unit has to be closed after writing, because it is opened a second time for reading under the
// same number. A null cell means the listing is made without cell parameters.
std::vector<std::string> Listing(const Atom_List_Type& list, int form, const metrics::Cell_Type* cell) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_atom_listing");
  qs::Open_Unit(81, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Atom_List(list, form, 81, cell);
  qs::Close_Unit(81);
  qs::Open_Unit(81, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  std::string line;
  while (qs::Read_Record(81, line) == 0) lines.push_back(line);
  qs::Close_Unit(81, true);
  return lines;
}

// One isotropic, active atom with a moment and one anisotropic, inactive atom, so a single list
// reaches both tables. The second atom has equal diagonal U values and zero off-diagonal ones,
// which makes its principal values known in advance.
Atom_List_Type Two_Atoms() {
  Atom_List_Type list;
  Allocate_Atom_List(2, list);
  list.Atom[0].Label = "Fe1";
  list.Atom[0].Chem = "Fe";
  list.Atom[0].X = {0.125f, 0.25f, 0.5f};
  list.Atom[0].Biso = 0.45f;
  list.Atom[0].Occ = 1.0f;
  list.Atom[0].Mult = 4;
  list.Atom[0].Moment = 4.2f;
  list.Atom[1].Label = "O1";
  list.Atom[1].Chem.assign(1, 'O');
  list.Atom[1].Active = false;
  list.Atom[1].Thermal_Type = "aniso";
  list.Atom[1].U_Type = "u_ij";
  list.Atom[1].U = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  list.Atom[1].Mult = 8;
  return list;
}

}  // namespace

TEST(AtomListing, EmptyList) {
  const auto lines = Listing(Atom_List_Type{}, 0, nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"", "  => No atoms provided!", ""}));
}

TEST(AtomListing, PlainAndExtendedTables) {
  const Atom_List_Type list = Two_Atoms();
  auto lines = Listing(list, 0, nullptr);
  // Stops here if records are missing, since the checks below index the lines directly.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[1], "        Atoms information:");
  EXPECT_EQ(lines[4], "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
  EXPECT_EQ(lines[5], "    " + std::string(75, '='));
  EXPECT_EQ(lines[6], "    Fe1        Fe       0.1250    0.2500    0.5000    0.4500    1.0000        4  None");
  EXPECT_EQ(lines[6].substr(15, 2), "Fe") << "Chem from column 16";

  lines = Listing(list, 1, nullptr);
  EXPECT_EQ(lines[5], "    " + std::string(102, '='));
  const std::string fe = lines[6], o = lines[7];
  // Offsets count from 0, so substr(20, 10) covers columns 21 to 30. The fields are right-aligned,
  // and any change of a width shifts the later checks.
  EXPECT_EQ(fe.substr(20, 10), "    0.1250");
  EXPECT_EQ(fe.substr(70, 10), "    4.2000") << "the moment";
  EXPECT_EQ(fe[95], ' ');
  EXPECT_EQ(o[95], '-') << "an inactive atom is marked in column 96";
  EXPECT_EQ(o.substr(96, 9), "        8");

  lines = Listing(list, 2, nullptr);
  bool table = false;
  for (const auto& l : lines) table = table || l.find("x/a") != std::string::npos;
  EXPECT_FALSE(table) << "form 2 lists no isotropic table";
}

TEST(AtomListing, AnisotropicConversionsAndPrincipalAxes) {
  const Atom_List_Type list = Two_Atoms();
  auto lines = Listing(list, 0, nullptr);
  // The listing ends with the anisotropic heading, a further record, the row of the atom and its B
  // row, so tail[2] is the same record as lines[lines.size() - 2].
  std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail[0], "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  EXPECT_EQ(tail[3].substr(0, 20), "               B_ij ") << "without a cell only the B row follows";
  EXPECT_NE(lines[lines.size() - 2].find("O1         u_ij    0.010000"), std::string::npos) << lines[lines.size() - 2];

  metrics::Cell_Type cubic;
  // With right angles and equal edges the principal values of U are its diagonal terms, 0.01 each,
  // whatever axes are chosen.
  metrics::Set_Cell_From_Parameters({5, 5, 5}, {90, 90, 90}, cubic);
  lines = Listing(list, 0, &cubic);
  int eigen_rows = 0;
  std::string uequiv, bequiv;
  for (const auto& l : lines) {
    if (l.find("---(") != std::string::npos) {
      ++eigen_rows;
      EXPECT_EQ(l.substr(15, 10), "   0.01000") << l;
      EXPECT_EQ(l.substr(l.size() - 14), "       0.10000") << "r.m.s. displacement sqrt(u)";
    }
    if (l.find("Uequiv") != std::string::npos) uequiv = l;
    if (l.find("Bequiv") != std::string::npos) bequiv = l;
  }
  EXPECT_EQ(eigen_rows, 3);
  EXPECT_EQ(uequiv, "               Isotropic temperature factor Uequiv(A**2):   0.0100");
  // B is 8 pi squared times U: 78.957 x 0.01 = 0.7896.
  EXPECT_EQ(bequiv, "               Isotropic temperature factor Bequiv(A**2):   0.7896");

  Atom_List_Type bad = list;
  // A diagonal tensor with one negative term has a negative principal value, -0.02, for which no
  // real r.m.s. displacement exists.
  bad.Atom[1].U = {0.01f, 0.01f, -0.02f, 0, 0, 0};
  lines = Listing(bad, 0, &cubic);
  int negative = 0;
  // The comparison adds 1 for each line holding the message.
  for (const auto& l : lines) negative += l.find("   -> Matrix U non-positive definite!") != std::string::npos;
  EXPECT_EQ(negative, 1);
}
