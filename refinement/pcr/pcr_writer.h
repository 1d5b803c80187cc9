// The writer of the updated control file: the whole model written back as a control file that
// the reader takes again, over the control file read or as the run code with ".new".
#pragma once

#include <functional>
#include <string>

namespace tarnvale {

struct PCR_Phase_Type;

namespace pcr_writer {
// The factor that turns a held coordinate into the written one: along the layer axis of a layered
// phase the set-up holds fractions of a coordinate the file gives in angstroms (the cell length
// there); 1 elsewhere.
float Layer_Factor(const PCR_Phase_Type& f, int axis);
}  // namespace pcr_writer

// Writes the control file from the model: over <code>.pcr when Pcr is 1, else as <code>.new.
// The file is first written whole to a temporary file beside it and then renamed into place,
// so that a failure leaves the previous file intact. On failure the run error is set ("Error
// opening file: " and the name), a screen line shows it, and false is returned.
[[nodiscard]] bool Write_PCR_File();
// The same write over the file of that name, whatever Pcr holds (the editor's saves, which keep
// the model's Pcr for its runs).
[[nodiscard]] bool Write_PCR_File_Named(const std::string& name);

// The text of the control file for the model as it stands (what Write_PCR_File writes).
std::string PCR_File_Text();

// The value the reader takes from the field a one-value statement of `format` ("(F9.3)", say)
// writes for `value`: what a file written with it holds (a value read from the file keeps its own
// digits).
float Value_As_Written(float value, const char* format);

// The parameters that place the atoms of the rigid groups of rigid-body phase `ph` (origins,
// angles, internal coordinates) set to the values its atom lines give the reader, in the unit the
// model holds them in: the atoms placed from them are where the next run places them.
void Set_Rigid_Groups_As_Written(int ph);
// The atoms of the rigid groups of phase `ph` placed by `place` from the group parameters as the
// control file gives them (Set_Rigid_Groups_As_Written); the parameters then hold again the values
// they held before, so that only the atoms' x, y and z change.
void Place_Rigid_Groups_As_Written(int ph, const std::function<void()>& place);

// For every refined pattern, phase and limited parameter: a parameter that refines a cell
// parameter of the phase in that pattern gets the phase's cell limits as its limits.
void Refresh_Cell_Parameter_Limits();

// The next existing numbered data file of a sequential series: the digits after the last "_"
// (up to the extension's dot) counted up until name + extension exists; the name unchanged when
// no later numbered file exists or the name holds no such number.
std::string Advance_Data_File_Name(const std::string& name, const std::string& extension);

}  // namespace tarnvale
