// File, directory and colour choosers of the kit, shown as nested loops over the kit's wait.
#include "choosers.h"

#include <QColorDialog>
#include <QFileDialog>

#include <filesystem>

#include "kit_state.h"
#include "message_box.h"
#include "system/paths.h"

namespace kit {

using namespace detail;

namespace {

// "Data Files|*.dat;*.xy|All|*.*|" in Qt's form, and the first pattern's extension.
QString Qt_Filter(std::string_view filter, std::string& first_extension) {
  // Parts are read in description and pattern pairs, so the empty part after the closing bar has
  // no partner and drops out. The example gives "Data Files (*.dat *.xy);;All (*.*)" and the
  // extension ".dat".
  QStringList parts = To_Q(std::string(filter)).split('|');
  QStringList out;
  for (int k = 0; k + 1 < parts.size(); k += 2) {
    QStringList patterns;
    for (QString p : parts[k + 1].split(';')) {
      p = p.trimmed();
      if (p.isEmpty()) continue;
      patterns << p;
      // The dot is kept so that the extension can be appended to a name directly. When no pattern
      // qualifies, first_extension stays as it came in.
      if (first_extension.empty() && p.startsWith("*.") && p != "*.*") first_extension = From_Q(p.mid(1));
    }
    out << parts[k].trimmed() + " (" + patterns.join(' ') + ")";
  }
  return out.join(";;");
}

// Without a window 0 the result is null, which Qt takes as a dialog without a parent.
QWidget* Main_Top() {
  Window_Record* main = Find_Window(0);
  return main != nullptr ? main->Top : nullptr;
}

// Runs a chooser as a nested loop; true when it was accepted.
bool Run_Chooser(QDialog& dialog) {
  // The finished signal comes on acceptance and on rejection alike, so the wait ends either way
  // and result() tells the two apart afterwards.
  bool done = false;
  QObject::connect(&dialog, &QDialog::finished, [&](int) { done = true; });
  dialog.setWindowModality(Qt::ApplicationModal);
  // The earlier modal window is put back after the wait, so one chooser can run on top of another;
  // the QPointer turns null if that window is destroyed meanwhile.
  QPointer<QWidget> previous = State().Active_Modal;
  State().Active_Modal = &dialog;
  dialog.show();
  Wait_Until([&]() { return done; });
  dialog.hide();
  State().Active_Modal = previous;
  return dialog.result() == QDialog::Accepted;
}

QStringList Chosen_Files(QFileDialog& dialog) {
  // A kit_answer property set on the dialog takes precedence over the files selected in it; an
  // unset property reads as an invalid QVariant.
  const QVariant answer = dialog.property("kit_answer");
  if (answer.isValid()) return answer.toStringList();
  return dialog.selectedFiles();
}

void Change_To_Directory_Of(const std::string& path, bool is_directory) {
  std::error_code ec;
  // A bare file name has an empty parent path, and the working directory then stays as it is. A
  // failed change comes back in ec instead of as an exception.
  const std::filesystem::path dir =
      is_directory ? std::filesystem::path(path) : std::filesystem::path(path).parent_path();
  if (!dir.empty()) std::filesystem::current_path(dir, ec);
  if (ec) Kit_Error(11, "cannot change to directory " + dir.string());
}

}  // namespace

void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title) {
  Ensure_Application();
  std::string extension;
  QFileDialog dialog(Main_Top(), Box_Text(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Qt's own overwrite question is off because it is asked further down, only under
  // Prompt_On_Overwrite and for the name with its extension already added.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilter(Qt_Filter(filter, extension));
  const bool save = (flags & Save_Dialog) != 0;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (save) {
    dialog.setFileMode(QFileDialog::AnyFile);
  } else if (flags & Multiple_Files) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode((flags & Must_Exist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  // Trailing blanks are cut, so a name of blanks alone counts as no starting point.
  std::string start = quellix::system::Native_Path(name);
  while (!start.empty() && start.back() == ' ') start.pop_back();
  if (!start.empty()) {
    if (std::filesystem::is_directory(start)) {
      dialog.setDirectory(To_Q(start));
    } else {
      const std::filesystem::path p(start);
      if (!p.parent_path().empty()) dialog.setDirectory(To_Q(p.parent_path().string()));
      dialog.selectFile(To_Q(p.filename().string()));
    }
  }
  if (!Run_Chooser(dialog)) {
    // This and the other early returns leave name as it was passed in, so the caller has to look
    // at Exit_Button.
    State().Exit_Button = 2;
    return;
  }
  QStringList files = Chosen_Files(dialog);
  std::vector<std::string> paths;
  for (const QString& f : files) paths.push_back(From_Q(f));
  if (paths.empty() || paths.front().empty()) {
    State().Exit_Button = 2;
    return;
  }
  // With ".dat", "run" becomes "run.dat" but "run.v2" already has an extension and stays. This
  // must come before the overwrite test, which has to see the final path.
  if (save && (flags & Append_Extension) && !extension.empty() && std::filesystem::path(paths[0]).extension().empty())
    paths[0] += extension;
  if ((flags & Must_Exist) && !save) {
    for (const std::string& p : paths)
      if (!std::filesystem::exists(p)) {
        WMessageBox(Ok_Only, Exclamation_Icon, 1, p + "\rThe file does not exist.", title);
        // The message box leaves its own answer in Exit_Button, so the cancel code must be written
        // after it. One missing file rejects the whole selection.
        State().Exit_Button = 2;
        return;
      }
  }
  if (save && (flags & Prompt_On_Overwrite) && std::filesystem::exists(paths[0])) {
    WMessageBox(Yes_No, Exclamation_Icon, 2, paths[0] + " already exists.\rDo you want to replace it?", title);
    if (State().Exit_Button != 1) {
      State().Exit_Button = 2;
      return;
    }
  }
  if (paths.size() == 1) {
    name = paths[0];
  } else {
    // Several files: the directory, then each name, every part after a NUL.
    name = std::filesystem::path(paths[0]).parent_path().string();
    for (const std::string& p : paths) {
      // Appending the literal "\0" with += would add nothing, hence push_back. "/d/a.xy" and
      // "/d/b.xy" give "/d", NUL, "a.xy", NUL, "b.xy", which must be read by size, not as a C
      // string.
      name.push_back('\0');
      name += std::filesystem::path(p).filename().string();
    }
  }
  if (flags & Dir_Change) Change_To_Directory_Of(paths[0], false);
  State().Exit_Button = 1;
}

void WSelectDir(int flags, std::string& directory, std::string_view title) {
  Ensure_Application();
  QFileDialog dialog(Main_Top(), Box_Text(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  std::string start = quellix::system::Native_Path(directory);
  while (!start.empty() && start.back() == ' ') start.pop_back();
  // A start that is not an existing directory is ignored, and the dialog opens at its default
  // place.
  if (!start.empty() && std::filesystem::is_directory(start)) dialog.setDirectory(To_Q(start));
  if (!Run_Chooser(dialog)) {
    State().Exit_Button = 2;
    return;
  }
  const QStringList chosen = Chosen_Files(dialog);
  if (chosen.isEmpty() || chosen.front().isEmpty()) {
    State().Exit_Button = 2;
    return;
  }
  directory = From_Q(chosen.front());
  if (flags & Dir_Change) Change_To_Directory_Of(directory, true);
  State().Exit_Button = 1;
}

void WSelectColour(int& red, int& green, int& blue) {
  Ensure_Application();
  // QColor needs components from 0 to 255; the mask keeps the low byte, so 300 becomes 44.
  QColorDialog dialog(QColor(red & 255, green & 255, blue & 255), Main_Top());
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (!Run_Chooser(dialog)) {
    State().Exit_Button = 2;
    return;
  }
  const QColor c = dialog.currentColor();
  red = c.red();
  green = c.green();
  blue = c.blue();
  State().Exit_Button = 1;
}

void WSelectColour(int& rgb) {
  // Red is the lowest byte: 33023 unpacks to 255, 128, 0.
  int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
  WSelectColour(r, g, b);
  // After a cancel rgb is not repacked, which would lose its bits above the lowest 24.
  if (State().Exit_Button == 1) rgb = r + 256 * g + 65536 * b;
}

}  // namespace kit
