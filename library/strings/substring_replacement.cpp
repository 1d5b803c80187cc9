// Substring replacement in two modes: occurrence by occurrence, or by pieces when the
// replacement itself holds the searched text.
#include "strings/substring_replacement.h"

#include <algorithm>
#include <vector>

#include "strings/fixed_text.h"

namespace quellix::strings {
namespace {

constexpr std::string_view Piece_Warning = " => Warning! ... string too long to be fetch into the splitted_string";

// Replaces the first occurrence again and again, each search starting from the beginning.
// Only the text's own characters are searched: the blanks that pad the text after a shorter
// replacement are never part of a match, so replacing two blanks by one (or anything by a
// shorter text whose padding would re-create the match) still ends.
void Replace_Directly(std::string& text, std::string_view searched, std::string_view replacement) {
  const std::size_t length = text.size();
  std::size_t live = length;  // characters 0..live-1 are the text's own, the rest padding
  std::string joined;
  for (;;) {
    const std::size_t p = std::string_view(text).substr(0, live).find(searched);
    if (p == std::string_view::npos) return;
    joined.assign(text, 0, p);
    joined.append(replacement);
    joined.append(text, p + searched.size(), live - (p + searched.size()));
    live = std::min(length, joined.size());
    text = Fit_Text(joined, length);
  }
}

// Appends `part` without its trailing blanks to `text`, keeping at most `length` characters.
void Append_Cut(std::string& text, std::string_view part, std::size_t length) {
  text.append(part.substr(0, length - std::min(length, text.size())));
}

void Replace_By_Pieces(std::string& text, std::string_view searched, std::string_view replacement,
                       std::string& warning) {
  // A searched text of blanks only is sought with its declared length; it has no trimmed form.
  std::string_view found = Trim_Right(searched);
  if (found.empty()) found = searched;
  if (found.empty()) return;
  const std::size_t length = text.size();
  const std::size_t n = Len_Trim(text);

  std::vector<std::size_t> pos;
  for (std::size_t i = 0; i + found.size() <= n; ++i)
    if (text.compare(i, found.size(), found) == 0) pos.push_back(i);
  if (pos.empty()) return;

  // Pieces before, between and after the occurrences; overlapping occurrences leave an empty
  // piece between them.
  std::vector<std::string_view> pieces;
  const std::string_view all(text);
  std::size_t start = 0;
  for (std::size_t p : pos) {
    pieces.push_back(start < p ? all.substr(start, p - start) : std::string_view());
    start = p + found.size();
  }
  pieces.push_back(all.substr(start));

  std::string joined;
  joined.reserve(length);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    std::string_view piece = Trim_Right(pieces[k]);
    if (piece.size() > Replace_Piece_Length) {
      // A piece that does not fit its buffer loses its tail, and the caller is told so.
      piece = piece.substr(0, Replace_Piece_Length);
      warning.assign(Piece_Warning);
    }
    joined.resize(Len_Trim(joined));
    Append_Cut(joined, piece, length);
    if (k + 1 < pieces.size()) Append_Cut(joined, replacement, length);
  }
  text = Fit_Text(joined, length);
}

}  // namespace

void Replace_Substring(std::string& text, std::string_view searched, std::string_view replacement,
                       std::string& warning) {
  warning.clear();
  if (replacement.find(searched) != std::string_view::npos) Replace_By_Pieces(text, searched, replacement, warning);
  else Replace_Directly(text, searched, replacement);
}

}  // namespace quellix::strings
