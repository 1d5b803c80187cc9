// The run of one Ombrel instruction: numors read (plain or .Z, decoded in-process), grouped,
// converted to patterns and written; or only their headers listed in the information file.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "instrument/calibration_files.h"
#include "instrument/lzw_decoder.h"
#include "instrument/numor_paths.h"
#include "instrument/numors_to_pattern.h"
#include "instrument/powder_numors.h"
#include "instrument/sxtal_numors.h"
#include "messages/console_messages.h"
#include "ombrel.h"
#include "ombrel_kc7.h"
#include "ombrel_volume.h"
#include "diffractometer/area_detector.h"
#include "instrument/instrument_description.h"
#include "patterns/column_formats.h"
#include "patterns/pattern_writers.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include <memory>
#include <type_traits>
#include "system/checked_files.h"

namespace ombrel {

namespace {

namespace fs = std::filesystem;
namespace qi = quellix::instrument;
using quellix::messages::Error_Message;
using quellix::system::Write_Format;

void Screen_And_Log(const std::string& line) {
  std::cout << line << '\n';
  Log << line << '\n';
}

// Both streams outlive the function that opens them. The information file is filled numor by numor
// while Read_Numors runs. The buffer file stays open from one instruction to the next, and while
// it is open Write_Group_Pattern adds each file name to it.
quellix::system::Checked_Ofstream Info_File;
quellix::system::Checked_Ofstream Buffer_File;

// The instrument name is used as typed: `-ins kb7` gives info_data_kb7.inf.
std::string Info_Name() { return "info_data_" + Options.Instrument + ".inf"; }

// Must run before Read_Numors, which writes a line for each numor as soon as it has read it. nmin
// and nmax are the ends of the whole sequence, so numbers lying between two blocks fall inside the
// range shown.
void Open_Info_File(int nmin, int nmax) {
  Info_File.open(Info_Name(), std::ios::trunc);
  Log << " => Information file: " << Info_Name() << '\n';
  const std::string inst = quellix::strings::Make_Upper_Case(Options.Instrument);
  if (Options.Year_Cycle_Valid) {
    // The group `a,i6.6` is repeated four times, so texts and numbers must alternate in this
    // order, with one text left for the end. Numbers are filled with zeros to six places: numor
    // 12341 appears as 012341.
    Info_File << Write_Format("(4(a,i6.6),a)", "  INFORMATION ABOUT NUMORS ", nmin, " TO ", nmax, " OF CYCLE",
                              Options.Cycle, " AND YEAR ", Options.Year, " FROM " + inst)
              << '\n'
              << "  " << std::string(67, '=') << '\n';
  } else {
    Info_File << Write_Format("(2(a,i6.6),a)", "  INFORMATION ABOUT NUMORS ", nmin, " TO ", nmax, " FROM " + inst)
              << '\n'
              << "  " << std::string(62, '=') << '\n';
  }
  Info_File << " \n";
  const std::string heading =
      Options.Powder_Mode
          ? "   Numor             Title                          Header                  Time(sec.)  Monitor    Tset    "
            "Treg  Tsample  Wavelength"
          : "   Numor          Title                                  Header                 Hmin    Kmin    Lmin      "
            "Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength";
  Info_File << heading << '\n';
  std::cout << heading << '\n';
}

void Info_Line(const qi::Powder_Numor_Type& num, bool read_failed) {
  const std::string title = quellix::strings::Fit_Text(num.title, 32),
                    header = quellix::strings::Fit_Text(num.header, 32);
  // After a failed read the numor still gets its line, but with number, title and header alone;
  // the measured values are left out because the reader may not have reached them.
  const std::string line =
      read_failed ? Write_Format("(i8,2(2x,a))", num.numor, title, header)
                  : Write_Format("(i8,2(2x,a),f8.2,f12.1,3f8.2,f12.5)", num.numor, title, header, num.time, num.monitor,
                                 num.conditions[0], num.conditions[1], num.conditions[2], num.wavelength);
  Info_File << line << '\n';
  std::cout << line << '\n';
}

// A single-crystal line is written whether or not the reader failed.
void Info_Line(const qi::SXTAL_Numor_Type& num, bool) {
  // The unnamed second parameter gives both overloads the same form, so that the template
  // Read_Numors can make one call for either type of record.
  const std::string line = Write_Format(
      "(i8,2(2x,a),3(3f8.2,2x),f12.5)", num.numor, quellix::strings::Fit_Text(num.title, 32),
      quellix::strings::Fit_Text(num.header, 32), num.hkl_min[0], num.hkl_min[1], num.hkl_min[2], num.hkl_max[0],
      num.hkl_max[1], num.hkl_max[2], num.conditions[0], num.conditions[1], num.conditions[2], num.wavelength);
  Info_File << line << '\n';
  std::cout << line << '\n';
}

// Ends the program with status 0, and Run_Instruction relies on that: nothing behind the call runs
// in information mode, so no pattern is built and later instructions of a file are not reached.
// The log is closed here because Finish_Program is not reached either.
[[noreturn]] void Close_Info_File() {
  quellix::system::Close_Written_Stream(Info_File, Info_File.path);
  std::cout << " => The information about read Numors are in file: " << Info_Name() << '\n';
  quellix::system::Close_Written_Stream(Log, Log.path);
  quellix::messages::Stop_Converter(0);
}

// The file name of group `group`: after the code, the temperature or the number of its first
// numor, or the group number; the detector and the extension of the output format.
std::string Name_Output_File(int group, const std::vector<qi::Powder_Numor_Type>& list,
                             const std::vector<int>& group_of, int num_read) {
  const Run_Options& o = Options;
  // Index of the first numor of the group, -1 when the group has none. A temperature label cannot
  // be made without a numor, so the name is then empty; the plain form uses the number 0.
  int first = -1;
  for (int i = 0; i < num_read; ++i)
    if (group_of[i] == group) {
      first = i;
      break;
    }
  std::string name;
  if (o.Label_Temperature) {
    if (first < 0) return {};
    // With code mykb7, numor 12341 and 295.3 K the text is first `mykb7_012341_ 295.3K`, the blank
    // coming from the field width of six. The steps below turn it into `mykb7_012341_295p3K`.
    name = Write_Format("(a,i6.6,a,f6.1,a1)", o.Code + "_", list[first].numor, "_", list[first].conditions[2], "K");
    // Searching from the end finds the point of the temperature, so a point inside the code is
    // left alone.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name[dot] = 'p';
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  } else if (o.Add_Numors) {
    // Several numors share the file, so it is named by its group: group 3 gives the ending
    // `_0003`.
    name = o.Code + "_" + Write_Format("(i4.4)", group);
  } else {
    name = o.Code + "_" + Write_Format("(i6.6)", first >= 0 ? list[first].numor : 0);
  }
  if (o.Detector > 0) name += "_Det_" + Write_Format("(i3.3)", o.Detector);
  // Without -fmt the extension is the one of format 1.
  if (!o.Format_Given || o.Output_Format == 1) name += ".xys";
  else if (o.Output_Format == 0 || o.Output_Format == 2) name += ".dat";
  return name;
}

// The buffer file code.buf that lists the files of a run of more than five groups; a buffer of
// an earlier instruction is closed complete.
void Open_Buffer_File(const std::string& code) {
  // Closed explicitly before the stream is used again, so that the earlier list is completed and
  // its writing checked.
  if (Buffer_File.is_open()) quellix::system::Close_Written_Stream(Buffer_File, Buffer_File.path);
  Buffer_File.open(code + ".buf", std::ios::trunc);
  Log << Write_Format("(/,a,/)", " => The buffer file: " + code + ".buf  has been created") << '\n';
}

// Works on the caller's pattern and on the global Options: the angles are shifted in place, and
// limits that were not given are overwritten. It must therefore run once per pattern.
void Write_Group_Pattern(quellix::patterns::Diffraction_Pattern& pattern, const std::string& name) {
  Run_Options& o = Options;
  Screen_And_Log(" => Writing file: " + name);
  if (Buffer_File.is_open()) Buffer_File << name << '\n';
  for (float& x : pattern.x) x += o.Zero_Shift;
  // Limits that were not given are taken anew from each pattern, so one group does not pass its
  // range on to the next.
  if (!o.Min_Given) o.Two_Theta_Min = pattern.x_min;
  if (!o.Max_Given) o.Two_Theta_Max = pattern.x_max;
  // One exclusion flag per point; cells beyond the list are kept.
  std::unique_ptr<bool[]> excluded(new bool[pattern.n_points]);
  // The index is tested first, which keeps the lookup inside the list when the pattern has more
  // points than there are flags. Point i belongs to the flag of cell number i + 1.
  for (int i = 0; i < pattern.n_points; ++i) excluded[i] = i < Max_Excluded_Cells && o.Excluded_Cells[i];
  // A span needs flags that lie one by one in memory; std::vector<bool> packs them and could not
  // be viewed this way, hence the plain array.
  const std::span<const bool> cells(excluded.get(), pattern.n_points);
  switch (o.Output_Format) {
    case 0: quellix::patterns::Write_Pattern_File(name, pattern, cells, o.Two_Theta_Min, o.Two_Theta_Max); break;
    case 1: quellix::patterns::Write_Pattern_XYS(name, pattern, cells, o.Two_Theta_Min, o.Two_Theta_Max); break;
    case 2: quellix::patterns::Write_Pattern_Free_Format(name, pattern, cells, o.Two_Theta_Min, o.Two_Theta_Max); break;
    default: break;
  }
}

// Reads the numors of the sequence into the list from its first position; returns the count read.
template <class Record>
int Read_Numors(std::vector<Record>& list, int nmin, int nmax, const std::string& inst) {
  const Run_Options& o = Options;
  // The list grows by the numors found, not by the numbers of the range: a wide range of which few
  // numors exist takes no room for the missing ones.
  list.clear();

  // Compressed numors are decoded into the library's private temporary directory and removed there.
  qi::Set_Default_Temp_Directory();
  // `k` is both the number of numors accepted and the index of the next free record. The list
  // holds k records, or k + 1 when the last read failed.
  int k = 0;
  // The count is kept in 64 bits, so a large step cannot overflow before it is compared with nmax.
  // Numor_Blocks has made sure that the step is at least 1, which lets the loop end; v lies
  // between nmin and nmax and fits an int.
  for (long long step = 0; nmin + step * o.Step <= nmax; ++step) {
    const int v = static_cast<int>(nmin + step * o.Step);
    bool in_block = false;
    for (int b = 0; b < o.Num_Blocks; ++b) in_block = in_block || (v >= o.Block_First[b] && v <= o.Block_Last[b]);
    // Numbers between the blocks are passed over without a message: with blocks 10 to 20 and 30 to
    // 40, the numbers 21 to 29 are not looked up.
    if (!in_block) continue;
    if (o.Skip_Multiples && o.Skip_Period > 0 && k >= 1 && k % o.Skip_Period == 0) continue;
    const std::string text = Write_Format("(i6.6)", v);
    std::string path = o.Data_Directory + text;
    std::string copy;
    // The plain file is preferred, and the .Z file is tried when there is no plain one. A numor
    // found in neither form is reported and left out; it does not stop the run.
    if (!Is_File(path)) {
      if (!Is_File(path + ".Z")) {
        Error_Message("The Numor " + path + " doesn't exist");
        continue;
      }
      // Without a temporary directory compressed numors are left out one by one, while plain ones
      // can still be read.
      if (!qi::Temp_Directory_Set) {
        Error_Message(qi::Err_Instrm_Data_Mess);
        continue;
      }
      // A name in `copy` also marks the file as a temporary one that has to be removed after
      // reading.
      copy = qi::Temp_Directory + text;
      qi::Reset_Instrm_Data_Error();
      if (!qi::Uncompress_Numor_File(path + ".Z", copy)) {
        Error_Message(qi::Err_Instrm_Data_Mess);
        continue;
      }
      path = copy;
    }
    // The error state is shared by the whole library, so it is cleared just before the call whose
    // result is tested below.
    qi::Reset_Instrm_Data_Error();
    // A new record is added when the last one was accepted; after a failed read the same record is
    // used again.
    if (static_cast<int>(list.size()) == k) list.emplace_back();
    Record& record = list[k];
    bool header_only = o.Info_Mode;
    // Just the branch that fits the record type is compiled. This is needed because the two
    // readers take different types, and an ordinary `if` would have to compile both calls.
    if constexpr (std::is_same_v<Record, qi::Powder_Numor_Type>)
      qi::Read_Powder_Numor(path, inst, record, &header_only);
    else qi::Read_SXTAL_Numor(path, inst, record, &header_only);
    // The copy is removed before the error test, so that a failed read does not leave it behind.
    // With the error code, a removal that fails does not throw and the run goes on.
    if (!copy.empty()) {
      std::error_code ec;
      fs::remove(copy, ec);
    }
    // Stands before the error test because a numor that could not be read is listed as well.
    if (o.Info_Mode) Info_Line(record, qi::Err_Instrm_Data);
    if (qi::Err_Instrm_Data) {
      Error_Message(qi::Err_Instrm_Data_Mess);
      continue;
    }
    ++k;
  }
  // Drops the extra record that stays at the end when the last read failed.
  list.resize(k);
  return k;
}

// The orientation and the detector of the instrument set in the library, then the volume.
bool Single_Crystal_Volume(const std::vector<qi::SXTAL_Numor_Type>& list, int num_read, const std::string& inst) {
  // The first numor supplies the matrix and the wavelength for the whole volume where the file of
  // -mat does not, so at least one must have been read.
  const Run_Options& o = Options;
  if (num_read < 1) {
    Error_Message("No numor was read: no volume can be built");
    return false;
  }
  std::cout << " => Now we have to construct I(qh,qk,ql)" << '\n';
  quellix::Mat3f ub{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ub[i][j] = o.UB_From_File ? o.UB_Matrix[i][j] : list[0].ub[i][j];
  // The wavelength of the file is used together with the matrix of the file, not alone; a file
  // without a fourth line leaves the wavelength to the first numor.
  const float wave = o.UB_From_File && o.Wavelength_From_File ? o.File_Wavelength : list[0].wavelength;
  qi::Combine_UB_Setting_Matrices(wave, ub);
  // Run_Instruction lets KE7, KF7 and KJ7 through, so the second value of each choice below is the
  // one for KE7 and KF7. These settings and the combined matrix must be in the library before
  // Build_HKL_Volume runs.
  const bool kj7 = inst == "KJ7";
  const float distance = kj7 ? 760.0f : 488.0f, hgap = kj7 ? 2.5f : 2.0f, vgap = kj7 ? 1.56f : 2.0f;
  const int nh = kj7 ? 640 : 32, nv = kj7 ? 256 : 32, type = kj7 ? 3 : 2;
  quellix::diffractometer::Set_Diffractometer_Settings(&distance, &hgap, &vgap, &nh, &nv, &type);
  return Build_HKL_Volume(list, num_read);
}

}  // namespace

// Processor time since the start of the program, not time of day. Run_Instruction takes
// differences of it, and Finish_Program prints it directly as the total.
double Cpu_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Parses, reads, groups and writes one instruction. The result false makes main stop the program
// with status 1, so the instructions that follow in a file are not run; files already written
// stay.
bool Run_Instruction(const std::string& instruction) {
  Log << " => Final command line: " << '\n' << "   " << instruction << '\n';
  const double t1 = Cpu_Seconds();
  int failed = 0;
  Get_Run_Options(instruction, failed);
  if (failed != 0) {
    Write_Usage_Text();
    std::cout << " => The input cmdline was: " << instruction << '\n';
    return false;
  }
  // Counted once the options are accepted, even if the run fails later. main uses the count to
  // tell a file that gave no instruction from one that did.
  ++Instructions_Run;
  Run_Options& o = Options;
  const std::string inst = quellix::strings::Make_Upper_Case(o.Instrument);
  // The sequence runs from the lowest to the highest number of all blocks, in whatever order they
  // were given: 30 to 40 and 10 to 20 give 10 to 40. Get_Run_Options guarantees at least one
  // block.
  int nmin = o.Block_First[0], nmax = o.Block_Last[0];
  for (int b = 0; b < o.Num_Blocks; ++b) {
    nmin = std::min(nmin, o.Block_First[b]);
    nmax = std::max(nmax, o.Block_Last[b]);
  }
  if (o.Info_Mode) Open_Info_File(nmin, nmax);
  if (!o.Powder_Mode) {
    std::vector<qi::SXTAL_Numor_Type> sx_list;
    const int sx_read = Read_Numors(sx_list, nmin, nmax, inst);
    // Ends the program before the instrument is checked, so headers can be listed for an
    // instrument whose data cannot be converted.
    if (o.Info_Mode) Close_Info_File();
    if (inst != "KE7" && inst != "KF7" && inst != "KJ7") {
      quellix::messages::Info_Message("Not yet implemented");
      return false;
    }
    return Single_Crystal_Volume(sx_list, sx_read, inst);
  }
  std::vector<qi::Powder_Numor_Type> list;
  const int num_read = Read_Numors(list, nmin, nmax, inst);
  if (o.Info_Mode) Close_Info_File();
  // Not one numor read (each missing or refused with its message): the instruction has failed.
  if (num_read == 0 && !o.Info_Mode) {
    Error_Message("No numor was read: no pattern can be written");
    return false;
  }

  // Grouping.
  std::vector<int> group_of(num_read, 0);
  std::vector<float> group_t(num_read, 0.0f);
  Log << Write_Format("(a,i6,a)", " => Allocated arrays for: ", num_read, " numors") << '\n';
  int groups = 0;
  if (num_read == 0) {
    groups = 0;
  } else if (!o.Add_Numors) {
    for (int i = 0; i < num_read; ++i) group_of[i] = i + 1;
    groups = num_read;
  } else if (o.Numors_Per_File > 0) {
    const int n = o.Numors_Per_File;
    // Consecutive numors share a group in the order they were read. With n = 3, indices 0 to 2 go
    // to group 1 and 3 to 5 to group 2. Missing numors are not in the list and take no place in a
    // group.
    for (int i = 0; i < num_read; ++i) group_of[i] = i / n + 1;
    groups = num_read / n;
    Log << Write_Format("(2(a,i6))", " => Number of files to be created by adding: ", n, " numors at a time:", groups)
        << '\n';
  } else if (o.Temperature_Window > 0.0f) {
    const float dt = o.Temperature_Window;
    float tmin = list[0].conditions[2], tmax = tmin;
    for (int i = 0; i < num_read; ++i) {
      tmin = std::min(tmin, list[i].conditions[2]);
      tmax = std::max(tmax, list[i].conditions[2]);
    }
    Log << Write_Format("(/,a,f8.4,a,/)", " => Adding numors by dT range: ", dt, " K") << '\n';
    // The centres start at the lowest temperature and lie 2 dT apart; this bound lets the loop run
    // until a window reaches the highest. For 10.0, 10.4 and 12.1 K with dT = 0.5 the centres are
    // 10, 11 and 12: the first two numors form group 1, the window at 11 is empty and 12.1 becomes
    // group 2.
    const float tupper = tmax + 2.0f * dt;
    int w = 1;
    for (float t0 = tmin; tupper > t0 + dt; t0 += 2.0f * dt) {
      bool any = false;
      for (int i = 0; i < num_read; ++i) {
        // The limits themselves are excluded: 10.5 K lies exactly dT = 0.5 from the centres 10 and
        // 11, belongs to neither and keeps group 0, which is caught after the loop.
        if (std::fabs(list[i].conditions[2] - t0) < dt) {
          group_of[i] = w;
          group_t[i] = list[i].conditions[2];
          any = true;
        }
      }
      // The number moves on after a window that took a numor, so empty windows leave no gaps in
      // the numbering of the files.
      if (any) ++w;
    }
    groups = w - 1;
    for (int i = 0; i < num_read; ++i)
      Log << Write_Format("(a,i6.6,a,i5,a,f8.3)", "      Numor: ", list[i].numor, "  Interval: ", group_of[i],
                          " Temperature(K): ", group_t[i])
          << '\n';
    // A numor left at 0 would be missing from every file. The instruction is refused here, before
    // any pattern is written, and the list shows which numor to look for.
    if (std::find(group_of.begin(), group_of.end(), 0) != group_of.end()) {
      Error_Message("Some Numors weren't selected to be added in a particular range");
      Log << '\n'
          << " => WARNING! Some Numors weren't selected to be added in a particular range (check the following list!)"
          << '\n';
      for (int i = 0; i < num_read; ++i)
        Screen_And_Log(Write_Format("(a,i6.6,a,i5)", "    Numor: ", list[i].numor, "  Interval: ", group_of[i]));
      return false;
    }
  } else {
    std::fill(group_of.begin(), group_of.end(), 1);
    groups = 1;
    Log << " => All Numors have been added in a single file" << '\n';
  }
  const double t2 = Cpu_Seconds();
  std::cout << Write_Format("(a,f8.2,a)", " => CPU-time for copying-reading data: ", t2 - t1, " seconds") << '\n';
  Log << Write_Format("(/,a,f8.2,a,/)", " => CPU-time for copying-reading data: ", t2 - t1, " seconds") << '\n';

  if (groups > 5) Open_Buffer_File(o.Code);

  // A group that cannot be built is reported and the others are still written, but the instruction
  // as a whole then counts as failed.
  bool all_written = true;
  std::vector<bool> active(num_read, false);
  for (int g = 1; g <= groups; ++g) {
    const std::string name = Name_Output_File(g, list, group_of, num_read);
    // All flags are set anew for each group, so none is left from the group before.
    for (int i = 0; i < num_read; ++i) active[i] = group_of[i] == g;
    qi::Calibration_Detector_Type calibration;
    bool calibration_read = false;
    if (inst == "KB7" || inst == "KL7" || inst == "KA7" || inst == "KD7" || inst == "KC7") {
      if (!o.Calibration_File.empty()) {
        qi::Reset_Instrm_Data_Error();
        qi::Read_Calibration_File(o.Calibration_File, inst, calibration);
        if (qi::Err_Instrm_Data) {
          // A calibration that cannot be read is reported and the pattern is built without it;
          // calibration_read stays false and no pointer to the calibration is passed on.
          Error_Message(qi::Err_Instrm_Data_Mess);
        } else {
          std::cout << " => Calibration file: " << o.Calibration_File << '\n';
          Log << '\n' << " => Calibration file: " << o.Calibration_File << '\n';
          calibration_read = true;
        }
      }
      // The options hold pointers to norm, calibration and o.Detector. These must live until the
      // pattern is built, so they are declared outside the blocks that set the pointers.
      qi::Numor_Pattern_Options po;
      float norm = 0.0f;
      // A value of 0.01 or less counts as not given and leaves norm_value at its default.
      if (o.Norm_Value > 0.01f) {
        norm = (inst == "KB7" || inst == "KL7") ? o.Norm_Signed : o.Norm_Value;
        po.norm_value = &norm;
      }
      if (inst == "KD7" && o.Detector > 0) po.bank = &o.Detector;
      if (calibration_read) {
        po.calibration = &calibration;
        if (inst == "KB7" || inst == "KL7") {
          // -ang goes before -prm: when both are given, the angles of the calibration file are
          // used and the cell order is not.
          po.use_cell_angles = o.Use_Cal_Angles;
          po.use_cell_order = !o.Use_Cal_Angles && o.Permute_Alphas;
        }
      }
      quellix::patterns::Diffraction_Pattern pattern;
      // Cleared again because a failed calibration leaves the error state set; without this line
      // the test below would take it for a failure of the pattern and write no file.
      qi::Reset_Instrm_Data_Error();
      if (inst == "KC7") {
        if (calibration_read) Write_Calibration_Image(calibration);
        // The detector exclusions of -dex and the percentage of -per are used for KC7 alone; the
        // cell exclusions of -cex are applied later, when the pattern is written.
        Build_KC7_Image(list, num_read, active, o.Excluded_Detectors, pattern, po.norm_value, o.Vertical_Percentage,
                        calibration_read ? &calibration : nullptr);
      } else {
        qi::Numors_To_Pattern(list, num_read, active, pattern, po);
      }
      // A pattern the library could not build gets no file.
      if (qi::Err_Instrm_Data || pattern.n_points <= 0) {
        Error_Message(qi::Err_Instrm_Data ? qi::Err_Instrm_Data_Mess
                                          : std::string("The pattern of ") + name + " has no points: no file written");
        all_written = false;
        continue;
      }
      Write_Group_Pattern(pattern, name);
    } else {
      quellix::messages::Info_Message("Not yet implemented");
      return false;
    }
  }
  return all_written;
}

void Finish_Program() {
  // The buffer file and the log are closed and the units flushed before Write_Failures is asked,
  // so that a failure at this late stage also leads to status 1. Both ways out end the program,
  // and Run in main relies on this function not returning.
  if (Buffer_File.is_open()) quellix::system::Close_Written_Stream(Buffer_File, Buffer_File.path);
  const std::string cpu = Write_Format("(a,f8.2,a)", " => Total CPU-time: ", Cpu_Seconds(), " seconds");
  Log << '\n' << " => Program Ombrel finished normally" << '\n' << cpu << '\n';
  quellix::system::Close_Written_Stream(Log, Log.path);
  // Normally only when every file of the run was written whole.
  quellix::system::Flush_All_Units();
  if (!quellix::system::Write_Failures().empty()) {
    std::cout << '\n' << " => Program Ombrel could not write all its output files" << '\n';
    quellix::messages::Stop_Converter(1);
  }
  std::cout << '\n' << " => Program Ombrel finished normally, look at the file: ombrel.log for details" << '\n';
  std::cout << cpu << '\n';
  quellix::messages::Stop_Converter(0);
}

}  // namespace ombrel
