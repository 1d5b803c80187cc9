// Atom records: defaults, list handling, Ueq and the binary atom-list block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "atoms/atom_types.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::atoms;
namespace qs = quellix::system;

TEST(AtomTypes, DefaultsAndLists) {
  // The steps below build on each other: the same list is allocated, marked, allocated again and
  // cleared, so their order matters.
  Atom_List_Type list;
  bool fail = true;
  Allocate_Atom_List(3, list, &fail);
  EXPECT_FALSE(fail);
  ASSERT_EQ(list.Atom.size(), 3u);
  for (const Atom_Type& a : list.Atom) {
    EXPECT_TRUE(a.Label.empty());
    EXPECT_EQ(a.Wyckoff, '.');
    EXPECT_TRUE(a.Active);
    EXPECT_EQ(a.Mult, 0);
    EXPECT_EQ(a.U_Type, "none");
    EXPECT_EQ(a.Thermal_Type, "isotr");
    EXPECT_EQ(a.Info, "None");
    EXPECT_EQ(a.Biso, 0.0f);
  }
  list.Atom[0].Label = "Fe1";
  Allocate_Atom_List(2, list);
  EXPECT_TRUE(list.Atom[0].Label.empty()) << "no record survives a new allocation";
  // A list allocated again at a like size is filled again in its own storage, records fresh.
  const Atom_Type* storage = list.Atom.data();
  // Marks two fields of a record so that the next allocation, which reuses the storage, can be
  // seen to reset them.
  list.Atom[1].Free_Value[3] = 5;
  list.Atom[1].Thermal_Type = "aniso";
  Allocate_Atom_List(2, list);
  EXPECT_EQ(list.Atom.data(), storage);
  EXPECT_EQ(list.Atom[1].Free_Value[3], 0.0f);
  EXPECT_EQ(list.Atom[1].Thermal_Type, "isotr");
  Clear_Atom_List(list);
  EXPECT_EQ(list.Natoms, 0);
  EXPECT_TRUE(list.Atom.empty());
  Allocate_Atom_List(2, list);
  EXPECT_EQ(list.Atom.data(), storage) << "a cleared list keeps its storage";
  // A negative count is kept in Natoms while the array is empty, so Natoms alone is no measure of
  // how many records can be indexed.
  Allocate_Atom_List(-2, list);
  EXPECT_EQ(list.Natoms, -2);
  EXPECT_TRUE(list.Atom.empty());

  Mag_Atom_Type m;
  // Magnetic atoms start from other defaults than Atom_Type: Mult is 1 instead of 0 and Info is
  // empty instead of "None".
  Init_Mag_Atom(m);
  EXPECT_EQ(m.Mult, 1);
  EXPECT_TRUE(m.Info.empty());
  EXPECT_EQ(m.Chi_Type, "none");
  Mag_Atom_List_Type ml;
  const float field = 2.5f;
  // Passing a field value switches Field_Induced on, and the direction is then z without being
  // given.
  Allocate_Mag_Atom_List(4, ml, &field);
  EXPECT_TRUE(ml.Field_Induced);
  EXPECT_EQ(ml.Applied_Field, 2.5f);
  EXPECT_EQ(ml.Field_Direction, (Vec3f{0, 0, 1}));
  EXPECT_EQ(ml.Atom.size(), 4u);

  Atom_List_Type src, dst;
  Allocate_Atom_List(2, src);
  src.Atom[1].Label = "O2";
  src.Atom[1].Free_Value[24] = 7;
  Allocate_Atom_List(5, dst);
  // The target starts longer than the source, so the copy has to shrink it from 5 records to 2 and
  // drop this label.
  dst.Atom[4].Label = "stale";
  Copy_Atom_List(src, dst);
  EXPECT_EQ(dst.Natoms, 2);
  ASSERT_EQ(dst.Atom.size(), 2u);
  EXPECT_EQ(dst.Atom[1].Label, "O2");
  EXPECT_EQ(dst.Atom[1].Free_Value[24], 7.0f);
  Copy_Atom_List(Atom_List_Type{}, dst);
  EXPECT_EQ(dst.Natoms, 0);
  EXPECT_TRUE(dst.Atom.empty());

  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters({4, 5, 6}, {90, 90, 90}, cell);
  // In a right-angled cell Ueq is a third of the trace, (0.01 + 0.02 + 0.03) / 3 = 0.02. The U12
  // term of 0.004 adds nothing because a and b are perpendicular.
  src.Atom[0].U = {0.01f, 0.02f, 0.03f, 0.004f, 0, 0};
  Set_Ueq_Of_Atoms(cell, src);
  EXPECT_NEAR(src.Atom[0].Ueq, 0.02f, 1e-7f);
}

TEST(AtomTypes, BinaryBlockRoundTripAndTruncation) {
  const std::string path = (std::filesystem::temp_directory_path() / "tv_atoms.bin").string();
  Atom_List_Type list;
  Allocate_Atom_List(3, list);
  for (int i = 0; i < 3; ++i) {
    Atom_Type& a = list.Atom[i];
    a.Label = "Atom" + std::to_string(i);
    a.Chem = "Fe";
    a.Sfac_Symbol = "FE3";
    a.Wyckoff = 'b';
    // Only the middle record is inactive, which shows that the flag is stored for each atom.
    a.Active = i != 1;
    a.Z = 26;
    a.Mult = 4;
    a.X = {0.1f * i, 0.25f, 0.5f};
    a.X_Code = {11, 21, 0};
    a.Occ = 0.5f;
    a.U_Type = "u_ij";
    a.Thermal_Type = "aniso";
    a.U = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
    a.Aux_Index = {1, 2, 3, 4, 5};
    a.Free_Value[3] = 1.5f;
    a.Info = "from a test";
  }
  // Writer and reader must both open the unit as unformatted, since the block is raw bytes with a
  // fixed record length.
  qs::Open_Options out{qs::File_Status::Replace, qs::File_Action::Write, qs::File_Position::Rewind,
                       qs::File_Form::Unformatted};
  ASSERT_EQ(qs::Open_Unit(80, path, out), 0);
  Write_Atom_List_Binary(list, 80);
  qs::Close_Unit(80);
  // A 4-byte count is followed by 599 bytes per atom: 4 + 3 x 599 = 1801. A change to the stored
  // fields changes this length and the cut made further down.
  EXPECT_EQ(std::filesystem::file_size(path), 4u + 3u * 599u);

  qs::Open_Options in{qs::File_Status::Old, qs::File_Action::Read, qs::File_Position::Rewind,
                      qs::File_Form::Unformatted};
  ASSERT_EQ(qs::Open_Unit(80, path, in), 0);
  Atom_List_Type back;
  bool ok = false;
  Read_Atom_List_Binary(back, 80, ok);
  qs::Close_Unit(80);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back.Natoms, 3);
  for (int i = 0; i < 3; ++i) {
    const Atom_Type &a = back.Atom[i], &b = list.Atom[i];
    EXPECT_EQ(a.Label, b.Label);
    EXPECT_EQ(a.Sfac_Symbol, "FE3");
    EXPECT_EQ(a.Wyckoff, '.') << "the Wyckoff letter is not stored";
    EXPECT_EQ(a.Active, b.Active);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.X_Code, b.X_Code);
    EXPECT_EQ(a.U, b.U);
    EXPECT_EQ(a.Thermal_Type, "aniso");
    EXPECT_EQ(a.Aux_Index, b.Aux_Index);
    EXPECT_EQ(a.Free_Value, b.Free_Value);
    EXPECT_EQ(a.Info, "from a test");
  }
  // Cut inside the third record, after its label.
  std::filesystem::resize_file(path, 4 + 2 * 599 + 30);
  // The file now has 1232 bytes: the count, two whole records up to byte 1202, and 30 bytes of the
  // third.
  ASSERT_EQ(qs::Open_Unit(80, path, in), 0);
  Read_Atom_List_Binary(back, 80, ok);
  qs::Close_Unit(80);
  EXPECT_FALSE(ok);
  // Natoms still holds the stored count after a short read, so a caller has to test ok to learn
  // that the last record is incomplete.
  EXPECT_EQ(back.Natoms, 3);
  EXPECT_EQ(back.Atom[1].Label, "Atom1");
  EXPECT_EQ(back.Atom[2].Label, "Atom2") << "items read before the end are in place";
  EXPECT_EQ(back.Atom[2].Info, "None") << "the rest keeps its defaults";

  // Empty list: 4 bytes; a damaged huge count is refused.
  Atom_List_Type empty;
  ASSERT_EQ(qs::Open_Unit(80, path, out), 0);
  Write_Atom_List_Binary(empty, 80);
  qs::Close_Unit(80);
  EXPECT_EQ(std::filesystem::file_size(path), 4u);
  ASSERT_EQ(qs::Open_Unit(80, path, in), 0);
  // The list still holds three records from the read before. A count of zero is valid input, so ok
  // is true and the list ends empty.
  Read_Atom_List_Binary(back, 80, ok);
  qs::Close_Unit(80);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.Natoms, 0);
  {
    // Writes the count directly with stdio, so the file claims 2000000000 atoms but holds only its
    // 4 bytes.
    std::FILE* raw = std::fopen(path.c_str(), "wb");
    const int32_t huge = 2000000000;
    std::fwrite(&huge, 4, 1, raw);
    std::fclose(raw);
  }
  ASSERT_EQ(qs::Open_Unit(80, path, in), 0);
  Read_Atom_List_Binary(back, 80, ok);
  qs::Close_Unit(80, true);
  EXPECT_FALSE(ok);
  // A refused count leaves zero atoms, unlike the cut file above, where the count of 3 stayed.
  EXPECT_EQ(back.Natoms, 0);
}
