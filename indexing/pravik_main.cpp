// The powder indexing program pravik06.
#include "pravik.h"
#include "system/units.h"

int main(int argc, char** argv) { return quellix::system::Finish_Output_Files(pravik::Run_Indexing(argc, argv)); }
