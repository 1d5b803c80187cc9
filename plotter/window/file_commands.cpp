// The File menu's profile-file and recent-file commands.
#include "file_commands.h"

#include <array>

#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "preference_file.h"
#include "profile_file_commands.h"
#include "root_handler.h"

namespace vistrell {

void Install_File_Hooks() {
  // A start-up whose readers were given already (a test) keeps them.
  if (!Start_Up().open_prf_file) Start_Up().open_prf_file = [](const std::string& file) { Open_Prf_File(file); };
  if (!Start_Up().read_preferences) Start_Up().read_preferences = Read_Preferences_File;
}

void Register_File_Commands() {
  Install_File_Hooks();
  Recent_File_Loaders& loaders = Recent_Loaders();
  loaders.update_recent_files = Update_Recent_Files;
  loaders.load_data_file = [](const std::string& file) {
    if (Start_Up().load_data_file) Start_Up().load_data_file(file);
  };
  static constexpr std::array<int, 5> items{40038, 40067, 40068, 40069, 40070};
  for (int k = 1; k <= 5; ++k)
    Register_Root_Command(items[static_cast<std::size_t>(k - 1)], [k] {
      const std::string entry = State().Recent_Files[static_cast<std::size_t>(k)];
      Open_Recent_File(entry);
      Plot_ReMake();
    });
}

}  // namespace vistrell
