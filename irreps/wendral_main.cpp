// The irreducible-representation program: wendral [code or file name].
#include "wendral.h"
#include "system/units.h"

int main(int argc, char** argv) { return quellix::system::Finish_Output_Files(wendral::Irreps_Main(argc, argv)); }
