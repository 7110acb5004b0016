// Start tags of the document, block and inline elements.
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <list>
#include <memory>

#include "nubo_container_cell.h"
#include "nubo_decoded_images.h"
#include "nubo_exception.h"
#include "nubo_html_handler.h"
#include "nubo_html_tag.h"
#include "nubo_html_window.h"
#include "nubo_image_cell.h"
#include "nubo_parsing_structure.h"
#include "nubo_small_cells.h"
#include "nubo_tag_cell.h"
#include "nubo_text.h"
#include "nubo_window_interface.h"
#include "nubo_word_cell.h"

namespace {

// Picks the preferred entry of a list, as "Arial" from "Arial,Helvetica". front() relies on
// splitString giving at least one piece.
std::string firstPiece(const std::string& text, const char* delimiters) {
  std::list<std::string> pieces;
  NuboQDParser::splitString(text, delimiters, pieces);
  return pieces.front();
}

// Digits only, compared without overflow: "000700" is above 699.
bool digitsAbove699(const std::string& text) {
  // Words such as "normal" are not digits and so count as not above 699.
  if (text.empty() || !NuboQDParser::isDecimalString(text)) return false;
  size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) return false;
  // Without leading zeros a longer number is a larger one, and numbers of equal length compare as
  // text: "1000" has four digits and passes, "700" is greater than "699", "400" is not.
  std::string digits = text.substr(first);
  return digits.size() > 3 || (digits.size() == 3 && digits > "699");
}

// The words are compared in capitals because NuboHtmlTag stores its values that way. An unknown
// word gives 3, the same as a missing attribute in startBody.
int repeatMode(const wxString& word) {
  if (word == "REPEAT-X") return 1;
  if (word == "REPEAT-Y") return 2;
  if (word == "NO-REPEAT") return 0;
  return 3;
}

// Null when the structure has no window or one without this interface; callers must test for it.
NuboHtmlWindowInterface* viewOf(NuboHtmlParsingStructure* structure) {
  return dynamic_cast<NuboHtmlWindowInterface*>(structure->GetWindow());
}

// The picture in a file of the view's file system; a null image when the
// location does not open, does not decode or is beyond the page's budget.
wxImage loadImage(NuboHtmlParsingStructure* structure, const wxString& location) {
  wxImage image;
  wxFileSystem* fileSystem = structure->GetFileSystem();
  if (!fileSystem) return image;
  // The caller owns what OpenFile returns, so the file is closed on each way out, also when
  // decoding throws.
  std::unique_ptr<wxFSFile> file(fileSystem->OpenFile(location, wxFS_READ | wxFS_SEEKABLE));
  if (file && file->GetStream())
    image = NuboDecodedImages::Load(*file->GetStream(), nullptr, &structure->GetImageBudget());
  return image;
}

}  // namespace

void NuboQDHTMLHandler::setViewBorders(int padding) {
  if (NuboHtmlWindow* view = dynamic_cast<NuboHtmlWindow*>(parsingStructure->GetWindow())) view->SetBorders(padding);
}

// Sets up the page: view borders, base font, background picture and colour, and then the container
// for the content. The view may be missing, in which case the colour is still kept in the parsing
// structure.
void NuboQDHTMLHandler::startBody(const NuboHtmlTag& tag, const NuboAttributeMap& attributes) {
  inBody = true;
  NuboHtmlWindowInterface* view = viewOf(parsingStructure);
  int padding = 10;
  // A PADDING that is absent or not a number leaves 10.
  if (!tag.GetParamAsInt("PADDING", &padding)) padding = 10;
  setViewBorders(padding);

  // A copy of the current font is changed and pushed, so the entry below it stays as it was.
  NuboFontSpec spec = fontSpecStack.back();
  std::string face;
  // Face names and file locations are read from the attributes and not from the tag, whose values
  // are in capitals.
  if (exactAttribute(attributes, "font-face", &face)) spec.SetFace(NuboFromUTF8(firstPiece(face, ",")));
  spec.sizePercent = sizePercentFrom(tag, "BASE-SIZE", spec.sizePercent);
  pushFontSpec(spec);

  std::string background;
  if (!exactAttribute(attributes, "background", &background)) {
    parsingStructure->SetBackgroundColour(*wxWHITE);
    if (view) view->SetViewBackgroundColour(*wxWHITE);
  } else {
    const int repeat = tag.HasParam("BACKGROUND-REPEAT") ? repeatMode(tag.GetParam("BACKGROUND-REPEAT")) : 3;
    wxImage image = loadImage(parsingStructure, NuboFromUTF8(background));
    // A picture that could not be loaded is passed over, and the page shows the colour set below.
    if (image.IsOk() && view) view->SetViewBackgroundImage(wxBitmap(image), repeat);
  }
  // White stands when there is no BGCOLOR.
  wxColour colour(*wxWHITE);
  tag.GetParamAsColour("BGCOLOR", &colour);
  parsingStructure->SetBackgroundColour(colour);
  if (view) view->SetViewBackgroundColour(colour);

  openContainer()->SetBackgroundColour(parsingStructure->GetBackgroundColour());
}

// Opens the container of a block element and applies its layout attributes, then its font. Each
// call pushes one entry on whiteSpaceStack and, through applyFontAttributes, one on fontSpecStack.
void NuboQDHTMLHandler::startBlock(const std::string& name, const NuboHtmlTag& tag,
                                   const NuboAttributeMap& attributes) {
  NuboHtmlContainerCell* block = openContainer();
  wxString style;
  block->SetMarginsAndPaddings(NuboFromUTF8(name), tag, style, lineHeightA);
  if (name == "p" || name == "center") readBackgroundImage(tag, attributes, style, block);
  readBorders(attributes, block);
  // A center element is centred whatever its ALIGN says.
  if (name == "center")
    block->SetAlignHor(NuboHtmlContainerCell::kAlignCenter);
  else
    block->SetAlignHor(tag);
  block->SetAlignVer(tag);
  block->SetWidthFloat(tag, 1.0);
  block->SetHeight(tag, 1.0);
  block->SetDirection(tag);
  // A pre element keeps its white space even if WHITE_SPACE asks for something else.
  const int mode = name == "pre" ? NuboHtmlCell::kWhiteSpacePre : readWhiteSpace(tag);
  whiteSpaceStack.push_back(mode);
  block->SetWhiteSpace(mode);
  appendTagCell(name, NuboMiniDOMTag::kStartTag, style);
  // Taken from the block after its attributes are applied, so the handler's alignment matches what
  // the block really uses.
  alignment = block->GetAlignHor();
  applyFontAttributes(name, tag, attributes);
}

// Gives the mode for a tag without changing the stack; the caller pushes it. No attribute and
// INHERIT both take the mode of the enclosing element, an unknown word gives normal. The stack
// must not be empty.
int NuboQDHTMLHandler::readWhiteSpace(const NuboHtmlTag& tag) const {
  if (!tag.HasParam("WHITE_SPACE")) return whiteSpaceStack.back();
  const wxString mode = tag.GetParam("WHITE_SPACE");
  if (mode == "NORMAL") return NuboHtmlCell::kWhiteSpaceNormal;
  if (mode == "NOWRAP") return NuboHtmlCell::kWhiteSpaceNowrap;
  if (mode == "PRE-LINE") return NuboHtmlCell::kWhiteSpacePreLine;
  if (mode == "PRE") return NuboHtmlCell::kWhiteSpacePre;
  if (mode == "PRE-WRAP") return NuboHtmlCell::kWhiteSpacePreWrap;
  if (mode == "INHERIT") return whiteSpaceStack.back();
  return NuboHtmlCell::kWhiteSpaceNormal;
}

// Font points on a base of 14 points = 100 percent, "+n" and "-n" relative
// to the current size, clamped to 7 and 32 points.
int NuboQDHTMLHandler::sizePercentFrom(const NuboHtmlTag& tag, const wxString& attribute, int sizePercent) const {
  // At 100 percent the base is 14 points: "+4" gives 18 points and 18 * 100 / 14 = 128 percent,
  // while a plain "18" gives the same 128 at whatever current size.
  int n = 0;
  if (!tag.GetParamAsInt(attribute, &n)) return sizePercent;
  const wxString text = tag.GetParam(attribute);
  if (text.StartsWith("+") || text.StartsWith("-")) n += sizePercent * 14 / 100;
  // 50 percent is 7 of 14 points, the lower limit; the upper one, 32 points, gives 228 percent.
  if (n < 7) return 50;
  return std::min(n, 32) * 100 / 14;
}

// Derives the element's font from the current one, pushes it and appends cells for colour and
// font. The new entry is pushed even when nothing differs, so each call adds exactly one.
void NuboQDHTMLHandler::applyFontAttributes(const std::string& name, const NuboHtmlTag& tag,
                                            const NuboAttributeMap& attributes) {
  NuboFontSpec spec = fontSpecStack.back();
  tag.GetParamAsColour("COLOR", &spec.colour);
  wxColour background;
  const bool hasBackground = tag.GetParamAsColour("BGCOLOR", &background);
  // An explicit SIZE replaces the scaling of headings. Without it h1 takes 150 percent of the
  // current size and h2 110, so 100 becomes 150 or 110; other elements keep the size.
  if (tag.HasParam("SIZE"))
    spec.sizePercent = sizePercentFrom(tag, "SIZE", spec.sizePercent);
  else
    spec.sizePercent = NuboFontSpec::ClampSizePercent(static_cast<int64_t>(spec.sizePercent) *
                                                      (name == "h1" ? 15000 : name == "h2" ? 11000 : 10000) / 10000);
  std::string face;
  if (exactAttribute(attributes, "face", &face)) spec.SetFace(NuboFromUTF8(firstPiece(face, ",")));
  std::string weight;
  // Without font_weight only h1 to h3 are bold, so a p inside bold text turns bold off. "inherit"
  // keeps the current state; other values are bold as "bold", "bolder" or a number from 700 up.
  const bool heading = name == "h1" || name == "h2" || name == "h3";
  if (!exactAttribute(attributes, "font_weight", &weight))
    spec.bold = heading;
  else if (weight == "bold" || weight == "bolder")
    spec.bold = true;
  else if (weight != "inherit")
    spec.bold = digitsAbove699(weight);
  // Pushed before the cells are appended, since the calls for colour and font are given no spec of
  // their own.
  pushFontSpec(spec);
  appendForegroundCell();
  if (hasBackground) appendBackgroundCell(background);
  appendFontCell();
}

// Uses two nested containers: the outer one carries background, margins and borders, the inner one
// width, height and alignment. Unlike startBlock it pushes neither a font nor a white space mode.
void NuboQDHTMLHandler::startDiv(const NuboHtmlTag& tag, const NuboAttributeMap& attributes) {
  NuboHtmlContainerCell* outer = openContainer();
  wxString style;
  readBackgroundImage(tag, attributes, style, outer);
  outer->SetMarginsAndPaddings("div", tag, style, lineHeightA);
  readBorders(attributes, outer);
  NuboHtmlContainerCell* content = openContainer();
  content->SetWidthFloat(tag, 1.0);
  content->SetHeight(tag, 1.0);
  content->SetAlignHor(tag);
  content->SetAlignVer(tag);
  appendTagCell("div", NuboMiniDOMTag::kStartTag, style);
}

// A name makes a target and an href makes a link; with both, the name wins and no link is made. A
// tag with neither is refused with an exception.
void NuboQDHTMLHandler::startAnchor(const NuboHtmlTag& tag, const NuboAttributeMap& attributes) {
  std::string name, href;
  if (exactAttribute(attributes, "name", &name)) {
    // The font does not change, but a link pushes one entry too, so both kinds add the same number
    // to fontSpecStack. anchorKindStack records which kind it was: 1 for a name, 0 for a link.
    pushFontSpec(fontSpecStack.back());
    appendCell(new NuboHtmlAnchorCell(NuboFromUTF8(name)));
    anchorKindStack.push_back(1);
    return;
  }
  if (!exactAttribute(attributes, "href", &href))
    throw NuboQDException(
        "Anchor start-tag <a ....> without either href or name! Please add either href or name");
  std::string visible;
  // Only visible="false" hides a link; it then keeps the colour of the surrounding text instead of
  // blue or COLOR.
  const bool isVisible = !exactAttribute(attributes, "visible", &visible) || visible != "false";
  wxColour colour(0, 0, 255);
  tag.GetParamAsColour("COLOR", &colour);
  NuboFontSpec spec = fontSpecStack.back();
  if (isVisible) spec.colour = colour;
  pushFontSpec(spec);
  appendForegroundCell();
  appendFontCell();
  wxColour background;
  if (tag.GetParamAsColour("BGCOLOR", &background)) appendBackgroundCell(background);
  pushLink(NuboHtmlLinkInfo(NuboFromUTF8(href)));
  anchorKindStack.push_back(0);
}

// Shrinks the font to 56 percent of the current size: 100 becomes 56, and a script within a script
// 31.
void NuboQDHTMLHandler::startScript(const std::string& name) {
  NuboFontSpec spec = fontSpecStack.back();
  spec.verticalPosition = name == "sup" ? 2 : 1;
  spec.sizePercent = static_cast<int>(spec.sizePercent * 0.56);
  const NuboHtmlCell* last = currentContainer->GetLastChild();
  // The offset is added to the one in force, so nested scripts build on each other. In an empty
  // container there is no cell to go by and nothing is added.
  spec.verticalOffset += last ? last->GetScriptBaseline() : 0;
  pushFontSpec(spec);
  appendFontCell();
}

void NuboQDHTMLHandler::startNegativeSpace(const NuboHtmlTag& tag) {
  int amount = 0, percent = 0;
  // PIXELS takes precedence; if it is present but unreadable the amount is 0 and PERCENT is not
  // tried.
  if (tag.HasParam("PIXELS")) {
    if (!tag.GetParamAsInt("PIXELS", &amount)) amount = 0;
  } else if (tag.GetParamAsInt("PERCENT", &percent)) {
    // Wraps like the 32-bit arithmetic it stands for, without overflowing.
    const uint32_t product = static_cast<uint32_t>(fontScale) *
                             static_cast<uint32_t>(fontSpecStack.back().sizePercent) *
                             static_cast<uint32_t>(percent) * 14u;
    // Made signed before the division, so that a negative PERCENT stays negative. With fontScale
    // 100, a size of 100 percent and PERCENT 50, the product 7000000 gives 7.
    amount = static_cast<int32_t>(product) / 1000000;
  }
  appendCell(new NuboHtmlNegativeSpaceCell(amount, *measuringDC));
}

// Without a src nothing is appended. The location comes from the attributes, which keep the case
// of its letters.
void NuboQDHTMLHandler::startImage(const NuboHtmlTag& tag, const NuboAttributeMap& attributes) {
  std::string src;
  if (!exactAttribute(attributes, "src", &src)) return;
  int width = -1, height = -1;
  // A negative size is no size: the picture's own is taken.
  if (!tag.GetParamAsInt("WIDTH", &width) || width < 0) width = -1;
  if (!tag.GetParamAsInt("HEIGHT", &height) || height < 0) height = -1;
  int align = NuboHtmlImageCell::kAlignBottom;
  if (tag.HasParam("ALIGN")) {
    const wxString text = tag.GetParam("ALIGN");
    if (text == "TEXTTOP")
      align = NuboHtmlImageCell::kAlignTextTop;
    else if (text == "CENTER" || text == "ABSCENTER")
      align = NuboHtmlImageCell::kAlignCenter;
  }
  // The name of the map comes from the tag and is therefore in capitals: "#Menu" becomes "MENU".
  wxString map = tag.GetParam("USEMAP");
  if (map.StartsWith("#")) map.Remove(0, 1);

  const wxString location = NuboFromUTF8(src);
  wxFileSystem* fileSystem = parsingStructure->GetFileSystem();
  std::unique_ptr<wxFSFile> file;
  double imageScale = 1.0;
  if (fileSystem && parsingStructure->GetPixelScale() >= 2) {
    // The suffix goes after the whole location, so "a.png" is looked for as "a.png@2x". If there
    // is no such file, the plain one is opened below at scale 1.
    file.reset(fileSystem->OpenFile(location + "@2x", wxFS_READ | wxFS_SEEKABLE));
    // An "@2x" file holds twice the picture's pixels at any density: at 3
    // it is still drawn in the picture's own size.
    if (file) imageScale = 2.0;
  }
  if (fileSystem && !file) file.reset(fileSystem->OpenFile(location, wxFS_READ | wxFS_SEEKABLE));

  // Held here until the tree takes it: what is read below allocates.
  std::unique_ptr<NuboHtmlImageCell> cell;
  {
    wxLogNull quiet;  // an undecodable file shows as nothing, not as a message box
    // The cell is made even when no file could be opened; the file pointer is then null.
    cell.reset(new NuboHtmlImageCell(parsingStructure, file.get(), width, height, align, imageScale, 1.0, map));
  }
  placeScriptCell(cell.get());
  int descent = 0;
  if (tag.GetParamAsInt("DESCENT", &descent)) cell->SetDescent(descent);
  std::string id;
  exactAttribute(attributes, "id", &id);
  cell->SetId(NuboFromUTF8(id));
  // Ownership passes to the tree only here, once id and descent are set.
  appendCell(cell.release());
}

// The rule gets a block of its own that is closed again at once, since the element has no content.
void NuboQDHTMLHandler::startRule(const NuboHtmlTag& tag) {
  NuboHtmlContainerCell* block = openContainer();
  block->SetIndent(0, NuboHtmlContainerCell::kTop | NuboHtmlContainerCell::kBottom);
  block->SetAlignHor(NuboHtmlContainerCell::kAlignCenter);
  block->SetAlignVer(tag);
  block->SetWidthFloat(100, NuboHtmlContainerCell::kUnitsPercent);
  block->SetHeight(tag, 1.0);
  int size = 2, width = -1;
  bool percent = false;
  // A rule is never drawn upwards over what stands above it: a negative
  // SIZE counts as none.
  if (!tag.GetParamAsInt("SIZE", &size) || size < 0) size = 2;
  // A percentage takes that share of the width offered.
  if (!tag.GetParamAsIntOrPercent("WIDTH", &width, &percent)) {
    // Both are reset: for "abc%" the percent flag is already set when reading the number fails.
    width = -1;
    percent = false;
  }
  // A percentage must not be taken for pixels, so the line is made with width -1 and given its
  // share separately.
  NuboHtmlLineCell* rule = new NuboHtmlLineCell(size, percent ? -1 : width, !tag.HasParam("NOSHADE"));
  if (percent) rule->SetWantedPercent(width);
  appendCell(rule);
  leaveContainer(1);
}

void NuboQDHTMLHandler::startPagebreak(const NuboHtmlTag& tag) {
  NuboHtmlContainerCell* block = enterNewContainer();
  appendCell(new NuboHtmlPagebreakCell());
  block->SetAlignHor(tag);
  block->SetAlignVer(tag);
  // The minimum height gives the block room of its own, whatever height the cell in it has.
  block->SetMinHeight(lineHeightA, NuboHtmlContainerCell::kAlignTop);
  leaveContainer(1);
}
