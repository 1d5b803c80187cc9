// Anomalous-dispersion table: loading, freeing, the wavelength's column and the reads.
#include "scattering/anomalous_table.h"

#include <cmath>

#include "scattering/table_rows.h"
#include "strings/fixed_text.h"

namespace quellix::scattering {

void Load_Anomalous_Table() {
  if (Anomalous_Table.empty()) Anomalous_Table.resize(Anomalous_Count);
  for (int i = 0; i < Anomalous_Count; ++i) {
    const Anomalous_Row& r = Anomalous_Rows[i];
    Anomalous_Scattering_Type& e = Anomalous_Table[i];
    e.Symbol = strings::Fit_Text(r.symbol, 2);
    e.Dfp = r.dfp;
    e.Dfpp = r.dfpp;
    e.Tabulated = r.tabulated;
  }
}

// Swapping with an empty temporary gives the memory back, which clear() need not do, and leaves
// the table empty, the state the loader takes as absent.
void Free_Anomalous_Table() { std::vector<Anomalous_Scattering_Type>().swap(Anomalous_Table); }

int Anomalous_Column(float wavelength, int anodes) {
  // The negated test also catches NaN, because a comparison with NaN is false.
  if (!(wavelength > 0.0f) || !std::isfinite(wavelength)) return -1;
  const int count = anodes < 1 ? 0 : (anodes > Anomalous_Columns ? Anomalous_Columns : anodes);
  int best = -1;
  float best_distance = Anomalous_Reach;
  for (int k = 0; k < count; ++k) {
    const float line = Xray_Line_Table[k].Kalpha1;
    const float distance = std::fabs(wavelength - line);
    // The strict test against the starting reach keeps a line exactly that far away from being
    // chosen. The tie branch needs best >= 0, or it would index the line table with -1.
    if (distance < best_distance || (best >= 0 && distance == best_distance && line > Xray_Line_Table[best].Kalpha1)) {
      best = k;
      best_distance = distance;
    }
  }
  return best;
}

int Find_Anomalous_Record(std::string_view symbol) {
  for (std::size_t i = 0; i < Anomalous_Table.size(); ++i)
    if (strings::Equal_Trimmed(Anomalous_Table[i].Symbol, symbol)) return static_cast<int>(i);
  return -1;
}

bool Get_Anomalous_Terms(int z, int column, float& dfp, float& dfpp) {
  // The upper limit leaves out the last record, the zero scatterer, which has no atomic number of
  // its own.
  if (z < 1 || z > Anomalous_Count - 1 || column < 0 || column >= Anomalous_Columns) return false;
  if (static_cast<int>(Anomalous_Table.size()) != Anomalous_Count) return false;
  const Anomalous_Scattering_Type& record = Anomalous_Table[z - 1];
  // Untabulated columns hold 0, so this flag is what tells them from a real correction of 0.
  if (!record.Tabulated[column]) return false;
  dfp = record.Dfp[column];
  dfpp = record.Dfpp[column];
  return true;
}

}  // namespace quellix::scattering
