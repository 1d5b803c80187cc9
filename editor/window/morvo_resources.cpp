#include "window/morvo_resources.h"

#include "resources.h"

namespace tarnvale::editor::window {

namespace {

kit::Menu_Entry Item(int id, const char* caption, const char* hint) {
  return kit::Menu_Entry{id, caption, hint, {}, false};
}

kit::Menu_Entry Popup(int id, const char* caption, std::vector<kit::Menu_Entry> entries) {
  return kit::Menu_Entry{id, caption, "", std::move(entries), false};
}

kit::Control Button(int id, const char* caption) {
  kit::Control c;
  c.Id = id;
  c.Kind = kit::Control_Kind::Push_Button;
  c.Caption = caption;
  return c;
}

kit::Control Label(int id, const char* caption) {
  kit::Control c;
  c.Id = id;
  c.Kind = kit::Control_Kind::Label;
  c.Caption = caption;
  return c;
}

}  // namespace

void Register_Editor_Resources() {
  kit::Menu_Resource menu;
  menu.Id = Main_Menu;
  menu.Entries = {
      Popup(
          40001, "&File",
          {Item(Menu_New, "&New", "New File"), Item(Menu_Open, "&Open ...", "Open File"),
           Item(Menu_Close, "&Close", "Close file"), Item(Menu_Save, "&Save", "Save File"),
           Item(Menu_Save_As, "Save &As...", "Save File as..."), Item(Menu_Reload, "&Reload", "Reload actual PCR File"),
           Item(Menu_Print, "&Print", "Print PCR File"), Item(Menu_Exit, "E&xit", "Exit")}),
      Popup(Menu_Editor, "Edit or View Files",
            {Item(40023, "Input Control File (.PCR)", "PCR File"), Item(40029, "Input Data File (.DAT)", "DAT File"),
             Item(40010, "Instrument Resolution File (.IRF)", "IRF File"),
             Item(40011, "Numerical Profile File (.SHP)", "SHP File"),
             Item(40019, "Intensity Correction File (.COR)", "COR File"),
             Item(40030, "Microstructural File (.MIC)", "MIC File"),
             Item(Menu_Unsaved, "Unsaved Input File", "Edit Temporal PCR"),
             Item(40025, "General Output File (.OUT)", "OUT File"),
             Item(40024, "Summary Information File (.SUM)", "SUM File"),
             Item(40026, "Background File (.BAC)", "BAC File"), Item(40027, "Profile Output File (.SUB)", "SUB File"),
             Item(40028, "Reflections Output File (.HKL)", "HKL File"),
             Item(40031, "Integrated Intensities File (.INT)", "INT File"),
             Item(40032, "Symmetry Output File (.SYM)", "SYM File"), Item(40033, "Atom List File (.ATM)", "ATM File"),
             Item(40034, "Distances/Angles/BVS File (.DIS)", "DIS File"),
             Item(40035, "Fourier Input File (.INP)", "INP File")}),
      Popup(
          40003, "&Tools",
          {Item(Menu_Helvox, "Helvox", "Crystallographic Calculator"), Item(Menu_Wendral, "Wendral", "Wendral Program"),
           Item(Menu_Tarnvale, "Tarnvale", "Tarnvale Program"), Item(Menu_Valdice, "Valdice", "Valdice Program"),
           Popup(Menu_User_Defined, "External Programs", {Item(Menu_First_Tool, "Empty", "")}),
           Popup(40014, "Conversions",
                 {Item(Menu_Cif, "CIF -> PCR", "Cif to Pcr"), Item(Menu_Ins, "INS -> PCR", "Shelx to Pcr")})}),
      Popup(40044, "Templates",
            {Item(Menu_Simple, "Simple Calculations ...", "Template for Simple Calculations"),
             Item(Menu_Irf_Template, "Instrumental Resolution File", "Template for IRF Files")}),
      Popup(40004, "&Help", {Item(Menu_Manual, "Manual", "Manual"), Item(Menu_About, "About...", "About")}),
      Item(Menu_Top_Exit, "E&xit", "Exit"),
  };
  kit::Register_Menu(menu);

  kit::Dialog_Resource main;
  main.Id = Main_Dialog;
  main.Caption = "";
  kit::Control picture;
  picture.Id = Main_Picture;
  picture.Kind = kit::Control_Kind::Picture;
  main.Controls.push_back(picture);
  kit::Control group;
  group.Kind = kit::Control_Kind::Group_Box;
  group.Caption = "Information";
  main.Controls.push_back(group);
  main.Controls.push_back(Label(Credit_Line, ""));
  const struct {
    int id;
    const char* caption;
    const char* explanation;
  } buttons[] = {
      {Button_General, "General", "Title, type of job: Rietveld, Integrated Intensities,  Simulated Annealing, ..."},
      {Button_Patterns, "Patterns",
       "Type of Patterns, profile, background, diffraction geometry, user-given scattering factors ..."},
      {Button_Phases, "Phases",
       "Phase name, type of calculations (JBT),  ATZ, contribution to patterns, symmetry, ..."},
      {Button_Refinement, "Refinement",
       "Number of cycles, relaxation factors, access to patterns and phases (atoms and profile) parameters"},
      {Button_Constraints, "Constraints", "Constraints definitions, adding, deleting, modifying..."},
      {Button_Restraints, "Box/Restraints",
       "Fixing range of parameters, distances, angles, magnetic moments and linear restraints"},
      {Button_Output, "Output",
       "Output options for patterns and phases:  Reflection lists, Fourier, distances, BVS..."},
  };
  for (const auto& b : buttons) {
    main.Controls.push_back(Button(b.id, b.caption));
    main.Controls.push_back(Label(0, b.explanation));
  }
  kit::Register_Dialog(main);
}

}  // namespace tarnvale::editor::window
