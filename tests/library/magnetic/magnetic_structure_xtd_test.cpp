// The magnetic-structure block of keyword structure files: a whole block against a hand-built
// record through the magnetic listing, the block's location, line groups, domains, spherical
// components, the applied field with the file's space group, and the errors, also beyond the
// record's fixed sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "magnetic/magnetic_structure_xtd.h"
#include "metrics/cell.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "system/units.h"

namespace qm = quellix::magnetic;
namespace qs = quellix::system;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

// NLines has to agree with the vector's size. Positions reported by the reader count from 1, so
// line n of the file is text[n - 1].
quellix::structures::File_Lines_Type lines_of(const std::vector<std::string>& text) {
  quellix::structures::File_Lines_Type lines;
  lines.Line = text;
  lines.NLines = static_cast<int>(text.size());
  return lines;
}

// Gathers the outputs of one reading. The zeros in first and last leave the search for the block
// unrestricted; the reader then overwrites them with the lines it found.
struct Result {
  qm::Magnetic_Symmetry_K_Type sym;
  quellix::atoms::Mag_Atom_List_Type atoms;
  qm::Magnetic_Domain_Type domains;
  qm::Shubnikov_Group_Type group;
  int first = 0, last = 0;
};

// The optional outputs are passed as null pointers unless asked for. Asking for the group changes
// the outcome as well: a block without a shubnikov line is then an error. The result comes back
// even after a failure, so callers must look at Err_Magnetic.
Result read(const std::vector<std::string>& text, bool with_domains = false,
            const quellix::metrics::Cell_Type* cell = nullptr, bool with_group = false) {
  Result r;
  const auto lines = lines_of(text);
  qm::Read_Magnetic_Structure_XTD(lines, r.first, r.last, r.sym, r.atoms, with_group ? &r.group : nullptr,
                                  with_domains ? &r.domains : nullptr, cell);
  return r;
}

// Printing both records lets the first test compare them as text, to the printed digits, instead
// of field by field. As the unit is reused for reading, it has to be closed in between.
std::vector<std::string> listing(const qm::Magnetic_Symmetry_K_Type& s, const quellix::atoms::Mag_Atom_List_Type& a) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_mag_xtd");
  qs::Open_Unit(88, path, {qs::File_Status::Replace, qs::File_Action::Write});
  qm::Write_Magnetic_Structure(88, s, a);
  qs::Close_Unit(88);
  std::vector<std::string> lines;
  qs::Open_Unit(88, path, {qs::File_Status::Old, qs::File_Action::Read});
  for (std::string line; qs::Read_Record(88, line) == 0;) lines.push_back(line);
  qs::Close_Unit(88, true);
  return lines;
}

const std::vector<std::string> Block = {"TITLE  a magnetic test structure",        // 1
                                        "CELL 5.0 6.0 7.0 90 90 90",               // 2
                                        "SPGR C 1 2/m 1",                          // 3
                                        "! comment line",                          // 4
                                        "MAG_STRUCTURE",                           // 5
                                        "  Magmod  Two-k spiral",                  // 6
                                        "lattice -C",                              // 7
                                        "kvect 0.5 0.0 0.0",                       // 8
                                        "# a comment inside the group",            // 9
                                        "kvect 0.0 0.0 0.25",                      // 10
                                        "symm x,y,z",                              // 11
                                        "msym u,v,w,0.0",                          // 12
                                        "symm -x,y,-z",                            // 13
                                        "msym -u,v,-w,0.5",                        // 14
                                        "",                                        // 15
                                        "matom Fe1 MFE3 0.1 0.2 0.3 0.45 0.5",     // 16
                                        "skp 1 1 1.5 0.0 0.0 0.0 0.0 0.75 0.125",  // 17
                                        "skp 2 2 0.0 2.0 0.0 0.0 0.0 0.0 0.0",     // 18
                                        "chi 1 1 1 0 0 0",                         // 19
                                        "matom Mn2 MMN2 0.5 0.5 0.0 0.3 1.0",      // 20
                                        "skp 1 1 0.0 0.0 3.0 0.0 0.0 0.0 0.0",     // 21
                                        "chi 1 1 1.1 0 0 0",                       // 22
                                        "end_mag",                                 // 23
                                        "ATOM Fe1 Fe 0.1 0.2 0.3"};                // 24

}  // namespace

// The whole block against the same structure built by hand: the listings agree line by line.
TEST(MagneticStructureXTD, BlockMatchesHandBuiltRecord) {
  const Result r = read(Block);
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_EQ(r.first, 5);
  EXPECT_EQ(r.last, 23);

  qm::Magnetic_Symmetry_K_Type s;
  qm::Clear_Magnetic_Symmetry_K(s);
  s.Model_Name = "Two-k spiral";
  s.Lattice = 'C';
  // The value 2 comes from the minus sign of "lattice -C". It makes the reader append the inverted
  // operators that are written out by hand below.
  s.Centred = 2;
  s.Num_Lat = 2;
  s.Ltr[1] = {0.5f, 0.5f, 0.0f};
  s.Num_Kv = 2;
  s.Kv[0] = {0.5f, 0, 0};
  s.Kv[1] = {0, 0, 0.25f};
  s.Num_Ops = 2;
  s.Num_MSym = 1;
  // Two operators, times two lattice translations, times two for the centre.
  s.Multip = 8;
  // The first two texts are those of the file; the last two are their negatives in the same order,
  // so operator k + 2 is the inverse image of operator k.
  s.Symop_Symb = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"};
  s.Symop.resize(4);
  for (int k = 0; k < 4; ++k)
    quellix::spacegroups::Parse_Operator_Text(s.Symop_Symb[k], 0, s.Symop[k].Rotation, &s.Symop[k].Translation);
  const Mat3i id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, two{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  const Mat3i minus_id{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, minus_two{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  // The appended operators have matrices but no text of their own.
  s.MSymop_Symb = {{"u,v,w,0.0"}, {"-u,v,-w,0.5"}, {""}, {""}};
  // For the appended operators both the moment matrix and the phase change sign: diag(-1,1,-1)
  // with 0.5 becomes diag(1,-1,1) with -0.5.
  s.MSymop = {{{id, 0.0f}}, {{two, 0.5f}}, {{minus_id, -0.0f}}, {{minus_two, -0.5f}}};

  quellix::atoms::Mag_Atom_List_Type a;
  quellix::atoms::Allocate_Mag_Atom_List(2, a);
  a.Atom[0].Label = "Fe1";
  a.Atom[0].Sfac_Symbol = "MFE3";
  a.Atom[0].X = {0.1f, 0.2f, 0.3f};
  a.Atom[0].Biso = 0.45f;
  a.Atom[0].Occ = 0.5f;
  a.Atom[0].N_Sk = 2;
  // On a skp line the first number is the set, the second goes into Imat, then come three real
  // parts, three imaginary parts and the phase. "skp 2 2 0.0 2.0 0.0 ..." therefore fills Imat[1]
  // and Rk[1].
  a.Atom[0].Imat = {1, 2};
  a.Atom[0].Rk[0] = {1.5f, 0, 0};
  a.Atom[0].Ik[0] = {0, 0, 0.75f};
  a.Atom[0].Mphask[0] = 0.125f;
  a.Atom[0].Rk[1] = {0, 2.0f, 0};
  a.Atom[0].Chi = {1, 1, 1, 0, 0, 0};
  // Three equal diagonal values with zeros elsewhere are taken as isotropic. The 1.1 of the second
  // atom is enough to make it "aniso".
  a.Atom[0].Chi_Type = "isotr";
  a.Atom[1].Label = "Mn2";
  a.Atom[1].Sfac_Symbol = "MMN2";
  a.Atom[1].X = {0.5f, 0.5f, 0.0f};
  a.Atom[1].Biso = 0.3f;
  a.Atom[1].Occ = 1.0f;
  a.Atom[1].N_Sk = 1;
  a.Atom[1].Imat[0] = 1;
  a.Atom[1].Rk[0] = {0, 0, 3.0f};
  a.Atom[1].Chi = {1, 1, 1.1f, 0, 0, 0};
  a.Atom[1].Chi_Type = "aniso";

  const std::vector<std::string> got = listing(r.sym, r.atoms), want = listing(s, a);
  // Guards the comparison that follows: two empty or broken-off listings would also be equal.
  ASSERT_GT(want.size(), 20u);
  EXPECT_EQ(got, want);
  // What the listing does not show.
  EXPECT_EQ(r.sym.Symop_Symb[2], "-x,-y,-z");
  EXPECT_EQ(r.sym.MSymop[2][0].Rot, minus_id);
  EXPECT_FLOAT_EQ(r.sym.MSymop[3][0].Phase, -0.5f);
  EXPECT_EQ(r.atoms.Atom[0].Chi_Type, "isotr");
  EXPECT_EQ(r.atoms.Atom[1].Chi_Type, "aniso");
  EXPECT_GE(r.atoms.Atom[0].Aux_Index[1], 0);  // the <j0> record of MFE3
}

// Where the block is, and what is not a block.
TEST(MagneticStructureXTD, LocatingTheBlock) {
  // The input values limit the search and the other two are expected back in the same variables. A
  // last_in of 0 means up to the end of the file.
  struct Case {
    std::vector<std::string> text;
    int first_in, last_in;
    bool error;
    int first, last;
  };
  const std::vector<Case> cases = {
      {{"x", "mag_structure", "end_mag"}, 0, 0, false, 2, 3},
      {{"mag_structure", "kvect 0 0 0", "mag_structure", "end_mag"}, 0, 0, false, 3, 4},
      {{"a", "mag_structure", "kvect 0 0 0"}, 0, 0, true, 2, 0},
      {{"a", "end_mag"}, 0, 0, true, 0, 0},
      {{"mag_structure", "end_mag"}, 2, 1, true, 0, 0},
      {{"!mag_structure", "x", "mag_structure", "end_mag"}, 0, 0, false, 3, 4},
      {{"mag_structure", "end_mag", "mag_structure", "x", "end_mag"}, 3, 0, false, 3, 5},
  };
  for (const Case& c : cases) {
    // The reader is called directly, because the helper read has no way to pass in a search
    // window.
    Result r;
    r.first = c.first_in;
    r.last = c.last_in;
    const auto lines = lines_of(c.text);
    qm::Read_Magnetic_Structure_XTD(lines, r.first, r.last, r.sym, r.atoms);
    EXPECT_EQ(qm::Err_Magnetic, c.error) << c.text[0];
    if (c.error) {
      EXPECT_EQ(qm::Err_Magnetic_Mess, " No magnetic phase found in file!");
    }
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.last, c.last);
  }
}

// Only the first group of kvect lines counts; msym lines only right after a symm line; a
// field below 1e-4 is no field; the domains with and without chirality.
TEST(MagneticStructureXTD, GroupsFieldAndDomains) {
  // The magcent line ends the group of kvect lines, so the third vector is dropped. The msym
  // before any symm is skipped in the same way, which leaves one magnetic operator.
  const Result r = read(
      {"mag_structure", "kvect 0.5 0 0", "kvect 0 0.5 0", "magcent", "kvect 0 0 0.5", "msym u,v,w,0.0", "symm x,y,z",
       "msym u,v,w,0.0", "mag_field 0.00005 0 0 1", "magdom x,y,z,+1 : 0.6 0.4", "magdom -x,-y,-z,-1 : 0.5", "end_mag"},
      true);
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_EQ(r.sym.Num_Kv, 2);
  EXPECT_EQ(r.sym.Kv[1], (Vec3f{0, 0.5f, 0}));
  EXPECT_EQ(r.sym.MCentred, 2);
  EXPECT_EQ(r.sym.Num_Ops, 1);
  EXPECT_EQ(r.sym.Num_MSym, 1);
  // The strength 0.00005 lies under the limit of 1e-4.
  EXPECT_FALSE(r.atoms.Field_Induced);
  EXPECT_EQ(r.domains.Num_Domains, 2);
  EXPECT_FALSE(r.domains.Chirality);  // the latest line has none
  EXPECT_FLOAT_EQ(r.domains.Population[0][0], 0.6f);
  // The domain with +1 has two populations, one for each chirality; the line with -1 carries a
  // single value.
  EXPECT_FLOAT_EQ(r.domains.Population[0][1], 0.4f);
  EXPECT_FLOAT_EQ(r.domains.Population[1][0], 0.5f);
  EXPECT_EQ(r.domains.Label[0][0], "magdom01");
  EXPECT_EQ(r.domains.Label[0][1], "magdom02");
  // Labels are numbered through all populations, not by domain: the first domain uses up 01 and
  // 02, so the second one begins at 03.
  EXPECT_EQ(r.domains.Label[1][0], "magdom03");
  EXPECT_EQ(r.domains.Domain_Matrix[1], (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));

  // Basis functions: a complex representation takes its imaginary parts from the basi line.
  const Result b =
      read({"mag_structure", "irreps 2 1 -2", "icomp 0", "icomp 0 1", "symm x,y,z", "basr 1 0 0", "basr 0 1 0 0 0 1",
            "basi 0 0 1 1 0 0", "matom Co1 MCO2 0 0 0 0.2 1", "bfcoef 1 2 0.5 -0.5 0.25", "end_mag"});
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_EQ(b.sym.Num_Irreps, 2);
  EXPECT_EQ(b.sym.Num_Basis[1], -2);
  EXPECT_EQ(b.sym.Basis_Kind[1][1], 1);
  EXPECT_EQ(b.sym.Basis[0][0][0][0], std::complex<float>(1, 0));
  // Second representation, first operator, second function, third component: the basr line gives 0
  // 1 0 and then 0 0 1, so the real part is 1, and the basi triplet 1 0 0 adds nothing there.
  EXPECT_EQ(b.sym.Basis[1][0][1][2], std::complex<float>(1, 0));
  EXPECT_EQ(b.sym.Basis[1][0][0][2], std::complex<float>(0, 1));
  EXPECT_EQ(b.atoms.Atom[0].Imat[0], 2);
  // The indices here are basis function first and set second. The line "bfcoef 1 2 0.5 -0.5 0.25"
  // gives the set, the representation, one coefficient per function and last the phase.
  EXPECT_FLOAT_EQ(b.atoms.Atom[0].Coef_BasF[1][0], -0.5f);
  EXPECT_FLOAT_EQ(b.atoms.Atom[0].Mphask[0], 0.25f);
}

// Spherical components go through the cell into crystallographic ones; without a cell the
// reading stops.
TEST(MagneticStructureXTD, SphericalComponents) {
  quellix::metrics::Cell_Type cell;
  // An angle of 100 degrees and three different lengths keep the axes from being interchangeable,
  // so a conversion that ignored the metric would not pass.
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, cell);
  const std::vector<std::string> text = {
      "mag_structure", "spherical", "matom Fe1 MFE3 0 0 0 0 1", "skp 1 1 2.0 0 90 0 0 0 0", "skp 2 1 1.0 90 90 0 0 0 0",
      "end_mag"};
  const Result r = read(text, false, &cell);
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_EQ(r.sym.Moment_Frame, "Spherical_Frame");
  const auto& a = r.atoms.Atom[0];
  // The components as read, in the order modulus, phi, theta, are kept beside the converted ones.
  EXPECT_EQ(a.Spher_Rk[0], (Vec3f{2.0f, 0.0f, 90.0f}));
  for (int set = 0; set < 2; ++set) {
    // Modulus 2 with phi 0 and theta 90 points along Cartesian x, (2,0,0); modulus 1 with phi 90
    // and theta 90 gives (0,1,0).
    const Vec3f cart = set == 0 ? Vec3f{2, 0, 0} : Vec3f{0, 1, 0};
    for (int i = 0; i < 3; ++i) {
      float x = 0;
      for (int j = 0; j < 3; ++j) x += cell.Orth_Cr_cel[i][j] * cart[j];
      // The matrix gives fractional components along the cell axes. Multiplying by the axis length
      // turns them into the size of the moment along each axis.
      EXPECT_NEAR(a.Rk[set][i], x * cell.Lengths[i], 1e-5f) << set << i;
    }
  }
  // Run for its effect on the global error state; the returned record is not used.
  read(text);
  EXPECT_TRUE(qm::Err_Magnetic);
  EXPECT_EQ(qm::Err_Magnetic_Mess,
            " Cell argument is needed when Spherical components are used for Fourier Coefficients!");
}

// An applied field takes the operators of the file's space group: a centre at the origin is
// added by negation, a centre away from the origin comes with the group's own inverted operators.
TEST(MagneticStructureXTD, FieldTakesTheFileGroup) {
  struct Case {
    const char* group;
    int ops, centred, multip;
  };
  // The multiplicity is operators times 2 if Centred is 2 times lattice points. P 1 21/c 1 has 2 *
  // 2 = 4. P 4/n:1 keeps its inverted operators in the list, so 8 stays 8. I 4 2 2 has no centre
  // but a centred lattice, 8 * 2 = 16.
  for (const Case& c : {Case{"P 1 21/c 1", 2, 2, 4}, Case{"P 4/n:1", 8, 1, 8}, Case{"I 4 2 2", 8, 1, 16}}) {
    // The SPGR line stands outside the block and the block has no symm line, so the operators can
    // come from nowhere but the file's space group.
    const Result r = read({"TITLE x", std::string("SPGR ") + c.group, "mag_structure", "mag_field 2.5 0 0 1",
                           "matom Fe1 MFE3 0 0 0 0 1", "end_mag"});
    ASSERT_FALSE(qm::Err_Magnetic) << c.group << qm::Err_Magnetic_Mess;
    EXPECT_TRUE(r.atoms.Field_Induced);
    EXPECT_FLOAT_EQ(r.atoms.Applied_Field, 2.5f);
    EXPECT_EQ(r.sym.Num_Ops, c.ops) << c.group;
    EXPECT_EQ(r.sym.Centred, c.centred) << c.group;
    EXPECT_EQ(r.sym.Multip, c.multip) << c.group;
    // The group's operators share one magnetic operator text, the identity on u,v,w with phase
    // zero.
    EXPECT_EQ(r.sym.Num_MSym, 1);
    EXPECT_EQ(r.sym.MSymop_Symb[0][0], "u,v,w, 0.0");
    // Every operator of the cell once: the rotations with their translations are distinct.
    for (int i = 0; i < r.sym.Num_Ops * (c.centred == 2 ? 2 : 1); ++i)
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(r.sym.Symop[i].Rotation == r.sym.Symop[j].Rotation &&
                     r.sym.Symop[i].Translation == r.sym.Symop[j].Translation)
            << c.group << " " << i << " " << j;
  }
}

// Failures, with their messages; the fixed sizes of the record are never exceeded.
TEST(MagneticStructureXTD, Errors) {
  auto repeated = [](const std::string& line, int n) { return std::vector<std::string>(n, line); };
  // Takes the body by value, because it inserts the frame lines into its own copy and the caller's
  // list must stay as it is.
  auto block = [](std::vector<std::string> body) {
    body.insert(body.begin(), "mag_structure");
    body.push_back("end_mag");
    return body;
  };
  std::vector<std::string> many_sets = {"matom Fe1 MFE3 0 0 0 0 1"};
  // Thirteen lines, with the number held at 12 for the last one. A set number of 13 would run into
  // the range error, which has its own case, before the count could be tested.
  for (int k = 1; k <= 13; ++k) many_sets.push_back("skp " + std::to_string(std::min(k, 12)) + " 1 1 0 0 0 0 0 0");
  // Coefficients need a representation to belong to, hence the irreps line ahead of the atom. The
  // numbers stop at 12 for the same reason as above.
  std::vector<std::string> many_bf = {"irreps 1 1", "matom Fe1 MFE3 0 0 0 0 1"};
  for (int k = 1; k <= 13; ++k) many_bf.push_back("bfcoef " + std::to_string(std::min(k, 12)) + " 1 0.5 0");
  std::vector<std::string> many_domains;
  // One line more than the 24 domains the record can hold.
  for (int k = 0; k < 25; ++k) many_domains.push_back("magdom x,y,z,0 : 0.04");
  // One operator more than the maximum of 48.
  std::vector<std::string> many_symm = repeated("symm x,y,z", 49);
  struct Case {
    std::vector<std::string> body;
    std::string message;
  };
  // Several cases give too few numbers for a count announced earlier: "irreps 1 2" asks for six
  // values in basr, but three are given. The kvect after a basr line of a complex representation
  // stands where basi has to be. The number of msym lines under the first symm sets the limit for
  // the later ones, so two under the second are too many.
  const std::vector<Case> cases = {
      {{"magmod"}, " Error reading magnetic model name in magnetic phase"},
      {{"mag_field 1.0 0 0"}, " Error reading magnetic field in magnetic phase"},
      {{"lattice"}, " Error reading lattice type in magnetic phase"},
      {{"kvect 0.5 x 0"}, " Error reading propagation vectors"},
      {repeated("kvect 0 0 0.5", 13), " Too many propagation vectors, the maximum allowed is 12! "},
      {{"magdom x,y,z,0 0.5"}, " Error reading magnetic S-domains"},
      {many_domains, " Too many magnetic S-domains, the maximum allowed is 24! "},
      {{"irreps two"}, " Error reading number of irreducible representations"},
      {{"irreps 2 1"}, " Error reading number of basis functions of irreducible representations"},
      {{"irreps 5 1 1 1 1 1"}, " Too many irreducible representations, the maximum allowed is 4! "},
      {{"irreps 1 13"}, " Too many basis functions, the maximum allowed is 12! "},
      {{"irreps 1 2", "icomp 0"},
       " Error reading real/imaginary indicators of BF coeff. of irreducible representations"},
      {{"irreps 1 2", "symm x,y,z", "basr 1 0 0"},
       " Error reading basis fuctions (BASR) of irrep   1 for symmetry operator #   1"},
      {{"irreps 1 -1", "symm x,y,z", "basr 1 0 0", "kvect 0 0 0"},
       " Lacking BASI keyword of irrep   1 for symmetry operator #   1"},
      {{"irreps 1 -1", "symm x,y,z", "basr 1 0 0", "basi 1 0"},
       " Error reading basis fuctions (BASI) of irrep   1 for symmetry operator #   1"},
      {many_symm, " Too many symmetry operators, the maximum allowed is 48! "},
      {{"symm x,y,z", "msym u,v,w,0", "symm -x,-y,-z", "msym -u,-v,-w,0", "msym u,v,w,0"},
       " Too many magnetic operators (MSYM) for symmetry operator #  2"},
      {{"matom Fe1 MFE3 0 0"}, " Error reading magnetic atom #   1"},
      {{"matom Fe1 MFE3 0 0 0 0 1", "skp 1 1 1 0 0"}, " Error reading Fourier Coefficient #  1"},
      {{"matom Fe1 MFE3 0 0 0 0 1", "skp 13 1 1 0 0 0 0 0 0"},
       " Error reading Fourier Coefficient #  1: set number out of range 1 to 12"},
      {many_sets, " Too many Fourier Coefficients, the maximum allowed is 12! "},
      {{"chi 1 1 1 0 0 0"}, " Local Susceptibility given before any magnetic atom (MATOM)"},
      {{"matom Fe1 MFE3 0 0 0 0 1", "chi 1 1"}, " Error reading Local Susceptibility Coefficient for atom #  1"},
      {{"irreps 1 2", "matom Fe1 MFE3 0 0 0 0 1", "bfcoef 1 1 0.5"},
       " Error reading Coefficient of Basis Functions #  1"},
      {many_bf, " Too many sets of Coefficients, the maximum allowed is 12! "},
      {{"symm x,y,q"}, " Error reading symmetry: "},
  };
  for (const Case& c : cases) {
    // The domain record is passed in all cases, since the magdom cases need somewhere to store
    // their populations.
    read(block(c.body), true);
    EXPECT_TRUE(qm::Err_Magnetic) << c.body[0];
    const std::string want(quellix::strings::Trim_Right(c.message));
    // The comparison covers the beginning of the message, without trailing blanks, so a message
    // such as "Error reading symmetry: " may go on with details.
    EXPECT_EQ(qm::Err_Magnetic_Mess.substr(0, want.size()), want) << c.body[0];
  }
  // A Shubnikov group asked for and not given; given, it is built and later operators are ignored.
  read(block({"kvect 0 0 0"}), false, nullptr, true);
  EXPECT_TRUE(qm::Err_Magnetic);
  EXPECT_EQ(qm::Err_Magnetic_Mess, " Shubnikov Group has not been provided");  // kept without trailing blanks
  const Result s = read(block({"magmod kept", "shubnikov P n m a", "symm x,y,z"}), false, nullptr, true);
  EXPECT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_EQ(s.group.SpG.Multiplicity, 8);
  // The symm line after the shubnikov line adds no operator here, whereas the magmod line is still
  // read.
  EXPECT_EQ(s.sym.Num_Ops, 0);
  EXPECT_EQ(s.sym.Model_Name, "kept");
}
