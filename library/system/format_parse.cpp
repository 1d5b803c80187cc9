// Parsing of Fortran-style format texts into item lists, and the cache of parsed formats.
#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>

#include "system/format_engine.h"

namespace quellix::system {
namespace {

// Widths, digit counts and repeat counts above this are refused: they only come from typing
// errors and would make the conversion buffers unbounded.
constexpr int Largest_Count = 1000;

// A single pass from left to right over the text: at_ only moves forward, apart from one step back
// in Width_Digits_Exponent, and items are appended to result_ as they are recognised. The text is
// viewed, not copied, so it must outlive the parser.
class Format_Parser {
 public:
  explicit Format_Parser(std::string_view text) : text_(text) {}

  // Moves the result out, so a parser object serves for one run. After a fault the items read so
  // far are still in it, and only status tells that they are incomplete.
  Parsed_Format Run() {
    Run_Items();
    return std::move(result_);
  }

 private:
  bool Run_Items() {
    Skip_Blanks();
    if (!Eat('(')) return Fail("a format must begin with \"(\"");
    int depth = 0;
    std::vector<int> open_items;
    // Index of the latest group opened at depth 0, or -1. In "(1x,3f10.4,2(1x,es12.4))" the items
    // are X, F, open, X, ES, close, so this becomes 2 and the open and close items get partners 5
    // and 2.
    int last_top_group = -1;
    for (;;) {
      Skip_Blanks();
      if (at_ >= text_.size()) return Fail("missing \")\" at the end of the format");
      const char c = text_[at_];
      // Commas are passed over wherever an item could start, so they are optional: "(1x,i3)" and
      // "(1xi3)" give the same items.
      if (c == ',') {
        ++at_;
        continue;
      }
      if (c == ')') {
        ++at_;
        if (depth == 0) break;
        const int open = open_items.back();
        open_items.pop_back();
        --depth;
        Format_Item close;
        close.edit = Edit::Group_Close;
        close.partner = open;
        // The open item could not know its partner when it was stored; it is filled in now, before
        // the push, while size() is still the index the close item will get.
        result_.items[open].partner = static_cast<int>(result_.items.size());
        result_.items.push_back(close);
        continue;
      }
      if (c == '\'' || c == '"') {
        if (!Literal(c)) return false;
        continue;
      }
      if (c == '/' || c == ':') {
        ++at_;
        Format_Item item;
        item.edit = c == '/' ? Edit::Slash : Edit::Colon;
        result_.items.push_back(item);
        continue;
      }
      // An optional (possibly signed, for kP) number, then a descriptor or a group.
      bool negative = false;
      bool has_number = false;
      int number = 0;
      if (c == '+' || c == '-') {
        negative = c == '-';
        ++at_;
        Skip_Blanks();
        if (!Read_Number(number)) return Fail("a sign must be followed by a scale factor");
        has_number = true;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        if (!Read_Number(number)) return false;
        has_number = true;
      }
      Skip_Blanks();
      if (at_ >= text_.size()) return Fail("missing \")\" at the end of the format");
      const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[at_])));
      if (negative && d != 'P') return Fail("only a scale factor may be negative");
      if (d == '(') {
        ++at_;
        // The number is tested together with has_number because 0 also stands for "none written":
        // "(" alone means once, "0(" is refused.
        if (has_number && number == 0) return Fail("a group repeat count must be positive");
        Format_Item open;
        open.edit = Edit::Group_Open;
        open.repeat = has_number ? number : 1;
        if (depth == 0) last_top_group = static_cast<int>(result_.items.size());
        open_items.push_back(static_cast<int>(result_.items.size()));
        result_.items.push_back(open);
        if (++depth > Deepest_Nesting) return Fail("groups are nested too deeply");
        continue;
      }
      // Only a slash after a number arrives here, as in "3/"; a bare one was taken further up.
      if (d == '/') {
        ++at_;
        Format_Item item;
        item.edit = Edit::Slash;
        item.repeat = has_number ? number : 1;
        result_.items.push_back(item);
        continue;
      }
      if (d == '\'' || d == '"') return Fail("a literal cannot take a repeat count");
      // The letter is consumed before the call, so Descriptor finds at_ on the character after it.
      // Two-letter descriptors and the H text rely on this.
      ++at_;
      if (!Descriptor(d, has_number, negative ? -number : number)) return false;
    }
    Skip_Blanks();
    if (at_ < text_.size()) return Fail("text after the closing \")\" of the format");
    // Without an inner group, processing restarts at item 0, the start of the format.
    result_.reversion_item = last_top_group < 0 ? 0 : last_top_group;
    return true;
  }

  // Returns false so that a caller can record the fault and leave in one statement. At most 100
  // characters of the format are quoted.
  bool Fail(std::string_view why) {
    result_.status = IO_Format_Syntax;
    result_.message = "Format error: ";
    result_.message += why;
    result_.message += " in \"";
    result_.message += text_.substr(0, 100);
    result_.message += "\"";
    return false;
  }

  void Skip_Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }

  // Blanks before the character are consumed even when it does not match.
  bool Eat(char c) {
    Skip_Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool Next_Is_Digit() {
    Skip_Blanks();
    return at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]));
  }

  // An unsigned decimal number; blanks between its digits are ignored as Fortran does.
  bool Read_Number(int& value) {
    // False means either that no digit was found, with status untouched, or that the number was
    // too large, with status set. The limit is tested after each digit, so value never gets beyond
    // 10009 and cannot overflow. "1 0" reads as 10.
    value = 0;
    bool any = false;
    for (;;) {
      Skip_Blanks();
      if (at_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[at_]))) break;
      value = value * 10 + (text_[at_] - '0');
      any = true;
      ++at_;
      if (value > Largest_Count) {
        return Fail("a number is larger than 1000");
      }
    }
    return any;
  }

  // Reads characters directly, without Skip_Blanks, so blanks inside the quotes are kept. 'it''s'
  // is stored as it's. The item holds a position in literals, not a pointer, since that string may
  // move as it grows: 'ab','cde' gives the slices (0, 2) and (2, 3).
  bool Literal(char quote) {
    ++at_;
    Format_Item item;
    item.edit = Edit::Literal;
    item.literal_begin = static_cast<int>(result_.literals.size());
    for (;;) {
      if (at_ >= text_.size()) {
        return Fail("a literal text is not closed");
      }
      const char c = text_[at_++];
      if (c == quote) {
        if (at_ < text_.size() && text_[at_] == quote) {
          result_.literals.push_back(quote);
          ++at_;
          continue;
        }
        break;
      }
      result_.literals.push_back(c);
    }
    item.literal_length = static_cast<int>(result_.literals.size()) - item.literal_begin;
    result_.items.push_back(item);
    return true;
  }

  // w[.d[Ee]] after a data descriptor letter; every part optional here, checked by the caller.
  bool Width_Digits_Exponent(Format_Item& item, bool allow_exponent) {
    // Without a digit the width stays -1 and no "." is looked for; Data decides which descriptors
    // may go without a width.
    if (Next_Is_Digit() && !Read_Number(item.width)) return false;
    if (item.width >= 0 && Eat('.')) {
      if (!Read_Number(item.digits)) {
        return Fail("a digit count must follow \".\"");
      }
      if (allow_exponent) {
        Skip_Blanks();
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
          // Next_Is_Digit may also skip blanks, so the position of the E itself is kept to return
          // to. "e10.3e2" has an exponent width of 2, while in "e10.3es12.4" the second E starts a
          // new descriptor.
          const std::size_t mark = at_;
          ++at_;
          if (!Next_Is_Digit()) {
            at_ = mark;  // an E that begins the next descriptor
          } else if (!Read_Number(item.exponent)) {
            return false;
          } else if (item.exponent == 0) {
            return Fail("an exponent width must be positive");
          }
        }
      }
    }
    return true;
  }

  // A repeat count is stored in the one item rather than by copying it: "3f10.4" is a single item
  // with repeat 3.
  bool Data(Edit edit, bool has_number, int number) {
    Format_Item item;
    item.edit = edit;
    if (has_number) {
      if (number == 0) {
        return Fail("a repeat count must be positive");
      }
      item.repeat = number;
    }
    const bool real_like = edit == Edit::F || edit == Edit::E || edit == Edit::ES || edit == Edit::D || edit == Edit::G;
    // Only E, ES and G take an exponent width. After F or D an E is left for the next descriptor,
    // so "f8.3e12.4" is F8.3 followed by E12.4.
    if (!Width_Digits_Exponent(item, edit != Edit::F && edit != Edit::D && real_like)) return false;
    switch (edit) {
      case Edit::I:
        if (item.width < 0) return Fail("I needs a width");
        // Width 0 sets no upper limit for m, so "i0.4" passes and "i4.5" is refused; an absent m
        // is -1 and passes too.
        if (item.width > 0 && item.digits > item.width) return Fail("Iw.m needs m not above w");
        break;
      case Edit::F:
      case Edit::E:
      case Edit::ES:
      case Edit::D:
        if (item.width < 0) return Fail("a real descriptor needs a width");
        if (item.width == 0 && edit != Edit::F) return Fail("a zero width is allowed for I, F and G only");
        if (item.digits < 0) item.digits = 0;  // "F10" is taken as "F10.0"
        break;
      case Edit::G:
        if (item.width < 0) return Fail("G needs a width");
        break;
      case Edit::L:
        if (item.width <= 0) return Fail("L needs a positive width");
        break;
      case Edit::A:
        // A bare A keeps width -1 and is accepted; only a written 0 is refused.
        if (item.width == 0) return Fail("A needs a positive width");
        break;
      default: break;
    }
    result_.has_data_edit = true;
    result_.items.push_back(item);
    return true;
  }

  bool Position(Edit edit, bool has_number, int number) {
    Format_Item item;
    item.edit = edit;
    if (edit == Edit::X) {
      // The number before X goes into width, not repeat: "3x" has width 3 and repeat 1.
      item.width = has_number ? number : 1;
    } else {
      if (has_number) return Fail("a tab takes its column after the letter");
      if (!Read_Number(item.width)) return Fail("a tab needs a column count");
      // Columns of T count from 1, whereas TL and TR are distances and may be 0.
      if (edit == Edit::T && item.width == 0) return Fail("T needs a positive column");
    }
    result_.items.push_back(item);
    return true;
  }

  bool Simple(Edit edit, bool has_number) {
    if (has_number) return Fail("this descriptor takes no number");
    Format_Item item;
    item.edit = edit;
    result_.items.push_back(item);
    return true;
  }

  // Looks at the next letter without consuming it; the caller advances at_ once it accepts the
  // letter. The '\0' at the end of the text matches none of the letters tested.
  char Peek_Upper() {
    Skip_Blanks();
    if (at_ >= text_.size()) return '\0';
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[at_])));
  }

  bool Descriptor(char letter, bool has_number, int number) {
    switch (letter) {
      case 'I': return Data(Edit::I, has_number, number);
      case 'F': return Data(Edit::F, has_number, number);
      case 'D': return Data(Edit::D, has_number, number);
      case 'G': return Data(Edit::G, has_number, number);
      case 'A': return Data(Edit::A, has_number, number);
      case 'L': return Data(Edit::L, has_number, number);
      case 'E': {
        const char next = Peek_Upper();
        if (next == 'S') {
          ++at_;
          return Data(Edit::ES, has_number, number);
        }
        if (next == 'N') return Fail("EN editing is not supported");
        return Data(Edit::E, has_number, number);
      }
      case 'X': return Position(Edit::X, has_number, number);
      case 'T': {
        const char next = Peek_Upper();
        if (next == 'L' || next == 'R') {
          ++at_;
          return Position(next == 'L' ? Edit::TL : Edit::TR, has_number, number);
        }
        return Position(Edit::T, has_number, number);
      }
      case 'P': {
        if (!has_number) return Fail("P needs a scale factor before it");
        Format_Item item;
        item.edit = Edit::Scale;
        // A factor of -1 is stored as -1, the value that means "absent" in other items. Here it is
        // a real factor, because P without a number has just been refused. No comma is needed
        // after it: "1pe12.4" is a scale of 1, then E12.4.
        item.width = number;
        result_.items.push_back(item);
        return true;
      }
      case 'B': {
        const char next = Peek_Upper();
        if (next != 'N' && next != 'Z') return Fail("B must be followed by N or Z");
        ++at_;
        return Simple(next == 'N' ? Edit::Blank_Null : Edit::Blank_Zero, has_number);
      }
      case 'S': {
        const char next = Peek_Upper();
        if (next == 'P' || next == 'S') {
          ++at_;
          return Simple(next == 'P' ? Edit::Sign_Plus : Edit::Sign_Suppress, has_number);
        }
        return Simple(Edit::Sign_Default, has_number);
      }
      case 'H': {
        if (!has_number || number == 0) return Fail("H needs a character count");
        // The count covers the raw characters right after the H, blanks and quotes included: "5hab
        // cd" stores "ab cd". The number cannot be negative here, since a minus is accepted before
        // P only.
        if (at_ + static_cast<std::size_t>(number) > text_.size())
          return Fail("an H text runs past the end of the format");
        Format_Item item;
        item.edit = Edit::Literal;
        item.literal_begin = static_cast<int>(result_.literals.size());
        item.literal_length = number;
        result_.literals.append(text_.substr(at_, number));
        at_ += number;
        result_.items.push_back(item);
        return true;
      }
      default: {
        std::string why = "unknown edit descriptor \"";
        why.push_back(letter);
        why += "\"";
        return Fail(why);
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  Parsed_Format result_;
};

// is_transparent, together with std::equal_to<>, lets the map be searched with a string_view,
// without building a std::string for each lookup.
struct Text_Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Entries are added but not removed or replaced, which is what keeps the references given out by
// Get_Format and the last pointer valid.
struct Format_Cache {
  std::unordered_map<std::string, std::unique_ptr<Parsed_Format>, Text_Hash, std::equal_to<>> map;
  std::string last_text;
  const Parsed_Format* last = nullptr;
};

Format_Cache& Cache() {
  static Format_Cache cache;
  return cache;
}

}  // namespace

Parsed_Format Parse_Format(std::string_view text) { return Format_Parser(text).Run(); }

const Parsed_Format& Get_Format(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  Format_Cache& cache = Cache();
  // Most calls repeat the format of the call before, so that one is checked first.
  if (cache.last != nullptr && text == cache.last_text) return *cache.last;
  auto it = cache.map.find(text);
  if (it == cache.map.end()) {
    // A format with a syntax error is cached as well, so repeated use returns the same status and
    // message without parsing again.
    it = cache.map.emplace(std::string(text), std::make_unique<Parsed_Format>(Parse_Format(text))).first;
  }
  // The text is copied because the caller's view may not outlive the call. last_text and last must
  // change together, or the shortcut above would return the wrong format.
  cache.last_text.assign(text);
  cache.last = it->second.get();
  return *cache.last;
}

namespace detail {
// The variadic forms clear the list before filling it. Text values in it are views of the caller's
// arguments, so entries left from an earlier call must not be read.
std::vector<Format_Value>& Value_Scratch() {
  static std::vector<Format_Value> list;
  return list;
}
std::vector<Format_Target>& Target_Scratch() {
  static std::vector<Format_Target> list;
  return list;
}
std::vector<std::string>& Record_Scratch() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace detail

}  // namespace quellix::system
