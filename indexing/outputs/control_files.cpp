// The control files of the solutions for the refinement program: the question, the instrument
// menu, the resolution inputs (resolution file, the user's U V W), the background points and the
// file of each solution.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "../pravik.h"
#include "system/list_directed.h"
#include "system/paths.h"
#include "system/units.h"
#include "strings/trimming.h"
#include "structures/pcr_switch_codes.h"

namespace pravik {

namespace strings = quellix::strings;

namespace sys = quellix::system;

using namespace quellix::structures::pcr_codes;

namespace {

constexpr int Control_Unit = 25;
// Shared by the resolution file, vistrell.set and the background file, which are read one after
// the other: each reader must close the unit before the next one opens it.
constexpr int Resolution_Unit = 26;

}  // namespace

// Returns an empty string for a quiet run, for the end of the input and for a bare return alike.
// Callers therefore have to treat an empty answer as their default or as a refusal, and cannot
// tell the three apart.
std::string Console_Answer(std::string_view question, bool same_line) {
  if (Quiet_Screen) return "";
  // The view need not end in a null character, so its length is passed instead of using a C string
  // call.
  std::fwrite(question.data(), 1, question.size(), stdout);
  if (!same_line) std::fputc('\n', stdout);
  // A question without a line end could stay in the output buffer while the program already waits
  // for the answer.
  std::fflush(stdout);
  std::string line;
  if (!std::getline(std::cin, line)) line.clear();
  // Input with Windows line ends leaves a carriage return after getline, which would otherwise
  // count as part of the answer.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

namespace {

std::string Answer(std::string_view question, bool same_line) { return Console_Answer(question, same_line); }

// Free-format reals of a text; false when fewer can be read, or when a '/' before a number ends
// them ("0.5/2" was 0.5).
bool Read_Reals(const std::string& text, float* values, int count) {
  if (sys::Slash_Hides_Values(text)) return false;
  // Commas become blanks, so "1,2,3" and "1 2 3" read alike. An empty place is not a zero: "1,,3"
  // holds two numbers, and a request for three fails.
  std::string items = text;
  for (char& c : items)
    if (c == ',') c = ' ';
  std::istringstream in(items);
  for (int i = 0; i < count; ++i) {
    std::string word;
    // A failure at the second number leaves the first one already stored, so values may be used
    // only after true. Words beyond count are ignored.
    if (!(in >> word) || sys::Read_List(word, values[i]) != 0) return false;
  }
  return true;
}

// A position as read, in degrees 2-theta whatever the kind of the data.
float As_Two_Theta(float x) {
  // The conversion follows Bragg's law, with d for kind 3 and 1/d^2 for kind 4. With a wavelength
  // of 1.54, a d of 1.54 gives asin(0.5) = 30 degrees, so 60 in 2-theta. A position beyond the
  // reach of the wavelength gives 180, which keeps the argument of asin below 1. Options.WAVE must
  // already hold its default if the input gave 0.
  const float wave = Options.WAVE;
  switch (Options.ITYPE) {
    case 1: return 2.0f * x;
    case 3: return x > wave / 2.0f ? 2.0f * Rad_To_Deg * std::asin(wave / (2.0f * x)) : 180.0f;
    case 4:
      return x > 0 && x < 4.0f / (wave * wave) ? 2.0f * Rad_To_Deg * std::asin(wave * std::sqrt(x) / 2.0f) : 180.0f;
    default: return x;
  }
}

// The background points, x in degrees 2-theta. The two vectors grow together and must keep the
// same length, since the control file writes them in pairs.
struct Background_Table {
  bool defined = false;
  std::vector<float> x, y;
};

// Create_Solution_Input_Files rebuilds this table before its loop, and Write_Solution_PCR_File
// reads it for each solution.
Background_Table Background;

}  // namespace

// Takes the instrument values from keyword lines up to the first line that is neither a keyword
// nor a comment, which is read as the resolution line. Only the two flags are reset: a value whose
// line is missing or unreadable keeps what IRF_Data held before the call. The caller must test
// opened before using the data.
void Read_IRF_File() {
  IRF_Data_Type& irf = IRF_Data;
  irf.resolution_line_read = false;
  irf.opened = false;
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  const std::string name = std::string(strings::Trim_Right_Blanks_Tabs_CR(Settings.irf_file));
  if (name.empty() || !sys::File_Exists(name) || sys::Open_Unit(Resolution_Unit, name, in) != 0) return;
  irf.opened = true;
  std::string line;
  // The first record is a title: it is read and dropped, whatever it holds.
  if (sys::Read_Record(Resolution_Unit, line) != 0) {
    sys::Close_Unit(Resolution_Unit);
    return;
  }
  int number = 1;
  while (sys::Read_Record(Resolution_Unit, line) == 0) {
    ++number;
    line = std::string(strings::Trim_Left_Blanks_Tabs(line));
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    const std::string key = line.substr(0, 4);
    // A '/' before a number ends a line's numbers: they are not used, as numbers that cannot be
    // read are not, and the screen says so.
    if (key != "JOBT" && line.rfind("RKK", 0) != 0 && sys::Slash_Hides_Values(line)) {
      Write_Screen_Line(" !! A '/' ends the numbers of line " + std::to_string(number) + " of the " + name +
                        " file: they are not used !!");
      // Keyword lines are dropped here, but a resolution line goes on: it must still end the
      // reading, and Read_Reals below refuses its numbers, which leaves uvwxy unchanged.
      if (key == "THRG" || key == "CTHM" || key == "GEOM" || key == "PROF" || key == "ASYM" || key == "WAVE") continue;
    }
    std::string rest = line.size() > 4 ? line.substr(4) : "";
    for (char& c : rest)
      if (c == ',') c = ' ';
    std::istringstream items(rest);
    float v[4];
    // The word is matched by its beginning, in small letters or in capitals throughout. Another
    // word, or "Neu" in mixed case, leaves the radiation as it was.
    if (key == "JOBT") {
      std::string word;
      if (!(items >> word)) Write_Screen_Line(" !! JOBT item not defined !!");
      else if (word.rfind("neu", 0) == 0 || word.rfind("NEU", 0) == 0) irf.radiation = Job_Neutron;
      else if (word.rfind("xr", 0) == 0 || word.rfind("XR", 0) == 0) irf.radiation = Job_Xray;
    } else if (key == "THRG") {
      // The three numbers are kept in the order of the control file's columns: Thmin, Step, Thmax.
      if (Read_Reals(rest, v, 3)) irf.range = {v[0], v[1], v[2]};
    } else if (key == "CTHM") {
      if (Read_Reals(rest, v, 1)) irf.cthm = v[0];
    } else if (line.rfind("RKK", 0) == 0) {
    } else if (key == "GEOM") {
      std::string word;
      if (items >> word) {
        // Geometries are told apart by four letters, the flat plate by three, since its number may
        // be joined to the word: the first four letters of "psd15.0" are "psd1".
        const std::string w4 = word.substr(0, 4), w3 = word.substr(0, 3);
        std::string marker;
        if (w4 == "brag" || w4 == "BRAG" || w4 == "deby" || w4 == "DEBY") irf.geometry = Ilo_Bragg_Brentano;
        else if (w4 == "sync" || w4 == "SYNC") irf.geometry = Ilo_Synchrotron_Debye_Scherrer;
        else if (w4 == "trmb" || w4 == "TRMB") irf.geometry = Ilo_Transmission;
        else if (w4 == "trmf" || w4 == "TRMF") {
          irf.geometry = Ilo_Tilted_Transmission;
          // The number is looked for after the word as it is spelled in the line, so the marker
          // must have the same case. The geometries that take no number leave it empty and skip
          // the search below.
          marker = line.find("trmf") != std::string::npos ? "trmf" : "TRMF";
        } else if (w3 == "psd" || w3 == "PSD") {
          irf.geometry = Ilo_Flat_Plate_PSD;
          marker = line.find("psd") != std::string::npos ? "psd" : "PSD";
        }
        if (!marker.empty()) {
          std::string after = line.substr(line.find(marker) + marker.size());
          std::istringstream tail(after);
          std::string number;
          float value = 0;
          if (tail >> number) {
            // The number may follow the word directly (psd15.0) or after blanks.
            const std::size_t digits = number.find_first_of("+-.0123456789");
            if (digits != std::string::npos && sys::Read_List(number.substr(digits), value) == 0) irf.psd = value;
            else if (tail >> number && sys::Read_List(number, value) == 0) irf.psd = value;
          }
        }
      }
    } else if (key == "PROF") {
      std::string word;
      int profile = 0;
      if (items >> word && sys::Read_List(word, profile) == 0) {
        float shape[3];
        std::string remainder;
        // The rest of the stream is what follows the profile number, so the shape values must
        // stand on the same line.
        std::getline(items, remainder);
        const bool shapes = Read_Reals(remainder, shape, 3);
        // The profile and its shapes are taken together or not at all, so a new profile is not
        // paired with the shapes of another. Npr_TCH is the exception: it is accepted without
        // shapes and leaves irf.shape alone.
        if (shapes || profile == Npr_TCH) {
          irf.profile = profile;
          if (profile != Npr_TCH)
            for (int i = 0; i < 3; ++i) irf.shape[i] = shape[i];
        }
      }
    } else if (key == "ASYM") {
      if (Read_Reals(rest, v, 3)) irf.asymmetry = {v[0], v[1], v[2]};
    } else if (key == "WAVE") {
      // Two wavelengths and their ratio, in the order Write_Solution_PCR_File copies them.
      if (Read_Reals(rest, v, 3)) irf.wave = {v[0], v[1], v[2]};
    } else {
      float r[6];
      // Six numbers must be present although five are kept: a line of five leaves uvwxy unchanged.
      if (Read_Reals(line, r, 6)) irf.uvwxy = {r[0], r[1], r[2], r[3], r[4]};
      // For these profiles the shape values of the PROF line replace the fourth number of the
      // resolution line, and for Pearson VII the fifth as well. They become X and Y of the control
      // file, while shape[0] becomes Shape1. The PROF line must therefore come before the
      // resolution line.
      if (irf.profile == Npr_Pseudo_Voigt || irf.profile == Npr_PV_Axial) irf.uvwxy[3] = irf.shape[1];
      if (irf.profile == Npr_Pearson_VII) {
        irf.uvwxy[3] = irf.shape[1];
        irf.uvwxy[4] = irf.shape[2];
      }
      irf.resolution_line_read = true;
      // Reading stops here, so keyword lines placed after the resolution line have no effect.
      break;
    }
  }
  sys::Close_Unit(Resolution_Unit);
}

namespace {

// The control file holds the widths with four decimals: a width typed finer is said to be
// rounded, with the value the refinement will start from. Widths that are all 0 as written would
// give the refinement peaks of no width, which it refuses: W then takes the smallest width the
// field holds, and the screen says so.
void Show_Rounded_Widths(User_Resolution_Type& user) {
  const char* names[3] = {"U", "V", "W"};
  const float typed[3] = {user.U, user.V, user.W};
  bool all_zero = true;
  for (int i = 0; i < 3; ++i) {
    // The width is written in the file's format and read back, so the comparison is with the
    // number the refinement will see. 0.00804 comes back as 0.008 and is reported; 0.008 comes
    // back unchanged and passes silently.
    const std::string written = std::string(strings::Trim_Blanks(sys::Write_Format("(F8.4)", typed[i])));
    float back = 0;
    const bool read = sys::Read_List(written, back) == 0;
    all_zero = all_zero && read && back == 0.0f;
    if (read && back == typed[i]) continue;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", static_cast<double>(typed[i]));
    // all_zero covers the widths up to this one, so it speaks for all three only at W. There the
    // closing words are left out, because W is about to be replaced and the refinement will not
    // start from the value shown.
    Write_Screen_Line(std::string(" => ") + names[i] + " " + shown + " is written " + written +
                      " in the control files (four decimals)" +
                      (all_zero && i == 2 ? "" : ": the refinement starts from that width"));
  }
  if (!all_zero) return;
  user.W = 0.0001f;
  Write_Screen_Line(
      " => U, V and W are all 0.0000 as written, and the refinement cannot start from peaks of no width:"
      " W is written 0.0001, the smallest width the field holds; give the instrument's widths for a "
      "better start");
}

}  // namespace

// Looks first in the vistrell.set file of the directory named by VISTRELL, then asks the user. An
// answer that cannot be read does not set obtained, which the caller tests before it writes
// control files.
void Get_User_Resolution() {
  User_Resolution_Type& user = User_Resolution;
  const char* plotter = std::getenv("VISTRELL");
  // getenv returns null when the variable is not set, and a std::string must not be built from
  // null.
  std::string directory = plotter != nullptr ? std::string(strings::Trim_Right_Blanks_Tabs_CR(plotter)) : std::string();
  if (!directory.empty()) {
    if (directory.back() == '\\' || directory.back() == '/') directory.pop_back();
    const std::string path = sys::Join_Path(sys::Native_Path(directory), "vistrell.set");
    sys::Open_Options in;
    in.status = sys::File_Status::Old;
    in.action = sys::File_Action::Read;
    if (sys::File_Exists(path) && sys::Open_Unit(Resolution_Unit, path, in) == 0) {
      std::string key = "MY RESOLUTION PARAMETERS (U,V,W", line;
      bool done = false;
      if (Find_Key_Line(Resolution_Unit, key, line)) {
        std::string record;
        while (sys::Read_Record(Resolution_Unit, record) == 0) {
          if (!record.empty() && record[0] == '!') continue;
          float v[3];
          if (Read_Reals(record, v, 3)) {
            user.U = v[0];
            user.V = v[1];
            user.W = v[2];
            done = true;
          } else if (sys::Slash_Hides_Values(record)) {
            Write_Screen_Line(" !! A '/' ends the numbers of the resolution line of " + path +
                              ": they are not used !!");
          }
          // The first line after the key that does not begin with "!" decides. If its numbers
          // cannot be read, later lines are not tried and the question is asked instead.
          break;
        }
      }
      // Closed before the result is tested, so that the unit is free on both ways out.
      sys::Close_Unit(Resolution_Unit);
      if (done) {
        user.obtained = true;
        Show_Rounded_Widths(user);
        return;
      }
    }
  }
  std::string answer = Answer(" => Enter U,V,W instrumental resolution parameters: ", false);
  if (answer.size() > 16) answer.resize(16);
  // An empty answer, which a quiet run also gives, takes U = V = 0 and W = 0.02. These are exact
  // in four decimals and not all zero, so Show_Rounded_Widths has nothing to report.
  if (strings::Trim_Right_Blanks_Tabs_CR(answer).empty()) {
    user.U = 0.0f;
    user.V = 0.0f;
    user.W = 0.02f;
    user.obtained = true;
    return;
  }
  float v[3];
  if (Read_Reals(answer, v, 3)) {
    user.U = v[0];
    user.V = v[1];
    user.W = v[2];
    user.obtained = true;
    Show_Rounded_Widths(user);
  } else if (sys::Slash_Hides_Values(answer)) {
    Write_Screen_Line(" !! A '/' ends the numbers of U,V,W: they are not used !!");
  }
}

// Writes the control file of one solution; false means that it could not be opened. An
// instrument_choice of -1 takes the instrument from IRF_Data, another value is a row of the X-ray
// or neutron widths below. IRF_Data or User_Resolution, whichever the choice needs, Background and
// row.pass_shift must be filled before the call.
bool Write_Solution_PCR_File(const std::string& path, bool neutron_radiation, int instrument_choice,
                             const Table_Row& row, const std::string& space_group) {
  PCR_Template_Type t;
  const Indexing_Options_Type& o = Options;
  const IRF_Data_Type& irf = IRF_Data;
  if (instrument_choice == -1) {
    t.Job = irf.radiation;
    t.Scale = t.Job == Job_Neutron ? 1.0f : 0.0001f;
    t.Npr = irf.profile;
    t.Shape1 = irf.shape[0];
    // Wdt is the range over which a peak is calculated, in units of its width. Gaussian tails die
    // out fastest and need the least, 3; profiles with Lorentzian tails need more.
    t.Wdt = t.Npr == Npr_Gaussian ? 3.0f : (t.Npr == Npr_Pseudo_Voigt ? 8.0f : (t.Npr == Npr_TCH ? 10.0f : 7.0f));
    t.Cthm = irf.cthm;
    t.lambda1 = irf.wave[0];
    t.Lambda2 = irf.wave[1];
    t.Ratio = irf.wave[2];
    t.U = irf.uvwxy[0];
    t.V = irf.uvwxy[1];
    t.W = irf.uvwxy[2];
    t.X = irf.uvwxy[3];
    t.Y = irf.uvwxy[4];
    t.Asy3 = irf.asymmetry[0];
    t.Asy4 = irf.asymmetry[1];
    t.AsyLim = irf.asymmetry[2];
    t.Ilo = irf.geometry;
  } else {
    // In this branch X, Y, the asymmetry values and Ilo are not set, so they keep the initial
    // values of PCR_Template_Type.
    t.Job = neutron_radiation ? Job_Neutron : Job_Xray;
    t.Scale = neutron_radiation ? 1.0f : 0.0001f;
    t.Npr = neutron_radiation ? Npr_Gaussian : Npr_Pseudo_Voigt;
    t.Shape1 = neutron_radiation ? 0.0f : 0.25f;
    t.Wdt = neutron_radiation ? 3.0f : 7.0f;
    // An input without wavelengths on its wave line (a peak list of a pattern that named none)
    // was converted with WAVE: a control file of wavelength 0 would calculate nothing.
    t.lambda1 = o.lambda1 > 1e-5f ? o.lambda1 : o.WAVE;
    // Without a second wavelength the first is repeated, which makes the radiation a single line
    // for the Cthm test below. lambda1 must therefore be settled first.
    t.Lambda2 = o.lambda2 > 1e-5f ? o.lambda2 : t.lambda1;
    t.Ratio = o.ratio;
    // 0.79 is for a laboratory X-ray instrument with a single wavelength. A doublet such as 1.5406
    // and 1.5444 differs by 0.0038, more than 0.0001, and gets 0, as do neutrons and the
    // synchrotron, choice 2.
    t.Cthm =
        (!neutron_radiation && instrument_choice != 2 && std::fabs(t.lambda1 - t.Lambda2) < 0.0001f) ? 0.79f : 0.0f;
    // The rows are U, V, W by instrument_choice. The last row of both tables stands for the user's
    // own instrument, whose widths come from User_Resolution instead.
    static const float xray[4][3] = {{0, 0, 0}, {0.008f, -0.008f, 0.009f}, {0.0f, 0.0f, 0.002f}, {0, 0, 0}};
    static const float neutron[6][3] = {{0, 0, 0},
                                        {0.113f, -0.208f, 0.223f},
                                        {0.81f, -0.28f, 0.08f},
                                        {0.306f, -0.468f, 0.236f},
                                        {0.086f, -0.229f, 0.254f},
                                        {0, 0, 0}};
    const bool user = (!neutron_radiation && instrument_choice == 3) || (neutron_radiation && instrument_choice == 5);
    const float* uvw =
        neutron_radiation ? neutron[std::clamp(instrument_choice, 0, 5)] : xray[std::clamp(instrument_choice, 0, 3)];
    t.U = user ? User_Resolution.U : uvw[0];
    t.V = user ? User_Resolution.V : uvw[1];
    t.W = user ? User_Resolution.W : uvw[2];
  }
  // Excluded regions around the observed range, in 2-theta.
  float top = -1e30f, bottom = 1e30f;
  for (int j = 1; j <= Lines.N_read; ++j) {
    const float tt = As_Two_Theta(Lines.position_read[j]);
    top = std::max(top, tt);
    bottom = std::min(bottom, tt);
  }
  // A tenth of the observed range is kept free on both sides: lines from 10 to 60 give 5, and the
  // regions 0 to 5 and 65 to 180 are excluded. Lines from 2 to 52 would give -3 as the lower
  // bound, which becomes 0.1; an upper bound of 180 or more becomes 179.9.
  const float D = (top - bottom) / 10.0f;
  float low_high = bottom - D;
  if (!(low_high > 0)) low_high = 0.1f;
  float high_low = top + D;
  if (high_low >= 180.0f) high_low = 179.9f;
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  if (sys::Open_Unit(Control_Unit, path, out) != 0) {
    Write_Screen_Line(" ! ERROR OPENING THE " + path + " FILE !");
    return false;
  }
  const int u = Control_Unit;
  auto put = [&](const std::string& text) { sys::Write_Record(u, text); };
  const bool background = Background.defined;
  // Nba tells the refinement how many background lines to read, so it must equal the number of
  // points written below. With 0 the coefficients are written in their place.
  const int Nba = background ? static_cast<int>(Background.x.size()) : 0;
  put("COMM WPRAVIK04 solution (Automatic generated PCR file)");
  put("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  // The 2 after Nba is the number of excluded regions and must agree with the two region lines
  // written further down.
  put(sys::Write_Format("(5I4,A,I4,A)", t.Job, t.Npr, 1, Nba, 2, "   0   1   1   0", t.Ilo,
                        background ? "   1   0   0   0   0   0   0   0   1" : "    1   0   0   0   0   0   0   0   1"));
  put("!");
  put("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 Syo Prf Ins Rpa Sym Hkl Fou Sho Ana ");
  // The eleventh number, under Ins, is the code of the input's instrument line, or -99 when the
  // input had none.
  put(sys::Write_Format("(17I4)", 0, 0, 1, 0, 1, 0, 0, 0, 0, 3, o.instrument_code, 0, 0, -2, 0, 0, 0));
  put("! >>> WARNING: Please check CTHM value  <<<");
  put("! lambda1 Lambda2    Ratio   Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz");
  put(sys::Write_Format("(2F9.6,7F8.4)", t.lambda1, t.Lambda2, t.Ratio, 40.0f, t.Wdt, t.Cthm, 0.0f, t.AsyLim, 0.0f));
  put("!");
  put("!NCY  Eps R_at R_an R_pr R_gl     Thmin      Step     Thmax       PSD    Sent0");
  std::string cycles = sys::Write_Format("(I4,5F5.2)", 10, 0.3f, 1.0f, 1.0f, 1.0f, 1.0f);
  // The angular range and the detector value are known only from a resolution file. For a menu
  // instrument the line ends after R_gl.
  if (instrument_choice == -1)
    cycles += sys::Write_Format("(3F10.4,F10.2)", irf.range[0], irf.range[1], irf.range[2], irf.psd);
  put(cycles);
  put("!");
  if (background) {
    put("! >>> WARNING: Select manually background points to improve the quality of the background <<<");
    put("!  2Theta/TOF   Background");
    for (std::size_t i = 0; i < Background.x.size(); ++i)
      put(sys::Write_Format("(2F13.3)", Background.x[i], Background.y[i]));
  }
  put("!");
  put("! >>> WARNING: Extend the angular range to the whole measured pattern <<<");
  put("! Excluded regions (LowT  HighT)");
  put(sys::Write_Format("(2F12.2)", 0.0f, low_high));
  put(sys::Write_Format("(2F12.2)", high_low, 180.0f));
  put("!");
  put(sys::Write_Format("(I4,10X,A)", 0, "!Number of refined parameters"));
  put("!");
  put("!  Zero   Code   Sycos    Code   Sysin    Code  Lambda     Code");
  // The search takes 2-theta(true) = 2-theta(observed) + shift, the pass's shift and the refined
  // one; the refinement's Zero is the opposite, 2-theta(observed) = 2-theta(Bragg) + Zero.
  const float zero = -(row.pass_shift + row.zero_shift);
  // The negated sum of two zeros is a negative zero, which could be printed with a minus sign; the
  // test replaces it by a plain 0.
  put(sys::Write_Format("(F8.4,5(2X,F8.4))", zero == 0.0f ? 0.0f : zero, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  if (!background) {
    put("!");
    put("! Background coefficients");
    put("   50.0");
    put("    0.0");
  }
  put("!");
  put(" phase 1:");
  put("!");
  put("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
  // Nat is 0, so the phase has no atom lines. The profile number is repeated from the job line,
  // and the two must agree.
  put(sys::Write_Format("(3I4,3F4.1,5I4,2X,F10.2,3I4)", 0, 0, 0, 0.0f, 0.0f, 0.0f, 2, 0, 0, 0, 0, 0.0f, 0, t.Npr, 0));
  // In ASCII: a byte of a Windows code page is no character of a UTF-8 text, and "Laue" keeps
  // the line at the 78 characters of the other three.
  put("! >>> WARNING: The following space group corresponds to the Laue group     <<<");
  put("! >>> in the crystal system that has been found by PRAVIK06. Please check  <<<");
  put("! >>> carrefully possible extinctions and Bravais lattice to find the      <<<");
  put("! >>> correct space group.                                                 <<<");
  std::string symbol = space_group;
  // The symbol is padded to 32 characters so that the remark after it starts in the same column
  // for every group.
  symbol.resize(32, ' ');
  put(symbol + std::string(10, ' ') + "<--Space group symbol");
  put("!  Scale       Shape1      Bov     Str1     Str2     Str3    Strain-Model");
  put(sys::Write_Format("(G12.5,1X,F5.2,A)", t.Scale, t.Shape1, "   0.0000   0.0000   0.0000   0.0000       0"));
  put("     0.00000    0.00     0.00     0.00     0.00     0.00");
  put("!      U       V       W         X         Y     GauSiz   LorSiz Size-Model");
  put(sys::Write_Format("(5F8.4,A)", t.U, t.V, t.W, t.X, t.Y, "   0.00000   0.00000   0"));
  put("   0.00    0.00    0.00      0.00      0.00      0.00      0.00");
  put("!     a          b         c        alpha      beta       gamma");
  // The table gave the edges with four decimals and the angles with three, so the six decimals
  // here add no precision.
  put(sys::Write_Format("(6F11.6)", row.cell[0], row.cell[1], row.cell[2], row.cell[3], row.cell[4], row.cell[5]));
  // The zeros below the cell are its refinement codes, in keeping with the count of 0 refined
  // parameters above.
  put(sys::Write_Format("(6F11.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  put("!  Pref1  Pref2   Asy1    Asy2    Asy3     Asy4");
  put(sys::Write_Format("(6F8.5)", 1.0f, 0.0f, 0.0f, 0.0f, t.Asy3, t.Asy4));
  put(sys::Write_Format("(6F8.2)", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  sys::Close_Unit(u);
  return true;
}

// Settles the instrument, then the background, and last goes through the solution table. The
// instrument questions return early when an answer gives no usable choice, before the table is
// opened, so no control file is written in that case.
void Create_Solution_Input_Files(const std::string& code) {
  Indexing_Settings_Type& s = Settings;
  if (!s.pcr_choice_given) {
    const std::string answer = Answer(" => Create PCR input files for Tarnvale? (y/n): ", true);
    // Only an answer that begins with n or N means no. An empty one means yes, so a quiet run
    // without the setting creates the files.
    s.create_PCR_input_file = !(!answer.empty() && (answer[0] == 'n' || answer[0] == 'N'));
  } else {
    // The settings answer the question: say so, and where, so that a scripted answer meant for
    // the question is not taken as a surprise by the next one.
    Write_Screen_Line(std::string(" => Create PCR input files for Tarnvale: ") + (s.create_PCR_input_file ? "y" : "n") +
                      ", from the create_PCR_input_file line of " + Settings.settings_path);
    Write_Screen_Line(" => (edit that line to change the answer, or delete it to be asked again)");
  }
  if (!s.create_PCR_input_file) return;
  int instrument_choice = 1;
  bool neutron = false;
  if (!strings::Trim_Right_Blanks_Tabs_CR(s.irf_file).empty()) {
    Write_Screen_Line(" => Instrument: the resolution file " +
                      std::string(strings::Trim_Right_Blanks_Tabs_CR(s.irf_file)) + ", from the irf_file line of " +
                      Settings.settings_path);
    Write_Screen_Line(" => (delete that line to choose from the instrument menu again)");
    instrument_choice = -1;
    Read_IRF_File();
    if (!IRF_Data.opened) {
      // Values from a file that cannot be read would be the reader's leftovers: no control file.
      Write_Screen_Line(" ! ERROR OPENING THE " + std::string(strings::Trim_Right_Blanks_Tabs_CR(s.irf_file)) +
                        " FILE ! No PCR file is created.");
      return;
    }
  } else {
    static const char* menu[9] = {"  Conventionnal powder diffractometer",
                                  "  Synchrotron radiation",
                                  "  my X-Ray diffractometer",
                                  "  PC5 (NDQ) l=2.343A",
                                  "  PB5 (NDQ) l=2.42A",
                                  "  PA5 (NDQ) l=1.225A",
                                  "  KC7 (KVR) l=1.59A",
                                  "  my neutron diffractometer",
                                  "  Read IRF file"};
    Write_Screen_Line(" => Select the option among those below (give a number < 10, <cr>=1 ):");
    for (int i = 0; i < 9; ++i) Write_Screen_Line(sys::Write_Format("(9X,I2,A)", i + 1, menu[i]));
    std::string answer = Answer(" => Option:", false);
    if (answer.size() > 256) answer.resize(256);
    int option = 1;
    if (!strings::Trim_Right_Blanks_Tabs_CR(answer).empty()) {
      std::istringstream in(answer);
      std::string word;
      if (!(in >> word) || sys::Read_List(word, option) != 0) return;
    }
    if (option < 1 || option > 9) return;
    // Indexed by the menu number, so entry 0 is a filler. Options 2 and 5 both give 2, and the
    // neutron flag tells which table of widths it belongs to; option 9 gives -1, the resolution
    // file.
    static const int choices[10] = {0, 1, 2, 3, 1, 2, 3, 4, 5, -1};
    neutron = option >= 4 && option <= 8;
    instrument_choice = choices[option];
    if (option == 3 || option == 8) {
      Get_User_Resolution();
      if (!User_Resolution.obtained) return;
    }
    if (option == 9) {
      // The name is stored in the settings because Read_IRF_File takes it from there.
      s.irf_file =
          std::string(strings::Trim_Right_Blanks_Tabs_CR(Answer(" => Enter the name of the IRF file: ", true)));
      Read_IRF_File();
      if (!IRF_Data.opened) {
        Write_Screen_Line(" ! ERROR OPENING THE " + std::string(strings::Trim_Right_Blanks_Tabs_CR(s.irf_file)) +
                          " FILE ! No PCR file is created.");
        // A name that failed is removed, or a later call would take it for a configured file and
        // skip the menu.
        s.irf_file.clear();
        return;
      }
      if (!IRF_Data.resolution_line_read) return;
      Read_IRF_File();
    }
  }
  // Background points: the run's background file, else one point per observed line.
  Background = Background_Table{};
  const std::string background_path = code + "_background.xy";
  if (sys::File_Exists(background_path)) {
    sys::Open_Options in;
    in.status = sys::File_Status::Old;
    in.action = sys::File_Action::Read;
    if (sys::Open_Unit(Resolution_Unit, background_path, in) != 0) Report_File_Error(background_path, 0);
    std::string record;
    int line = 0, status = 0;
    while ((status = sys::Read_Record(Resolution_Unit, record)) == 0) {
      // Counted before comments are skipped, so that an error names the true line of the file.
      ++line;
      const std::string text = std::string(strings::Trim_Left_Blanks_Tabs(record));
      if (text.empty() || text[0] == '!' || text[0] == '#') continue;
      float v[2];
      Refuse_Hidden_Values(background_path, line, text, record);
      if (!Read_Reals(text, v, 2)) Report_File_Error(background_path, line, &record);
      // The positions in the background file are taken to be of the same kind as those of the
      // input: with ITYPE 3 they are d values.
      Background.x.push_back(As_Two_Theta(v[0]));
      Background.y.push_back(v[1]);
    }
    if (status > 0) Report_File_Error(background_path, line + 1);
    sys::Close_Unit(Resolution_Unit);
    // A file that holds nothing but comments leaves the table undefined, and the control files
    // then get background coefficients.
    Background.defined = !Background.x.empty();
  } else {
    for (int j = 1; j <= Lines.N_read; ++j) {
      Background.x.push_back(As_Two_Theta(Lines.position_read[j]));
      // Both arrays were filled together, one entry per data line. extra_2 holds the background
      // the input gives with ISUP 2 and is 0 otherwise, so the points then lie at zero height.
      Background.y.push_back(Lines.extra_2[j]);
    }
    Background.defined = true;
  }
  // The solutions from the table.
  const std::string table = code + ".ucp";
  std::string file_name, directory;
  Split_Path(Input_Name, file_name, directory);
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  if (sys::Open_Unit(Table_Unit, sys::Pending_Path(Run_Outputs, table), in) != 0) Report_File_Error(table, 0);
  Skip_Table_Header(Table_Unit, table);
  std::string record, symbol;
  // Both are row numbers of the table, compared with n below. n must therefore go on counting over
  // unreadable rows.
  const int best = Best_Solution_Row(), higher = Higher_Symmetry_Row();
  bool best_written = false, higher_written = false;
  for (int n = 1; sys::Read_Record(Table_Unit, record) == 0; ++n) {
    Table_Row row;
    if (!Read_Table_Row(record, row)) {
      Write_Screen_Line(" ! SOLUTION " + std::to_string(n) + " OF THE " + table +
                        " FILE CANNOT BE READ: NO PCR FILE IS WRITTEN FOR IT !");
      continue;
    }
    // These words and groups repeat those that Read_Table_Row accepts. A system added there but
    // not here would silently keep the symbol of the row before, since symbol outlives the loop
    // body.
    static const char* words[6] = {"Cubic", "Tetrag.", "Hexag.", "Orthorh.", "Monocl.", "Tricl."};
    static const char* groups[6] = {"P m 3 m", "P 4/m m m", "P 6/m m m", "P m m m", "P 2/m", "P -1"};
    for (int i = 0; i < 6; ++i)
      if (row.system == words[i]) symbol = groups[i];
    // The table has no column for the shift of the pass, so it is taken by row number, row 1 at
    // index 0. It has to be set before the control file is written, which adds it to the refined
    // shift.
    if (n <= static_cast<int>(Passes.row_pass_shift.size())) row.pass_shift = Passes.row_pass_shift[n - 1];
    const std::string name = Solution_File_Name(n, ".pcr");
    if (Write_Solution_PCR_File(directory + name, neutron, instrument_choice, row, symbol)) {
      Write_Screen_Line("");
      Write_Screen_Line(" ==> " + name + " file has been created (Tarnvale input file)");
      // Noted only after the file was written, so that the closing advice does not send the user
      // to a file that could not be opened.
      best_written = best_written || n == best;
      higher_written = higher_written || n == higher;
    }
    // Independent of the control file's success: a solution whose .pcr could not be opened still
    // gets its EXPO file.
    if (s.create_expo_input_file) {
      const std::string expo = Solution_File_Name(n, "_expo.in");
      Write_EXPO_Input_File(directory + expo, instrument_choice, row, symbol);
      Write_Screen_Line("");
      Write_Screen_Line(" ==> " + expo + " file has been created (EXPO input file)");
    }
  }
  sys::Close_Unit(Table_Unit);
  if (best_written) {
    Write_Screen_Line("");
    Write_Screen_Line(" ==> " + Solution_File_Name(best, ".pcr") +
                      " holds the solution of the highest figure of merit M(N): start the refinement from it");
  }
  if (higher_written)
    Write_Screen_Line(" ==> " + Solution_File_Name(higher, ".pcr") + " holds the best solution of a higher symmetry (" +
                      Solution_System_Word(higher) +
                      "): refine it too, and keep the cell that fits the pattern better");
}

}  // namespace pravik
