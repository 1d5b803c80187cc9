// Magnetic space-group records: the clearing routines.
#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// Resets the scalar and text fields only: Symop, MSymop and their text lists keep their contents,
// so after this call a Multip of 0 is what marks the group as having no operators. MxMyMz_Notation
// returns to true, which means moment texts filled in later are read as mx,my,mz unless the flag
// is changed.
void Clear_Magnetic_Group(Magnetic_Space_Group_Type& group) {
  group.Shubnikov_Number = 0;
  group.BNS_Number.clear();
  group.OG_Number.clear();
  group.BNS_Symbol.clear();
  group.OG_Symbol.clear();
  group.Parent_Symbol.clear();
  group.Mag_Type = 0;
  group.Parent_Number = 0;
  group.Standard_Setting = false;
  group.MxMyMz_Notation = true;
  group.Magnetic_Cell = false;
  group.Moment_Constraints = false;
  group.Parent_Transform.clear();
  group.Trn_From_Parent.clear();
  group.Trn_To_Standard.clear();
  group.Trn_From_Standard.clear();
  group.Multip = 0;
  group.Num_Kv = 0;
}

// The operator lists are not touched here, so a caller reusing a record must empty them itself.
void Clear_Magnetic_Symmetry_K(Magnetic_Symmetry_K_Type& record) {
  record.Model_Name = "Unnamed Model";
  record.Moment_Frame = "Crystal_Frame";
  record.BNS_Number.clear();
  record.OG_Number.clear();
  record.BNS_Symbol.clear();
  record.OG_Symbol.clear();
  record.Parent_Symbol.clear();
  record.Mag_Type = 0;
  record.Parent_Number = 0;
  record.Lattice = 'P';
  record.Num_Irreps = 0;
  record.Irrep_Dim.fill(0);
  record.Small_Irrep_Dim.fill(0);
  record.Irrep_Modes.fill(0);
  for (auto& t : record.Irrep_Id) t.clear();
  for (auto& t : record.Irrep_Direction) t.clear();
  for (auto& t : record.Irrep_Action) t.clear();
  record.Num_MSym = 0;
  record.Centred = 1;
  record.MCentred = 1;
  record.Num_Kv = 0;
  record.Kv.fill(Vec3f{});
  // One lattice translation, the null vector, remains as the starting state, whereas the
  // propagation vectors start from a count of zero.
  record.Num_Lat = 1;
  record.Ltr.fill(Vec3f{});
  record.Num_Ops = 0;
  record.Multip = 0;
  record.Num_Basis.fill(0);
  for (auto& row : record.Basis_Kind) row.fill(0);
  for (auto& block : record.Basis)
    for (auto& op : block)
      for (auto& fn : op) fn.fill(std::complex<float>{});
}

}  // namespace quellix::magnetic
