// The 3-D model window of the loaded pattern series: an OpenGL child window with menu 30002, the
// lit surface turned with the mouse and the wheel, spun by a 30 ms timer, lit and viewed through
// dialogs 130 and 123, scaled (131), described (132), coloured, printed and saved as a .w3d model.
#pragma once

namespace vistrell {

inline constexpr int Model3D_Menu = 30002, Light_Dialog = 130, View_Dialog = 123, Scale_Dialog = 131,
                     Model_Info_Dialog = 132;

// Opens the window on the series grid built by the caller, runs its loop, and on closing puts the
// main window back into its plot mode and redraws it.
void Model3D_Main();
// The current model drawn with the state's light, eye and render method.
void Model3D_Draw();
// The open light or view dialog refreshed: positions and the two small direction views.
void Model3D_Light_Diagram();
void Model3D_View_Diagram();
// The model built from the series grid and handed to the kit's 3-D module.
void Model3D_Make();

// Handle of the open window, -1 when it is closed.
int Model3D_Window_Handle();

// Registers the resources and the main window's command 40022.
void Install_Model3D();

}  // namespace vistrell
