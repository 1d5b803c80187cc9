// Dialogs by resource number: load, show (modal, modeless, semi-modeless, in a pane or as the
// client area), select, hide, unload; field values, states, ranges, tabs, colours and pictures;
// the exit-button and field-error queries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Loads a dialog (owned by a window when given) and makes it the current dialog.
void WDialogLoad(int dialog, std::optional<int> owner = std::nullopt);
// Shows the current dialog at x, y (-1, -1 centred), focus on field focus (0 the first). A modal
// show returns when a push button or the close box ends it (see Dialog_Info(Exit_Button)); the
// other types return at once and the buttons arrive as events.
void WDialogShow(int x = -1, int y = -1, int focus = 0, int type = 2);
void WDialogHide();
// The title of the current dialog's window, in place of its resource caption until it is
// unloaded (a dialog shown in a pane has no title of its own).
void WDialogTitle(std::string_view title);
// Unloads the given dialog, or the current one.
void WDialogUnload(std::optional<int> dialog = std::nullopt);
void WDialogSelect(int dialog);
int Dialog_Current();
// Item Exit_Button: the button that ended the last modal dialog, message box or chooser (1 OK
// or Yes, 2 Cancel or No); item Current_Dialog_Item: the current dialog.
int Dialog_Info(int item);
// The error of the last failed field or cell read (1 not a number or empty, 2 out of range),
// cleared by this query; 0 when the reads went well.
int Field_Error();

void WDialogPutString(int field, std::string_view text);
void WDialogGetString(int field, std::string& text);
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int& value);
// A real written with an edit format ("(f8.3)"); without one, in a short general form.
void WDialogPutReal(int field, double value, std::string_view format = "");
void WDialogGetReal(int field, float& value);
void WDialogGetReal(int field, double& value);
void WDialogPutCheckBox(int field, int state);
void WDialogGetCheckBox(int field, int& state);
// Selects a radio button; the get form gives the position (from 1) of the selected button in the
// group that starts at first.
void WDialogPutRadioButton(int field);
void WDialogGetRadioButton(int first, int& selected);
// Option lists and list boxes: the entries (n of them) with one selected (from 1, 0 none); the
// selection alone; the selection and its text.
void WDialogPutMenu(int field, const std::vector<std::string>& entries, int n, int selected);
void WDialogPutOption(int field, int selected);
void WDialogGetMenu(int field, int& selected, std::string* text = nullptr);
void WDialogPutTrackbar(int field, int value);
void WDialogGetTrackbar(int field, int& value);
void WDialogRangeTrackbar(int field, int low, int high);
void WDialogPutProgressBar(int field, int value);
void WDialogRangeProgressBar(int field, int low, int high);
void WDialogRangeInteger(int field, int low, int high);
void WDialogRangeReal(int field, double low, double high);
// Small and large steps of an integer or real spinner.
void WDialogSpinnerStep(int field, double small_step, double large_step);
// State Disabled (0), Enabled (1) or Read_Only (2) of a field.
void WDialogFieldState(int field, int state);
// Colours of a field as packed R + 256 G + 65536 B (-1 keeps one).
void WDialogColour(int field, int background, int foreground = -1);
// Tab control: the page on show, and a page's state (0 disabled, 1 enabled).
void WDialogSetTab(int tab, int page);
void WDialogGetTab(int tab, int& page);
void WDialogTabState(int tab, int page, int state);
// A picture file into a picture control, or its built-in picture back with an empty name.
void WDialogPutImage(int field, std::string_view file = "");
// Tree view: nodes by parent (0 for a top node, else the position from 1 of an earlier node).
void Dialog_Put_Tree(int field, const std::vector<int>& parents, const std::vector<std::string>& texts);
// The selected node's position (from 1, 0 none).
void Dialog_Get_Tree(int field, int& selected);

}  // namespace kit
