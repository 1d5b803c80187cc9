// Reals shown in dialog fields through an edit format: the text a field shows for a model value,
// and the value an OK stores from a field's text. A text the user left as it was shown keeps the
// model's own value, so that an OK without an edit never rounds the model to the shown digits.
#pragma once

#include <string>
#include <string_view>

namespace tarnvale::editor {

// The value written with the edit format ("(f8.3)"), leading and trailing blanks removed.
std::string Field_Real_Text(double value, std::string_view format);

// The value a field's text stands for: model when the text (blanks aside) is the one
// Field_Real_Text gives for model, else the number read from the text. False (value left as
// model) when the text is not a number.
bool Field_Real_Value(const std::string& text, double model, std::string_view format, double& value);
// The same for a single-precision model field: the field is changed only by an edited text.
bool Store_Field_Real(const std::string& text, float& model, std::string_view format);

}  // namespace tarnvale::editor
