// Wendral's state, the resolution of its input file and the run sequence of its main routine.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "wendral.h"

namespace wendral {

namespace sys = quellix::system;

// Holds the run's shared state and drives the run from the command line to the exit status.
// Irreps_Main resets State, finds and opens the input, opens the two output files, has the reader
// fill State and then analyses the sites one after another. The routines pass their results
// through State, so the reset has to come first and the reader before the analysis. A Run_Stop
// thrown during reading or analysis is caught in Irreps_Main, which closes the units on that path
// too.
Wendral_State State;

void Reset_State() {
  // The fresh state has unsized tables, so the assignment must come before the Resize calls. The
  // sizes follow the index order used by the readers: (irrep, operator), (row, column, irrep,
  // operator) and (atom, site).
  State = Wendral_State{};
  State.Irrep_Char_Re.Resize(Max_Irreps, Max_Ops);
  State.Irrep_Char_Im.Resize(Max_Irreps, Max_Ops);
  State.Irrep_Amp.Resize(Max_Irrep_Dim, Max_Irrep_Dim, Max_Irreps, Max_Ops);
  State.Irrep_Phase.Resize(Max_Irrep_Dim, Max_Irrep_Dim, Max_Irreps, Max_Ops);
  State.Site_Atom_Label.Resize(Max_Site_Atoms, Max_Sites);
  State.Site_Atom_Generator.Resize(Max_Site_Atoms, Max_Sites);
  State.Site_Atom_Symm.Resize(Max_Site_Atoms, Max_Sites);
  State.Site_Atom_Pos.Resize(Max_Site_Atoms, Max_Sites);
  State.Group_K = quellix::reflections::Default_Group_K();
}

namespace {

void Console(std::string_view line) { std::cout << line << '\n'; }

}  // namespace

void Stop_Run(std::string_view message) {
  std::cout << message << '\n';
  // The listing is asked for first, so a stop before it is opened still reaches the console and
  // throws.
  if (sys::Is_Unit_Connected(Listing_Unit)) sys::Write_Record(Listing_Unit, message);
  throw Run_Stop{1};
}

void Resolve_Input_File(std::string_view given) {
  std::string code(given);  // a path, kept whole
  // The comment is cut before the trimming, so that "abc ! test" leaves "abc" without the blank.
  if (const auto bang = code.find('!'); bang != std::string::npos) code.erase(bang);
  code = std::string(quellix::strings::Trim_Blanks(code));
  // Only a "." in the last component of the path starts an extension.
  const auto slash = code.find_last_of("/\\");
  // Both kinds of slash end a directory. In "run.v2/abc" the search for a "." starts at "abc" and
  // finds none, so the whole path is kept as the code.
  const auto base_start = slash == std::string::npos ? 0 : slash + 1;
  // The first "." of the last component counts: "abc.smb" gives the code "abc", and "abc.1.smb"
  // gives "abc" as well, while the input file keeps its full name.
  const auto dot = code.find('.', base_start);
  if (dot != std::string::npos) {
    State.Input_File_Name = code;
    State.File_Code = code.substr(0, dot);
    return;
  }
  State.File_Code = code;
  // Here the choice depends on the files present: the .xtd file wins when both exist. The .smb
  // name is set without a test, and the main routine finds out whether that file is there.
  if (sys::File_Exists(code + ".xtd")) {
    State.Input_File_Name = code + ".xtd";
  } else {
    State.Input_File_Name = code + ".smb";
  }
}

// The text that relates the basis functions of a site to the moments or displacements.
void Explanatory_Text(int site) {
  const auto& s = State;
  // Polar_Vectors is 0 only after a BASIR line with AXI. The choice switches the wording between
  // magnetic moments m(L,j) and displacements d(L,j).
  const bool magnetic = s.Polar_Vectors == 0;
  auto w = [](std::string_view line) { sys::Write_Record(Listing_Unit, line); };
  const std::string dashes = " " + std::string(124, '-');
  w("");
  w(dashes);
  w(magnetic
        ? "                     General information relating the calculated basis functions with the magnetic structure"
        : "                     General information relating the calculated basis functions with the displacement vectors");
  w(dashes);
  w("");
  w("       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are ");
  w("       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
  std::string labels = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  // The labels come in the order of the atom index j, which is the j of Sk(j) and BsV(n,j) in the
  // text below.
  for (int j = 1; j <= s.Site_Num_Atoms[site]; ++j) {
    labels += std::string(quellix::strings::Trim_Blanks(s.Site_Atom_Label(j, site))) + " ";
  }
  w(labels);
  w("       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)");
  w("       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
  w("       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices");
  w("       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
  w("       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
  w(magnetic
        ? "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: "
        : "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: ");
  w("       ");
  w(magnetic ? "                                 m(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }"
             : "                                 d(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
  w("       ");
  w("       or for a single pair (k,-k)");
  w("       ");
  w(magnetic ? "                                 m(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}"
             : "                                 d(L,j) = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
  w("       ");
  w("       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
  w("            ");
  w("       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
  w(magnetic
        ? "       The components of m(L,j), Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c"
        : "       The components of d(L,j), Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
  w("       ");
  const auto& k = s.Kvec;
  // When k and -k are equivalent, 2k is a reciprocal lattice vector, so exp(-2pi.i.k.R) is +1 or
  // -1 for every lattice translation.
  if (s.K_Equiv_Minus_K) {
    w(sys::Write_Format("(a,f8.5,a,f8.5,a,f8.5,a)", "       In the present case k = (", k[0], ",", k[1], ",", k[2],
                        ") is equivalent to -k and all Sk(j) should be real"));
    // A squared length below 0.001, that is |k| under about 0.03, is taken as k = 0, where the
    // phase factor is 1 in every cell.
    if (k[0] * k[0] + k[1] * k[1] + k[2] * k[2] < 0.001f) {
      w("       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
    } else {
      auto nint = [](float x) { return static_cast<int>(x < 0 ? -std::floor(-x + 0.5f) : std::floor(x + 0.5f)); };
      // The exponent of -1 is 2k.R(L), so the components of 2k are rounded to integers. For k =
      // (1/2,0,0) they are 1, 0, 0 and the text reads "1 L1 + 0 L2 + 0 L3". Halves round away from
      // zero for either sign.
      const int h[3] = {nint(2 * k[0]), nint(2 * k[1]), nint(2 * k[2])};
      // A negative exponent takes the columns it needs: (-1) to an odd power is -1 either way.
      w("       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{" +
        std::to_string(h[0]) + " L1 + " + std::to_string(h[1]) + " L2 + " + std::to_string(h[2]) + " L3 }");
    }
  } else {
    w(sys::Write_Format("(a,f8.5,a,f8.5,a,f8.5,a)",
                        "       We consider only the propagation vector pair (k,-k) with k = (", k[0], ",", k[1], ",",
                        k[2], ")"));
  }
}

// Returns 1 when a file cannot be opened, otherwise the status of the Run_Stop that ended the run,
// or 0. An input with KVEC but no sites is still a normal end with status 0.
int Irreps_Main(int argc, char** argv) {
  Reset_State();
  Console("  ");
  Console("  ");
  Console("");
  Console("   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  Console("   +++ PROGRAM:Wendral (Version 5.00, July 2016)  +++");
  Console("   +++ Tarnvale suite: representation analysis    +++");
  Console("   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  Console("");
  Console(" ");

  std::string given;
  // Only the first argument is used, cut to 132 characters. A blank one counts as none and leads
  // to the prompt, whose answer is cut to 40.
  if (argc > 1) given = std::string(argv[1]).substr(0, 132);
  if (quellix::strings::Trim_Blanks(given).empty()) {
    std::cout << " => Code of the Input file (XX for XX.opr or XX.smb): " << std::flush;
    std::getline(std::cin, given);
    given = given.substr(0, 40);
  }
  Resolve_Input_File(given);

  int lines = 0;
  // A missing input file ends the run before the listing and the block file are opened: a run
  // of a mistyped code leaves no files, and replaces none left by an earlier run of that code.
  if (!sys::File_Exists(State.Input_File_Name)) {
    Console("  => Error opening the input file of code: " + State.File_Code);
    return 1;
  }
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  if (const int ier = sys::Open_Unit(Input_Unit, State.Input_File_Name, in); ier != 0) {
    Console("   IER:  " + std::to_string(ier));
    Console(" => Error opening the input file of code: " + State.File_Code);
    return 1;
  }
  // A first pass only counts the records. The unit must then be rewound, because Read_Input_File
  // reads the same unit from its start, with this count as its limit.
  std::string record;
  while (sys::Read_Record(Input_Unit, record) == 0) ++lines;
  sys::Rewind_Unit(Input_Unit);

  State.Listing_File_Name = State.File_Code + ".bsr";
  State.Block_File_Name = State.File_Code + ".tv";
  sys::Open_Options out;
  // Replace discards the results of an earlier run of the same code, which is why the input has to
  // be open by this point.
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  // The block file is not tried when the listing fails. Closing all units covers the input and a
  // listing that did open.
  if (sys::Open_Unit(Listing_Unit, State.Listing_File_Name, out) != 0 ||
      sys::Open_Unit(Block_Unit, State.Block_File_Name, out) != 0) {
    Console(" => Error opening the output files of code: " + State.File_Code);
    sys::Close_All_Units();
    return 1;
  }
  for (const char* line :
       {"   -------------------------------", "   Output of WENDRAL for Tarnvale", "   -------------------------------",
        "   The group of lines starting with the symbol of space groups and ",
        "   finishing with the last keyword BASI, may be pasted into the PCR file", "  "}) {
    sys::Write_Record(Block_Unit, line);
  }

  int status = 0;
  // Only Run_Stop is caught here; any other exception passes on to the caller of Irreps_Main.
  try {
    Read_Input_File(lines);
    if (!State.Kvec_Given) {
      const char* message = " => Calculation of IRreps omitted ... no KVEC keyword given! ";
      Console(message);
      sys::Write_Record(Listing_Unit, message);
      // Thrown within the try block so that this case shares the closing of the units below.
      throw Run_Stop{1};
    }
    if (State.Sites_Given) {
      const int sites = State.Num_Sites;
      for (int site = 1; site <= sites; ++site) {
        // The order within a site is fixed: Site_Rep holds one site at a time, and
        // Decompose_Site_Representation takes no site number but works on what was just
        // calculated. The next site replaces it, so the steps cannot be split into separate loops.
        Calc_Site_Representations(site);
        Decompose_Site_Representation();
        if (State.Long_Output) Explanatory_Text(site);
        Calc_Basis_Functions(site);
      }
    } else {
      const char* message = State.Too_Many_Sites
                                ? " => Calculation of basis functions omitted ... too many atoms given! "
                                : " => Calculation of basis functions omitted ... no ATOM keywords given! ";
      Console(message);
      sys::Write_Record(Listing_Unit, message);
    }
    // Reached only when nothing was thrown, so a stopped run does not announce a normal end.
    Console(" => Normal End ... Results in file: " + State.Listing_File_Name);
  } catch (const Run_Stop& stop) {
    status = stop.status;
  }
  // Both paths arrive here, so the listing written before an early stop is closed and kept.
  sys::Close_All_Units();
  return status;
}

}  // namespace wendral
