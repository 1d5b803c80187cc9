// The reflection file layouts of a reduction run and the index, angle, intensity and sigma rules.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "math/comparisons.h"
#include "math/math_state.h"
#include "math/trigonometry.h"
#include "messages/console_messages.h"
#include "reflections/hkl_symmetry.h"
#include "sorbane.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace sorbane {

using quellix::system::Read_Format;
using quellix::system::Read_List;
using quellix::system::Write_Format;

// Builds an integer format wide enough for largest, but never narrower than w, so that the number
// fits its field. With w = 7, 100000 gives "i7" and 12345678 gives "i8", or "i9" when after_number
// asks for a blank in front. A minus sign counts as one digit.
std::string Integer_Field(int w, long long largest, bool after_number) {
  int digits = 1;
  for (long long v = largest < 0 ? -largest : largest; v >= 10; v /= 10) ++digits;
  if (largest < 0) ++digits;
  return "i" + std::to_string(std::max(w, digits + (after_number ? 1 : 0)));
}

// Only the arrays that both readers fill are reserved; those that Read_SXD alone fills grow as
// they are pushed.
void Observation_List_Type::Reserve(int count) {
  hkl.reserve(count);
  for (auto* v : {&I, &sigma, &tth, &ang2, &ang3, &ang4}) v->reserve(count);
  numor.reserve(count);
}

void Observation_List_Type::Clear() {
  n = 0;
  hkl.clear();
  for (auto* v : {&I, &sigma, &tth, &ang2, &ang3, &ang4}) v->clear();
  numor.clear();
  // These must end up empty and not just unused: Sort_Observations compares the size of ivk with n
  // to learn whether the extra columns are there.
  ivk.clear();
  for (auto* v : {&cod, &lam, &tt, &absorption, &tbar}) v->clear();
  real_indices = false;
}

namespace {

// The product goes into a new vector, so a caller may assign it back to its own argument, as in
// r.h = Times(ctl.M, r.h).
Vec3f Times(const Mat3f& m, const Vec3f& h) {
  Vec3f out{};
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * h[0] + m[i][1] * h[1] + m[i][2] * h[2];
  return out;
}

// Called after Integral has accepted the indices, to clear what is left of a small deviation from
// a whole number.
Vec3f Rounded(const Vec3f& h) {
  return {static_cast<float>(std::lround(h[0])), static_cast<float>(std::lround(h[1])),
          static_cast<float>(std::lround(h[2]))};
}

// The end of the reflections at a line that holds none, or false, with the message, when the line
// holds a number that is not finite (nan, inf, 1e400): a record whose index is given so reads as
// no integer, and would end the reflections there with those after it left out unsaid.
bool Ends_The_Reflections(std::size_t at, const std::string& line) {
  if (!quellix::strings::Holds_Not_Finite_Number_Word(line, " \t\r,")) return true;
  quellix::messages::Write_Info_Window(
      " => Line " + std::to_string(at + 1) +
      " of the reflection file holds a number that is not finite: " + line.substr(0, 80));
  return false;
}

// The finite test comes first, so NaN and infinities count as not integral and do not reach the
// integer test.
bool Integral(const Vec3f& h) {
  if (!std::isfinite(h[0]) || !std::isfinite(h[1]) || !std::isfinite(h[2])) return false;
  return quellix::math::Is_Integer_Vector(std::span<const float>(h.data(), 3));
}

// One record as read, before the index rules.
struct Record {
  int numor = 0;
  Vec3f h{};
  // The zeros matter: a layout that has no column for an angle leaves it at 0, and that is what
  // gets stored.
  float I = 0, sigma = 0, tth = 0, a2 = 0, a3 = 0, a4 = 0;
};

// Finds the width and decimals of the three index fields from the first two decimal points of the
// first line, given a six-column number in front. Points at positions 11 and 21 (from 0) give w =
// 10 and d = 10 - 12 + 6 = 4, so 3f10.4.
std::string Detect_Format5(const std::string& first) {
  // A point in column 10 is where f6.2 after i6 puts it: the field covers columns 7 to 12 and
  // leaves two decimals.
  if (first.size() >= 10 && first[9] == '.') return "(i6,3f6.2,f8.0,f4.0,4f8.2)";
  const auto p1 = first.find('.');
  if (p1 == std::string::npos) return "(i6,3f6.2,f8.0,f4.0,4f8.2)";
  const auto p2 = first.find('.', p1 + 1);
  if (p2 == std::string::npos) return "(i6,3f6.2,f8.0,f4.0,4f8.2)";
  const int w = static_cast<int>(p2 - p1);
  // The first index field ends at column 6 + w and its point stands at column p1 + 1; the
  // difference is the number of decimals.
  const int d = w - static_cast<int>(p1 + 1) + 6;
  // Points that do not fit such a field, for instance those of a later column, fall back to the
  // fixed layout.
  if (w < 1 || w > 99 || d < 0 || d > 9) return "(i6,3f6.2,f8.0,f4.0,4f8.2)";
  return "(i6,3f" + std::to_string(w) + "." + std::to_string(d) + ",2f10.2,4f8.2)";
}

}  // namespace

namespace {

// A '/' ends the numbers of a free-format line ("1 0 0 1/2" was the vector (0, 0, 1)): says so,
// with the line's number in the file, and gives true.
bool Slash_Ends_Numbers(const std::string& line, std::size_t number) {
  if (!quellix::system::Slash_Hides_Values(line)) return false;
  quellix::messages::Write_Info_Window(
      " => Line " + std::to_string(number) +
      " of the reflection file holds a '/' that ends its numbers: " + line.substr(0, 80));
  return true;
}

// SXD time-of-flight Laue files: header copied up to the record format, the wavelength line, the
// file's propagation vectors, then records in the file's format.
bool Read_SXD(const std::vector<std::string>& lines, Reduction_Control_Type& ctl, Observation_List_Type& obs,
              std::string& format_used, std::ostream* reduced, int capacity) {
  auto copy = [&](const std::string& line) {
    if (reduced) *reduced << line << '\n';
  };
  if (ctl.kvec_given) obs.real_indices = true;
  std::size_t li = 0;
  // The break leaves li on the format line, so li < lines.size() afterwards tells that one was
  // found. Without one, the whole file has been copied as header, no reflection is read, and the
  // count test at the end fails.
  for (; li < lines.size(); ++li) {
    copy(lines[li]);
    if (!lines[li].empty() && lines[li][0] == '(') break;
  }
  if (li < lines.size()) {
    format_used = lines[li].substr(0, 50);
    while (!format_used.empty() && format_used.back() == ' ') format_used.pop_back();
    ++li;
  }
  // This line is copied but not read, since each reflection carries its own wavelength in lam.
  if (li < lines.size()) copy(lines[li++]);  // the wavelength line
  std::vector<Vec3f> kv;
  if (ctl.kvec_given && li < lines.size()) {
    int nk = 0;
    copy(lines[li]);
    // li is advanced inside the call, so afterwards it equals the line's number counted from 1,
    // and lines[li - 1] is the line just read. The messages below depend on both.
    const int count_read = Read_List(lines[li++], nk);
    if (Slash_Ends_Numbers(lines[li - 1], li)) return false;
    // The count says how many of the lines after it are vectors: one that cannot be read, or
    // beyond the 48 arms a star can have, took the vectors' lines for reflections (or these for
    // vectors) without a word.
    if (count_read != 0 || nk > 48) {
      quellix::messages::Write_Info_Window(" => Line " + std::to_string(li) +
                                           " of the reflection file must give the number of propagation vectors "
                                           "(at most 48): " +
                                           lines[li - 1].substr(0, 80));
      return false;
    }
    for (int i = 0; i < nk && li < lines.size(); ++i) {
      copy(lines[li]);
      int number = 0;
      Vec3f k{};
      Read_List(lines[li++], number, k[0], k[1], k[2]);
      if (Slash_Ends_Numbers(lines[li - 1], li)) return false;
      if (!std::isfinite(k[0]) || !std::isfinite(k[1]) || !std::isfinite(k[2])) {
        quellix::messages::Write_Info_Window(
            " => Line " + std::to_string(li) +
            " of the reflection file holds a propagation vector that is not finite: " + lines[li - 1].substr(0, 80));
        return false;
      }
      // A vector is known by its position in the list: the number written in front of it is read
      // but not used, and iv = 1 means kv[0].
      kv.push_back(k);
    }
  }
  std::string last_line;
  for (; li < lines.size(); ++li) {
    const std::string& line = lines[li];
    // Comment lines between reflections go to the reduced file as they are; reflection lines are
    // not copied here.
    if (!line.empty() && (line[0] == '#' || line[0] == '!')) {
      copy(line);
      continue;
    }
    int h = 0, k = 0, l = 0, iv = 0;
    float I = 0, s = 0, cod = 0, lam = 0, tt = 0, ab = 0, tb = 0;
    // The record has the iv column only when KVEC was given, so the format in the file must agree
    // with the control file.
    const int status = ctl.kvec_given ? Read_Format(line, format_used, h, k, l, iv, I, s, cod, lam, tt, ab, tb)
                                      : Read_Format(line, format_used, h, k, l, I, s, cod, lam, tt, ab, tb);
    if (line.find_first_not_of(" \t\r") == std::string::npos) break;
    if (status != 0) {
      if (Ends_The_Reflections(li, line)) break;
      return false;
    }
    // The zero record ends the list only with iv = 0; 0 0 0 with iv = 1 is a satellite of the
    // origin and is kept.
    if (h == 0 && k == 0 && l == 0 && iv == 0) break;
    // NaN or an infinity among the numbers of a reflection would reach every average.
    for (const float x : {I, s, cod, lam, tt, ab, tb})
      if (!std::isfinite(x)) {
        quellix::messages::Write_Info_Window(
            " => Line " + std::to_string(li + 1) +
            " of the reflection file holds a number that is not finite: " + line.substr(0, 80));
        return false;
      }
    last_line = line;
    // The number of a reflection's propagation vector in the file's list (0 for none): one beyond
    // the list gave the reflection no vector, a satellite listed as a fundamental reflection.
    if (iv < 0 || iv > static_cast<int>(kv.size())) {
      quellix::messages::Write_Info_Window(
          " => Line " + std::to_string(li + 1) + " of the reflection file gives a propagation vector " +
          std::to_string(iv) + " beyond the " + std::to_string(kv.size()) + " of its list: " + line.substr(0, 80));
      return false;
    }
    // The stored index is hkl plus its vector: 1 0 0 with the vector (0, 0, 0.5) becomes (1, 0,
    // 0.5). The vector is added before the matrix is applied, so both are transformed together.
    Vec3f v{float(h), float(k), float(l)};
    if (iv >= 1)
      for (int i = 0; i < 3; ++i) v[i] += kv[iv - 1][i];
    if (ctl.trans_given) v = Times(ctl.M, v);
    // The intensity is raised first because the sigma may be taken from it: a record with I = 0
    // and s = 0 gets I = 0.0001 and s = 0.01.
    if (I < 0.0001f) I = 0.0001f;
    if (s < 0.00001f) s = std::sqrt(std::fabs(I));
    // Tested before the pushes, so the arrays never exceed capacity, and one reflection too many
    // fails the reading instead of being dropped.
    if (obs.n >= capacity) {
      quellix::messages::Write_Info_Window(Write_Format("(a," + Integer_Field(7, capacity, false) + ",a)",
                                                        " => The reflection file holds more than ", capacity,
                                                        " reflections: the store is full"));
      return false;
    }
    // The arrays run in parallel: each must receive one entry per reflection, zeros included, or
    // Sort_Observations would mix up or overrun them.
    obs.hkl.push_back(v);
    obs.I.push_back(I);
    obs.sigma.push_back(s);
    obs.numor.push_back(0);
    // For this layout tth holds sin(theta)/lambda and not an angle, as there is no common
    // wavelength to turn it into one. The sort works on it just the same.
    obs.tth.push_back(quellix::reflections::Get_SinTheta_Lambda_Real(v, ctl.cell));
    obs.ang2.push_back(0);
    obs.ang3.push_back(0);
    obs.ang4.push_back(0);
    obs.ivk.push_back(iv);
    obs.cod.push_back(cod);
    obs.lam.push_back(lam);
    obs.tt.push_back(tt);
    obs.absorption.push_back(ab);
    obs.tbar.push_back(tb);
    ++obs.n;
  }
  quellix::messages::Write_Info_Window(
      Write_Format("(a," + Integer_Field(6, obs.n, false) + ")", " => Total number of reflections read: ", obs.n));
  if (obs.n < 3) {
    quellix::messages::Write_Info_Window(" => The number of reflections is TOO LOW! ... there is a problem!");
    quellix::messages::Write_Info_Window(std::string(" => Last read line: ") + last_line);
    return false;
  }
  return true;
}

}  // namespace

// Checks what the layout code needs from the control file, reads any header, then turns each
// record into one entry of obs: read, test, fix the indices, compute the angle, floor intensity
// and sigma, store. The steps must stay in that order, because each uses the values left by the
// one before.
bool Read_Reflections(const std::vector<std::string>& lines, Reduction_Control_Type& ctl, Observation_List_Type& obs,
                      std::string& format_used, std::ostream* reduced, int capacity) {
  const int code = ctl.format_code;
  // The 2theta of these layouts is computed from the indices, so both cell and wavelength are
  // required. Layout 7 needs the cell alone.
  const bool needs_both = code == 0 || code == 1 || code == 2 || code == 8;
  if ((needs_both || code == 7) && !ctl.cell_given) {
    quellix::messages::Write_Info_Window(" => UNIT CELL not GIVEN! Modify your input file.");
    return false;
  }
  if (needs_both && !ctl.wave_given) {
    quellix::messages::Write_Info_Window(" => WAVELENGTH not GIVEN! Modify your input file.");
    return false;
  }
  obs.Clear();
  format_used.clear();
  if (code == 7) return Read_SXD(lines, ctl, obs, format_used, reduced, capacity);
  float lambda = ctl.lambda;
  bool have_lambda = ctl.wave_given;
  std::size_t first = 0;
  format_used.clear();
  if (code == 3) {
    // Too short for the three header lines: starting at the end skips the loop, and the count test
    // below reports the failure.
    if (lines.size() < 3) first = lines.size();
    else {
      format_used = lines[1].substr(0, 132);
      float file_lambda = 0;
      if (Slash_Ends_Numbers(lines[2], 3)) return false;
      // A third line that cannot be read as a number is no error; the wavelength of the control
      // file, if there is one, stays in use.
      if (Read_List(lines[2], file_lambda) == 0) {
        if (!std::isfinite(file_lambda) || file_lambda <= 0.0f) {
          quellix::messages::Write_Info_Window(
              " => The wavelength of line 3 of the reflection file must be a positive finite number: " +
              lines[2].substr(0, 80));
          return false;
        }
        lambda = file_lambda;
        have_lambda = true;
        // Written back to ctl, so the wavelength of the file replaces that of a WAVE line for the
        // code that uses ctl afterwards.
        ctl.lambda = file_lambda;
      }
      first = 3;
    }
  } else if (code == 5 && !lines.empty()) {
    format_used = Detect_Format5(lines[0]);
    quellix::messages::Write_Info_Window(std::string("=> Will use format ") + format_used);
  }
  // The remaining lines are an upper bound for the records; the inner max keeps a negative
  // capacity from turning into a huge unsigned number.
  obs.Reserve(static_cast<int>(std::min<std::size_t>(lines.size() - first, std::max(capacity, 0))));
  // For the other layouts the computed angle replaces the one in the record as soon as cell and
  // wavelength are both known.
  const bool compute_tth = needs_both || (ctl.cell_given && have_lambda);
  const bool integer_indices = code == 0 || code == 3 || code == 4;
  std::string last_line;
  // A record of layout 2 takes two lines; the second is stepped over without being read.
  std::size_t step = code == 2 ? 2 : 1;
  for (std::size_t li = first; li < lines.size(); li += step) {
    const std::string& line = lines[li];
    Record r;
    int status = 0;
    int ih = 0, ik = 0, il = 0, idummy = 0;
    switch (code) {
      case 0:
        status = Read_Format(line, "(3i4,2f8.2)", ih, ik, il, r.I, r.sigma);
        // A status of -1 marks the end of the reflections, here at the record 0 0 0.
        if (status == 0 && ih == 0 && ik == 0 && il == 0) status = -1;
        break;
      case 1: status = Read_List(line, r.h[0], r.h[1], r.h[2], r.I, r.sigma); break;
      case 2:
        status = Read_Format(line, "(i6,3f7.3,2f10.2,3f8.2)", r.numor, r.h[0], r.h[1], r.h[2], r.I, r.sigma, r.a2, r.a3,
                             r.a4);
        // A last line without its partner is not a whole record, so it ends the list.
        if (li + 1 >= lines.size()) status = status == 0 ? -1 : status;
        break;
      case 3: status = Read_Format(line, format_used, ih, ik, il, r.I, r.sigma, idummy, r.tth, r.a2, r.a3, r.a4); break;
      case 4:
        status = Read_Format(line, "(i6,3i4,2f10.2,4f8.2)", r.numor, ih, ik, il, r.I, r.sigma, r.tth, r.a2, r.a3, r.a4);
        if (status == 0 && r.numor == 0) status = -1;
        break;
      case 5:
      case 6:
      case 9: {
        const char* f = code == 6 ? "(i4,3f6.2,2f10.2,4f8.2)" : "(i6,3f10.4,2f10.2,4f8.2)";
        status = Read_Format(line, code == 5 ? std::string_view(format_used) : std::string_view(f), r.numor, r.h[0],
                             r.h[1], r.h[2], r.I, r.sigma, r.tth, r.a2, r.a3, r.a4);
        break;
      }
      case 8:
        // The angles stand in the file in the order a2, a4, a3, so the arguments follow the
        // columns and not the names.
        status =
            Read_Format(line, "(i8,6f8.3,2f10.2)", r.numor, r.h[0], r.h[1], r.h[2], r.a2, r.a4, r.a3, r.I, r.sigma);
        break;
      // An unknown layout code ends the list at its first line, and the run then fails for too few
      // reflections.
      default: status = -1; break;
    }
    // A blank line reads as zeros in list-directed and fixed forms alike: it is not a record.
    if (line.find_first_not_of(" \t\r") == std::string::npos) status = -1;
    // A failed reading is the normal end unless the line holds a number that is not finite; that
    // case returns false instead of cutting the list short.
    if (status != 0 && !Ends_The_Reflections(li, line)) return false;
    if (status != 0) break;
    // NaN or an infinity among the numbers of a reflection would reach every average.
    if (!std::isfinite(r.I) || !std::isfinite(r.sigma) || !std::isfinite(r.tth) || !std::isfinite(r.a2) ||
        !std::isfinite(r.a3) || !std::isfinite(r.a4) || !std::isfinite(r.h[0]) || !std::isfinite(r.h[1]) ||
        !std::isfinite(r.h[2])) {
      quellix::messages::Write_Info_Window(
          " => Line " + std::to_string(li + 1) +
          " of the reflection file holds a number that is not finite: " + line.substr(0, 80));
      return false;
    }
    // A '/' ends the numbers of a free-format line: "10/2" for an intensity was read as 10 and
    // the sigma after it kept its default.
    if (code == 1 && quellix::system::Slash_Hides_Values(line)) {
      quellix::messages::Write_Info_Window(
          " => Line " + std::to_string(li + 1) +
          " of the reflection file holds a '/' that ends its numbers: " + line.substr(0, 80));
      return false;
    }
    last_line = line;
    // These layouts read whole numbers into ih, ik and il, so r.h is filled only here and needs no
    // integer test.
    if (integer_indices) {
      r.h = {static_cast<float>(ih), static_cast<float>(ik), static_cast<float>(il)};
      if (ctl.trans_given) r.h = Times(ctl.M, r.h);
    } else if (Integral(r.h)) {
      r.h = ctl.trans_given ? Times(ctl.M, r.h) : Rounded(r.h);
    } else if (ctl.kvec_given) {
      // With KVEC given, fractional indices are satellites and are kept; real_indices tells later
      // code that obs is no longer purely integral.
      if (ctl.trans_given) r.h = Times(ctl.M, r.h);
      obs.real_indices = true;
    } else {
      // Without KVEC a fractional index survives only if the matrix makes it whole. With 2 on the
      // diagonal, (0.5, 0, 1) becomes (1, 0, 2) and is kept, while (0.3, 0, 0) becomes (0.6, 0, 0)
      // and is dropped with a message.
      const Vec3f t = ctl.trans_given ? Times(ctl.M, r.h) : r.h;
      if (!ctl.trans_given || !Integral(t)) {
        quellix::messages::Write_Info_Window(
            Write_Format("(a,3f8.3)", " => Removed reflection (non-integer): ", r.h[0], r.h[1], r.h[2]));
        continue;
      }
      r.h = t;
    }
    if (compute_tth) {
      // Uses the indices after the transformation, so ctl.cell must be the cell they refer to.
      // With lambda = 2 and s = 0.25 the angle is 2 * asin(0.5) = 60 degrees.
      const float s = quellix::reflections::Get_SinTheta_Lambda_Real(r.h, ctl.cell);
      r.tth = 2.0f * quellix::math::Arcsin_Deg(lambda * s);
    }
    if (code == 0 || code == 1) {
      if (r.I < 0.0001f) r.I = 0.0001f;
      if (r.sigma < 0.00001f) r.sigma = std::sqrt(std::fabs(r.I));
    }
    // Acts on the layouts other than 0 and 1, whose values are already positive here. An intensity
    // of -3 is stored as 0.0001 for layout 0 but as 0.001 for layout 4.
    if (!(r.I > 0.0f)) r.I = 0.001f;
    if (!(r.sigma > 0.0f)) r.sigma = 0.004f;
    if (obs.n >= capacity) {
      quellix::messages::Write_Info_Window(Write_Format("(a," + Integer_Field(7, capacity, false) + ",a)",
                                                        " => The reflection file holds more than ", capacity,
                                                        " reflections: the store is full"));
      return false;
    }
    obs.hkl.push_back(r.h);
    obs.I.push_back(r.I);
    obs.sigma.push_back(r.sigma);
    obs.numor.push_back(r.numor);
    obs.tth.push_back(r.tth);
    obs.ang2.push_back(r.a2);
    obs.ang3.push_back(r.a3);
    obs.ang4.push_back(r.a4);
    ++obs.n;
  }
  quellix::messages::Write_Info_Window(
      Write_Format("(a," + Integer_Field(6, obs.n, false) + ")", " => Total number of reflections read: ", obs.n));
  if (obs.n < 3) {
    quellix::messages::Write_Info_Window(" => The number of reflections is TOO LOW! ... there is a problem!");
    quellix::messages::Write_Info_Window(std::string(" => Last read line: ") + last_line);
    return false;
  }
  return true;
}

void Sort_Observations(Observation_List_Type& obs) {
  // Ascending tth, ties in reading order (the order of a stable sort): each key holds the bits
  // of tth, turned so that they order as the values do (-0 taken as +0), above the position.
  std::vector<std::uint64_t> keys(obs.n);
  for (int i = 0; i < obs.n; ++i) {
    // Adding +0 turns -0 into +0, so the two zeros get equal keys and keep their reading order.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(obs.tth[i] + 0.0f);
    // Positive values get the top bit set and negative ones are inverted, which puts them below
    // and reverses their order: 1 gives 0xBF800000 and -1 gives 0x407FFFFF.
    const std::uint32_t ordered = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    keys[i] = (static_cast<std::uint64_t>(ordered) << 32) | static_cast<std::uint32_t>(i);
  }
  // Two stable counting passes over the 16-bit halves of the tth bits, the low half first.
  std::vector<std::uint64_t> scratch(obs.n);
  for (const int shift : {32, 48}) {
    // One entry more than the 65536 digits: each count goes one place up, so after the running sum
    // start[b] is the number of keys with a smaller digit, the first free place for digit b.
    std::vector<std::size_t> start(65537, 0);
    for (const std::uint64_t key : keys) ++start[((key >> shift) & 0xFFFFu) + 1];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    // Keys are taken in their present order, which makes the pass stable; the second pass needs
    // that to keep the order found by the first. The positions in the low 32 bits start out
    // ascending, so ties stay in reading order without a pass of their own.
    for (const std::uint64_t key : keys) scratch[start[(key >> shift) & 0xFFFFu]++] = key;
    keys.swap(scratch);
  }
  std::vector<int> order(obs.n);
  // The low half of a key is the old position of the entry that belongs at place i.
  for (int i = 0; i < obs.n; ++i) order[i] = static_cast<int>(keys[i] & 0xFFFFFFFFu);
  auto permute = [&](auto& v) {
    auto copy = v;
    for (int i = 0; i < obs.n; ++i) v[i] = copy[order[i]];
  };
  permute(obs.hkl);
  permute(obs.I);
  permute(obs.sigma);
  permute(obs.numor);
  permute(obs.tth);
  permute(obs.ang2);
  permute(obs.ang3);
  permute(obs.ang4);
  // Only Read_SXD fills these six arrays; after the other layouts they are empty and indexing them
  // would run past their end.
  if (static_cast<int>(obs.ivk.size()) == obs.n) {
    permute(obs.ivk);
    permute(obs.cod);
    permute(obs.lam);
    permute(obs.tt);
    permute(obs.absorption);
    permute(obs.tbar);
  }
}

Vec3f Calc_Normal_Beam_Vector(float lambda, float gamma, float omega, float nu) {
  using quellix::math::Cos_Deg;
  using quellix::math::Sin_Deg;
  // Diffracted minus incident beam direction, the incident one along y, divided by lambda, which
  // must not be 0. With all angles 0 the vector is zero.
  const Vec3f z1{Sin_Deg(gamma) * Cos_Deg(nu) / lambda, (Cos_Deg(gamma) * Cos_Deg(nu) - 1.0f) / lambda,
                 Sin_Deg(nu) / lambda};
  const float c = Cos_Deg(omega), s = Sin_Deg(omega);
  // Turns the vector about z by omega and leaves its z part alone. For lambda = 1, gamma = 90 and
  // nu = 0, z1 is (1, -1, 0), and omega = 90 turns it into (1, 1, 0).
  return {c * z1[0] - s * z1[1], s * z1[0] + c * z1[1], z1[2]};
}

}  // namespace sorbane
