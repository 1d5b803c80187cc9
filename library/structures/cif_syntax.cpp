#include "structures/cif_syntax.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"

namespace quellix::structures {

namespace {

enum class Token_Kind { Tag, Value, Loop, Data, Save, Global, Stop };

// A token as it is cut: its text is a view of the line (or of the text field's lines joined),
// valid until the next token is cut, so that a value is copied once, into its place in the block.
struct Token {
  Token_Kind Kind = Token_Kind::Value;
  std::string_view Text;  // without its quotes
  bool Quoted = false;    // quoted or a text field
  int Line = 0;           // 0-based index of the line where the token starts
};

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool Starts_With_No_Case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (strings::Lower_Case_Char(text[i]) != prefix[i]) return false;
  return true;
}

// A data name or value shown in a message, cut so that the message keeps its line number.
std::string Shown(std::string_view text) {
  std::string out(text.substr(0, 40));
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

std::string Syntax_Error(int line, std::string_view what) {
  return " => CIF syntax error in line " + std::to_string(line + 1) + ": " + std::string(what);
}

Token_Kind Kind_Of_Bare_Word(std::string_view word) {
  if (word.front() == '_') return Token_Kind::Tag;
  if (Starts_With_No_Case(word, "data_")) return Token_Kind::Data;
  if (Starts_With_No_Case(word, "save_")) return Token_Kind::Save;
  if (word.size() == 5 && Starts_With_No_Case(word, "loop_")) return Token_Kind::Loop;
  if (word.size() == 7 && Starts_With_No_Case(word, "global_")) return Token_Kind::Global;
  if (word.size() == 5 && Starts_With_No_Case(word, "stop_")) return Token_Kind::Stop;
  return Token_Kind::Value;
}

// Splits lines[first..last] into tokens. A quoted value ends at its quote character followed by
// a blank or the end of the line, so O'Neil and 'it''s' stay one token as CIF 1.1 reads them.
// Each token goes to emit as it is cut; the cutting stops, successfully, when emit returns false.
template <class Emit>
bool Tokenize(const std::vector<std::string>& lines, int first, int last, Emit emit, std::string& message) {
  std::string field_text;  // the lines of a text field, joined
  int i = first;
  while (i <= last) {
    const std::string& line = lines[i];
    std::size_t pos = 0;
    if (!line.empty() && line[0] == ';') {
      // A text field runs to the next line that begins with a semicolon.
      field_text.assign(strings::Trim_Right(std::string_view(line).substr(1)));
      int k = i + 1;
      while (k <= last && (lines[k].empty() || lines[k][0] != ';')) {
        field_text.append("\n").append(strings::Trim_Right(lines[k]));
        ++k;
      }
      if (k > last) {
        message = Syntax_Error(i, "text field not closed by a line beginning with ';'");
        return false;
      }
      if (!emit(Token{Token_Kind::Value, field_text, true, i})) return true;
      i = k;
      pos = 1;  // the rest of the closing line holds further tokens
    }
    const std::string_view text = lines[i];
    while (pos < text.size()) {
      if (Is_Blank(text[pos])) {
        ++pos;
        continue;
      }
      if (text[pos] == '#') break;
      Token token;
      token.Line = i;
      const char c = text[pos];
      if (c == '\'' || c == '"') {
        std::size_t close = pos + 1;
        while (close < text.size() && !(text[close] == c && (close + 1 == text.size() || Is_Blank(text[close + 1]))))
          ++close;
        if (close >= text.size()) {
          message = Syntax_Error(i, std::string("quoted value not closed: ") + Shown(text.substr(pos)));
          return false;
        }
        token.Text = text.substr(pos + 1, close - pos - 1);
        token.Quoted = true;
        pos = close + 1;
      } else {
        std::size_t end = pos;
        if (c == '[') {
          // A list of CIF 2 ("[0 0 0]", "[0.5 [1 2] 0]") is one value, blanks and all, when it
          // closes on its line; otherwise the word stands alone as CIF 1 reads it.
          int depth = 0;
          for (std::size_t k = pos; k < text.size(); ++k) {
            if (text[k] == '[') ++depth;
            if (text[k] == ']' && --depth == 0) {
              if (k + 1 == text.size() || Is_Blank(text[k + 1])) end = k + 1;
              break;
            }
          }
        }
        if (end == pos)
          while (end < text.size() && !Is_Blank(text[end])) ++end;
        token.Text = text.substr(pos, end - pos);
        token.Kind = Kind_Of_Bare_Word(token.Text);
        pos = end;
      }
      if (!emit(token)) return true;
    }
    ++i;
  }
  return true;
}

}  // namespace

// The names are held in lower case: a name asked for in any case is compared letter by letter,
// without a lower-case copy of it.
int Cif_Loop::Column(std::string_view name) const {
  for (std::size_t k = 0; k < Names.size(); ++k)
    if (strings::Equal_Ignoring_Case(Names[k], name)) return static_cast<int>(k);
  return -1;
}

namespace {

// Builds the items and loops of a block from its tokens as they are cut, so that the values go
// straight into their loops. A failure found among the tokens ends the building; one that the
// tokens' own failure takes precedence over (a loop that lacks values) waits for their end.
class Block_Builder {
 public:
  // words_after(line): how many words the range holds from that line on, an upper bound of the
  // values a loop that starts there can have.
  Block_Builder(Cif_Block_Data& data, std::string& message, std::function<std::size_t(int)> words_after)
      : data_(data), message_(message), words_after_(std::move(words_after)) {}

  // Takes the next token; false when the block has failed and needs no more of them.
  bool Take(const Token& t) {
    switch (state_) {
      case State::Loop_Names:
        if (t.Kind == Token_Kind::Tag) {
          loop_.Names.push_back(strings::Make_Lower_Case(t.Text));
          return true;
        }
        if (loop_.Names.empty()) return Fail(Syntax_Error(loop_.Line, "loop_ without data names"));
        state_ = State::Loop_Values;
        [[fallthrough]];
      case State::Loop_Values:
        if (t.Kind == Token_Kind::Value) {
          // Room for the values: a little at first, then at once all that the rest of the
          // range can hold, so that a large loop is moved once at most as it grows.
          if (loop_.Values.empty()) {
            loop_.Values.reserve(std::min<std::size_t>(words_after_(t.Line), 4096));
          } else if (loop_.Values.size() == loop_.Values.capacity()) {
            loop_.Values.reserve(std::max(words_after_(t.Line) + loop_.Values.size(), 2 * loop_.Values.size()));
          }
          loop_.Last_Line = t.Line;
          Put_Value(t, loop_.Values.emplace_back());
          return true;
        }
        if (!Loop_Whole()) {
          state_ = State::Failing;  // unless the tokens fail themselves
          return true;
        }
        Keep_Loop();
        state_ = State::Free;
        return Take_Free(t);
      case State::After_Tag: {
        if (t.Kind != Token_Kind::Value) return Fail(No_Value_Message());
        Cif_Item& item = data_.Items.emplace_back();
        item.Name = strings::Make_Lower_Case(tag_);
        item.Line = tag_line_;
        Put_Value(t, item.Value);
        state_ = State::Free;
        return true;
      }
      case State::Failing: return true;  // only whether the tokens fail is still to be known
      case State::Failed: return false;
      case State::Free: break;
    }
    return Take_Free(t);
  }

  // The outcome once the tokens have ended (tokens_ok: the range was cut to its end).
  bool Finish(bool tokens_ok) {
    switch (state_) {
      case State::Failed: return false;
      case State::Failing:
        if (tokens_ok) message_ = Loop_Message();
        return false;
      case State::Loop_Names:
        if (loop_.Names.empty()) {
          message_ = Syntax_Error(loop_.Line, "loop_ without data names");
          return false;
        }
        Keep_Loop();
        return tokens_ok;
      case State::Loop_Values:
        // A value missing at the end of the range is the tokenizer's error, not the loop's.
        if (!Loop_Whole()) {
          if (tokens_ok) message_ = Loop_Message();
          return false;
        }
        Keep_Loop();
        return tokens_ok;
      case State::After_Tag:
        if (tokens_ok) message_ = No_Value_Message();
        return false;
      case State::Free: break;
    }
    return tokens_ok;
  }

 private:
  enum class State { Free, Loop_Names, Loop_Values, After_Tag, Failing, Failed };

  static void Put_Value(const Token& t, Cif_Value& value) {
    value.Text.assign(t.Text);
    value.Quoted = t.Quoted;
    value.Line = t.Line;
  }
  bool Take_Free(const Token& t) {
    switch (t.Kind) {
      case Token_Kind::Data:
      case Token_Kind::Save:
      case Token_Kind::Global:
      case Token_Kind::Stop: return true;
      case Token_Kind::Loop:
        loop_ = Cif_Loop{};
        loop_.Line = loop_.Last_Line = t.Line;
        state_ = State::Loop_Names;
        return true;
      case Token_Kind::Tag:
        tag_.assign(t.Text);
        tag_line_ = t.Line;
        state_ = State::After_Tag;
        return true;
      case Token_Kind::Value: return Fail(Syntax_Error(t.Line, "value " + Shown(t.Text) + " without a data name"));
    }
    return true;
  }
  bool Fail(std::string text) {
    message_ = std::move(text);
    state_ = State::Failed;
    return false;
  }
  bool Loop_Whole() const { return loop_.Values.size() % loop_.Names.size() == 0; }
  // The loop into the block, without the room its values did not take.
  void Keep_Loop() {
    if (loop_.Values.capacity() > 2 * loop_.Values.size() + 64) loop_.Values.shrink_to_fit();
    data_.Loops.push_back(std::move(loop_));
  }
  std::string Loop_Message() const {
    return Syntax_Error(loop_.Last_Line, "the loop of line " + std::to_string(loop_.Line + 1) + " has " +
                                             std::to_string(loop_.Values.size()) + " values for " +
                                             std::to_string(loop_.Names.size()) + " data names");
  }
  std::string No_Value_Message() const { return Syntax_Error(tag_line_, "data name " + Shown(tag_) + " has no value"); }

  Cif_Block_Data& data_;
  std::string& message_;
  State state_ = State::Free;
  std::function<std::size_t(int)> words_after_;
  Cif_Loop loop_;
  std::string tag_;  // the data name waiting for its value, as written
  int tag_line_ = 0;
};

}  // namespace

bool Parse_CIF_Lines(const std::vector<std::string>& lines, int first, int last, Cif_Block_Data& data,
                     std::string& message) {
  data = Cif_Block_Data{};
  message.clear();
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(lines.size()) - 1);
  // The words of the lines from each line to the last.
  std::vector<std::size_t> words(static_cast<std::size_t>(std::max(last - first + 2, 1)), 0);
  for (int i = last; i >= first; --i) {
    // A word starts at a character that is no blank after one that is (or at the line's start):
    // each character is tested with its neighbour alone, which the compiler vectorises.
    const std::string& line = lines[i];
    const std::size_t n = line.size();
    std::size_t count = n > 0 && !Is_Blank(line[0]) ? 1 : 0;
    for (std::size_t k = 1; k < n; ++k)
      count += static_cast<std::size_t>(static_cast<int>(!Is_Blank(line[k])) & static_cast<int>(Is_Blank(line[k - 1])));
    words[i - first] = words[i - first + 1] + count;
  }
  auto words_after = [&words, first](int line) { return words[static_cast<std::size_t>(line - first)]; };
  // What precedes a tokenizing error is still built, so that callers may use it.
  Block_Builder builder(data, message, words_after);
  const bool tokens_ok = Tokenize(
      lines, first, last, [&builder](const Token& t) { return builder.Take(t); }, message);
  return builder.Finish(tokens_ok);
}

const Cif_Value* Find_CIF_Value(const Cif_Block_Data& data, std::string_view name, int* line) {
  for (const Cif_Item& item : data.Items) {
    if (!strings::Equal_Ignoring_Case(item.Name, name)) continue;
    if (line) *line = item.Line;
    return &item.Value;
  }
  for (const Cif_Loop& loop : data.Loops) {
    const int column = loop.Column(name);
    if (column < 0 || loop.Rows() == 0) continue;
    if (line) *line = loop.Line;
    return &loop.At(0, column);
  }
  return nullptr;
}

const Cif_Loop* Find_CIF_Loop(const Cif_Block_Data& data, std::string_view name) {
  for (const Cif_Loop& loop : data.Loops)
    if (loop.Column(name) >= 0) return &loop;
  return nullptr;
}

bool Is_CIF_Numeric_Text(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < n && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i < n && text[i] == '(') {
    ++i;
    if (digits() == 0 || i >= n || text[i] != ')') return false;
    ++i;
  }
  return i == n;
}

bool Is_CIF_Unknown(const Cif_Value* value) {
  return value == nullptr ||
         (!value->Quoted && value->Text.size() == 1 && (value->Text[0] == '?' || value->Text[0] == '.'));
}

bool CIF_Number(const Cif_Value* value, float& number, float* su) {
  if (Is_CIF_Unknown(value)) return false;
  std::string_view text = value->Text;
  if (!Is_CIF_Numeric_Text(text)) return false;
  // The plus sign CIF allows is no part of the value; the rest is read as the line reader reads
  // its numbers, and the module's error is left clear.
  if (text[0] == '+') text.remove_prefix(1);
  float read = 0, sigma = 0;
  const bool ok = strings::Read_Number_Sigma_Word(text, read, sigma) && std::isfinite(read);
  strings::Reset_String_Error();
  if (!ok) return false;
  number = read;
  if (su) *su = sigma;
  return true;
}

std::vector<Cif_Block_Header> Locate_CIF_Blocks(const std::vector<std::string>& lines, int n_lines) {
  std::vector<Cif_Block_Header> blocks;
  n_lines = std::min(n_lines, static_cast<int>(lines.size()));
  bool in_text = false;
  bool previous_is_listed = false;
  for (int i = 0; i < n_lines; ++i) {
    const std::string_view line = lines[i];
    if (!line.empty() && line[0] == ';') {
      in_text = !in_text;
      continue;
    }
    if (in_text) continue;
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    if (start == line.size() || !Starts_With_No_Case(line.substr(start), "data_")) continue;
    std::size_t end = start;
    while (end < line.size() && !Is_Blank(line[end])) ++end;
    const std::string name(line.substr(start + 5, end - start - 5));
    if (previous_is_listed) blocks.back().End_Line = i - 1;
    previous_is_listed = strings::Make_Lower_Case(name) != "global";
    if (previous_is_listed) blocks.push_back({i, n_lines - 1, name});
  }
  return blocks;
}

}  // namespace quellix::structures
