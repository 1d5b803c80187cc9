// Scans and rewrites of the symbolic expressions of Fourier coefficients: positions of a text
// or of the signs in a line, and the pairing of a real and an imaginary part that share their
// vector into one complex constant.
#include <string>
#include <vector>

#include "wendral.h"
#include "strings/fixed_text.h"

namespace wendral {

void Find_Text_Positions(std::string_view text, std::string_view part, int& count,
                         quellix::Slot_Vector<int>* positions) {
  const std::string p = std::string(quellix::strings::Trim_Right(part)),
                    t = std::string(quellix::strings::Trim_Right(text));
  count = 0;
  if (positions) std::fill(positions->begin(), positions->end(), 0);
  if (p.empty() || p.size() > t.size()) return;
  for (std::size_t i = 0; i + p.size() <= t.size(); ++i) {
    if (t.compare(i, p.size(), p) != 0) continue;
    ++count;
    if (positions) {
      if (positions->Last() < count) positions->Resize_Keeping(count, 0);
      (*positions)[count] = static_cast<int>(i) + 1;
    }
  }
}

void Find_Sign_Positions(std::string_view text, int& count, quellix::Slot_Vector<int>& positions) {
  const std::string t(quellix::strings::Trim_Right(text));
  count = 0;
  std::fill(positions.begin(), positions.end(), 0);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '+' && t[i] != '-') continue;
    ++count;
    if (positions.Last() < count) positions.Resize_Keeping(count, 0);
    positions[count] = static_cast<int>(i) + 1;
  }
}

void Pair_Real_Imaginary_Text(std::string_view real_text, std::string_view imag_text, std::string& text) {
  text = std::string(quellix::strings::Trim_Right(real_text)) + std::string(quellix::strings::Trim_Right(imag_text));
  const auto p1 = text.find('.'), p2 = text.rfind('.'), q = text.find('i');
  if (p1 == std::string::npos || p1 == p2 || q == std::string::npos) return;
  const std::size_t l = text.size() - 1;  // last non-blank, 0-based
  // A = text(p1+2 .. q−3), B = text(p2+2 .. ℓ−1), 1-based.
  if (q < p1 + 4 || l < p2 + 2) return;
  const std::string a = text.substr(p1 + 2, q - 2 - (p1 + 2));
  const std::string b = text.substr(p2 + 2, l - (p2 + 2));
  auto paired = [&](bool minus) {
    std::string t = text;
    if (minus) t[q - 1] = '-';
    for (std::size_t i = p1; i + 1 < q; ++i) t[i] = ' ';
    for (std::size_t i = p2; i < l; ++i) t[i] = ' ';
    t = Without_Blanks(t);
    const auto colon = t.find(':');
    if (colon != std::string::npos) t.insert(colon + 1, " (");
    const auto i = t.find('i');
    if (i != std::string::npos) t.insert(i + 1, ".");
    return t + ".(" + std::string(quellix::strings::Trim_Right(a)) + ")";
  };
  if (a == b) {
    text = paired(false);
    return;
  }
  // B with each component negated on its leading sign.
  std::string negated;
  std::size_t from = 0;
  for (int c = 0; c < 3; ++c) {
    const auto comma = c < 2 ? b.find(',', from) : std::string::npos;
    std::string part = b.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!part.empty() && part[0] == '-') {
      part[0] = ' ';
    } else if (!part.empty() && part[0] != '0') {
      part = "-" + part;
    }
    negated += (c > 0 ? "," : "") + Without_Blanks(part);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (negated == a) text = paired(true);
}

}  // namespace wendral
