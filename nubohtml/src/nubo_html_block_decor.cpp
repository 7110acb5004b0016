// Background images and bordered sides of block containers.
#include <wx/image.h>
#include <wx/log.h>

#include <climits>
#include <cstdlib>
#include <list>
#include <memory>

#include "nubo_container_cell.h"
#include "nubo_decoded_images.h"
#include "nubo_html_handler.h"
#include "nubo_html_tag.h"
#include "nubo_parsing_structure.h"
#include "nubo_text.h"

namespace {

// The values of a side that parseBorder finds no word for: "solid" alone gives style 1 with width
// 0 in black.
struct Border {
  int style = 0;
  int width = 0;
  wxColour colour = wxColour(0, 0, 0);
};

// The first test is written negated so that NaN, which fails every comparison, falls into it and
// becomes 0. Casting a double outside the range of int is undefined, so both ends are cut off
// before the cast.
int clampToInt(double value) {
  if (!(value > INT_MIN)) return value != value ? 0 : INT_MIN;
  if (value >= INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

// Optional sign, digits and at most one point, at least one digit.
bool readDecimal(const std::string& text, double* value) {
  // Accepts "-1.5" and ".5", but refuses ".", "1.2.3" and "1e3"; strtod alone would read the last
  // as 1000.
  size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      digit = true;
    else if (text[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  if (!digit) return false;
  *value = std::strtod(text.c_str(), nullptr);
  return true;
}

// A side's words: a length ("2", "3px", "0.5in"), a style ("solid",
// "outset") and a colour, in any order; false when the attribute is absent
// or holds no word.
bool parseBorder(const char* name, const NuboAttributeMap& attributes, Border* border) {
  // Words are applied from left to right onto the caller's defaults, so of two lengths or two
  // styles the later one wins.
  auto it = attributes.find(name);
  if (it == attributes.end()) return false;
  std::list<std::string> words;
  NuboQDParser::splitString(it->second, " ", words);
  bool any = false, styleSet = false;
  for (const std::string& word : words) {
    if (word.empty() || word.find_first_not_of(' ') == std::string::npos) continue;
    any = true;
    const std::string head = word.size() > 2 ? word.substr(0, word.size() - 2) : std::string();
    if (word.size() > 2 && NuboQDParser::endsWith(word, "px")) {
      // strtol stops at the first character that is not a digit, so "2.5px" gives 2, and a head
      // without leading digits gives 0.
      border->width = clampToInt(static_cast<double>(std::strtol(head.c_str(), nullptr, 10)));
    } else if (word.size() > 2 && NuboQDParser::endsWith(word, "in")) {
      double inches = 0;
      // An inch counts 72 units: "0.5in" gives 36. A malformed number leaves the width as it was.
      if (readDecimal(head, &inches)) border->width = clampToInt(inches * 72);
    } else if (NuboQDParser::isDecimalString(word)) {
      border->width = clampToInt(std::strtod(word.c_str(), nullptr));
      // A bare number other than 0 also implies the solid style, unless a style word came before
      // it. "outset 2" therefore stays style 2, and in "2 outset" the later word replaces the
      // implied 1. Lengths with a unit imply no style.
      if (border->width != 0 && !styleSet) {
        border->style = 1;
        styleSet = true;
      }
    } else if (word == "solid") {
      border->style = 1;
      styleSet = true;
    } else if (word == "outset") {
      border->style = 2;
      styleSet = true;
    } else {
      NuboHtmlTag::GetStringAsColour(NuboFromUTF8(word), &border->colour);
    }
  }
  // True even if no word was understood; the border then keeps its defaults.
  return any;
}

}  // namespace

void NuboQDHTMLHandler::readBackgroundImage(const NuboHtmlTag& tag, const NuboAttributeMap& attributes,
                                            wxString& styleText, NuboHtmlContainerCell* target) {
  if (!tag.HasParam("BACKGROUND_IMAGE")) return;
  // 0 draws the image once, 1 repeats it across, 2 down and 3 both ways, which is also the mode
  // without the attribute.
  int mode = 3;
  wxString word;
  if (tag.HasParam("BACKGROUND_REPEAT")) {
    const wxString repeat = tag.GetParam("BACKGROUND_REPEAT");
    if (repeat == "REPEAT-X") {
      mode = 1;
      word = "repeat-x";
    } else if (repeat == "REPEAT-Y") {
      mode = 2;
      word = "repeat-y";
    } else if (repeat == "NO-REPEAT") {
      mode = 0;
      word = "no-repeat";
    } else {
      word = "repeat";
    }
  }
  const wxString location = NuboFromUTF8(NuboQDParser::getAttribute(attributes, "background_image"));
  wxFileSystem* fileSystem = parsingStructure->GetFileSystem();
  if (!fileSystem) return;
  std::unique_ptr<wxFSFile> file(fileSystem->OpenFile(location, wxFS_READ | wxFS_SEEKABLE));
  // A file that cannot be opened leaves both the target and the style text unchanged. One that
  // opens but does not decode still gets its style text below.
  if (!file) return;
  if (file->GetStream()) {
    const wxImage image = NuboDecodedImages::Load(*file->GetStream(), nullptr, &parsingStructure->GetImageBudget());
    if (image.IsOk() && parsingStructure->GetWindow()) target->SetBackgroundImage(wxBitmap(image), mode);
  }
  styleText += " background_image=\"" + location + "\"; background_repeat = " + word + ";";
}

void NuboQDHTMLHandler::readBorders(const NuboAttributeMap& attributes, NuboHtmlContainerCell* target) {
  // The position in this array is the side number passed to SetBorderSide, so the order must not
  // change.
  static const char* const kSides[] = {"border_top", "border_right", "border_bottom", "border_left"};
  for (int side = 0; side < 4; ++side) {
    // Made anew for each side, so that no value carries over from the side before.
    Border border;
    if (parseBorder(kSides[side], attributes, &border))
      target->SetBorderSide(side, border.style, border.width, border.colour, wxNullColour);
  }
}
