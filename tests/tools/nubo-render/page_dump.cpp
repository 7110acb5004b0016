/*
 * Turns a cell tree into text and into pixels. The dump walks the tree with its own stack and
 * builds each line from the cell's class, geometry and text; with details on, cellDetails picks
 * the extras by the cell's dynamic type and passes containers to containerDetails and widgets to
 * widgetText. PaintPage lays the tree out itself, while the dump only reads the positions and
 * sizes it finds, so a freshly built tree needs a layout, such as the one PaintPage does, before
 * its dump shows real geometry.
 */
#include "page_dump.h"

#include <cxxabi.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "nubo_container_cell.h"
#include "nubo_html_cell.h"
#include "nubo_image_cell.h"
#include "nubo_small_cells.h"
#include "nubo_tag_cell.h"
#include "nubo_text.h"
#include "nubo_widget_cell.h"
#include "nubo_word_cell.h"

namespace {

// Gives the name of the cell's dynamic type. The demangler allocates its result with malloc, hence
// std::free as the deleter; the returned string is a copy made before that buffer goes. If
// demangling fails, the raw type name is used.
std::string className(const NuboHtmlCell* cell) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*cell).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 ? name.get() : typeid(*cell).name();
}

// Cuts the text to "#" and six hex digits, so red gives "#FF0000"; an unset colour gives "none".
std::string colourText(const wxColour& colour) {
  if (!colour.IsOk()) return "none";
  return NuboToUTF8(colour.GetAsString(wxC2S_HTML_SYNTAX)).substr(0, 7);
}

// Tries the known panel types in turn. A null panel fails each cast and ends as plain " widget".
std::string widgetText(const NuboHtmlWidgetCell* cell) {
  wxWindow* panel = cell->GetWindow();
  if (auto* button = dynamic_cast<NuboHtmlButtonPanel*>(panel))
    return " button \"" + NuboToUTF8(button->GetButton()->GetLabel()) + "\"";
  if (auto* text = dynamic_cast<NuboHtmlTextInputPanel*>(panel))
    return std::string(" text \"") + NuboToUTF8(text->GetTextCtrl()->GetValue()) + "\"" +
           (text->GetTextCtrl()->IsEnabled() ? "" : " disabled");
  if (auto* combo = dynamic_cast<NuboHtmlComboBoxPanel*>(panel)) {
    std::string out = " combo \"" + NuboToUTF8(combo->GetChoice()->GetStringSelection()) + "\" of";
    for (const wxString& item : combo->GetChoice()->GetStrings()) out += " " + NuboToUTF8(item);
    return out;
  }
  // The selection is printed as its index, counted from 0: with the first of a and b chosen, "
  // radio 0 of a b".
  if (auto* radio = dynamic_cast<NuboHtmlRadioBoxPanel*>(panel)) {
    wxRadioBox* box = radio->GetRadioBox();
    std::string out = " radio " + std::to_string(box->GetSelection()) + " of";
    for (unsigned i = 0; i < box->GetCount(); ++i) out += " " + NuboToUTF8(box->GetString(i));
    return out + (box->IsEnabled() ? "" : " disabled");
  }
  return " widget";
}

std::string containerDetails(const NuboHtmlContainerCell* box) {
  std::string out;
  if (box->GetAlignHor() != NuboHtmlContainerCell::kAlignLeft) out += " align=" + std::to_string(box->GetAlignHor());
  if (box->GetAlignVer() != NuboHtmlContainerCell::kAlignBottom) out += " valign=" + std::to_string(box->GetAlignVer());
  if (box->GetWhiteSpace() != 0) out += " ws=" + std::to_string(box->GetWhiteSpace());
  // Only 100 percent is left out: 50 percent prints "width=50%", and 100 in pixels still prints
  // "width=100px".
  if (box->GetWidthUnits() != NuboHtmlContainerCell::kUnitsPercent || box->GetWidthValue() != 100)
    out += " width=" + std::to_string(box->GetWidthValue()) +
           (box->GetWidthUnits() == NuboHtmlContainerCell::kUnitsPercent ? "%" : "px");
  const int sides[] = {NuboHtmlContainerCell::kLeft, NuboHtmlContainerCell::kRight, NuboHtmlContainerCell::kTop,
                       NuboHtmlContainerCell::kBottom};
  std::string indents;
  bool anyIndent = false;
  // One nonzero side prints all four, in the order left, right, top, bottom: a top indent of 5
  // alone gives "indent=0,0,5,0".
  for (int side : sides) {
    indents += (indents.empty() ? "" : ",") + std::to_string(box->GetIndent(side));
    anyIndent = anyIndent || box->GetIndent(side) != 0;
  }
  if (anyIndent) out += " indent=" + indents;
  if (box->GetTextIndent() != 0) out += " text-indent=" + std::to_string(box->GetTextIndent());
  // A fixed height of 0 is a real setting and is printed; a negative one means none.
  if (box->GetFixedHeight() >= 0) out += " height=" + std::to_string(box->GetFixedHeight());
  if (box->GetMinHeight() != 0) out += " min-height=" + std::to_string(box->GetMinHeight());
  if (box->GetDirection() != 0) out += " rtl";
  if (box->GetBackgroundColour().IsOk()) out += " bg=" + colourText(box->GetBackgroundColour());
  if (box->GetBackgroundImage().IsOk())
    out += " bg-image=" + std::to_string(box->GetBackgroundImage().GetWidth()) + "x" +
           std::to_string(box->GetBackgroundImage().GetHeight()) + "/" + std::to_string(box->GetBackgroundRepeat());
  // Each border reads side=style/width/colour/colour, and shows as soon as its style or its width
  // is nonzero.
  for (int side = 0; side < 4; ++side)
    if (box->GetBorderStyle(side) != 0 || box->GetBorderWidth(side) != 0)
      out += " border" + std::to_string(side) + "=" + std::to_string(box->GetBorderStyle(side)) + "/" +
             std::to_string(box->GetBorderWidth(side)) + "/" + colourText(box->GetBorderColour(side, 0)) + "/" +
             colourText(box->GetBorderColour(side, 1));
  return out;
}

std::string cellDetails(const NuboHtmlCell* cell) {
  // Containers return here, so the script and link parts at the end are never added to them.
  if (auto* box = dynamic_cast<const NuboHtmlContainerCell*>(cell)) return containerDetails(box);
  std::string out;
  if (auto* font = dynamic_cast<const NuboHtmlFontCell*>(cell)) {
    const wxFont& f = font->GetFont();
    out += " " + std::to_string(f.GetPointSize()) + "pt " + NuboToUTF8(f.GetFaceName());
    if (f.GetWeight() == wxFONTWEIGHT_BOLD) out += " bold";
    if (f.GetStyle() == wxFONTSTYLE_ITALIC) out += " italic";
    if (font->IsUnderlined()) out += " underlined";
  } else if (auto* colour = dynamic_cast<const NuboHtmlColourCell*>(cell)) {
    out += std::string(colour->GetFlags() == NuboHtmlColourCell::kForeground ? " fg=" : " bg=") +
           colourText(colour->GetColour());
  } else if (auto* tag = dynamic_cast<const NuboHtmlTagCell*>(cell)) {
    out += " " + NuboToUTF8(tag->ConvertToHtml());
  } else if (auto* anchor = dynamic_cast<const NuboHtmlAnchorCell*>(cell)) {
    out += " name=" + NuboToUTF8(anchor->GetAnchorName());
  } else if (auto* rule = dynamic_cast<const NuboHtmlLineCell*>(cell)) {
    // A nonzero percentage takes precedence; the plain width is printed only when the percentage
    // is 0.
    out += rule->GetWantedPercent() ? " wanted=" + std::to_string(rule->GetWantedPercent()) + "%"
                                    : " wanted=" + std::to_string(rule->GetWantedWidth());
    if (rule->IsShaded()) out += " shaded";
  } else if (auto* widget = dynamic_cast<const NuboHtmlWidgetCell*>(cell)) {
    out += widgetText(widget);
  } else if (auto* image = dynamic_cast<const NuboHtmlImageCell*>(cell)) {
    if (image->GetBitmap())
      out += " bitmap=" + std::to_string(image->GetBitmap()->GetWidth()) + "x" +
             std::to_string(image->GetBitmap()->GetHeight());
    if (!image->GetId().empty()) out += " id=" + NuboToUTF8(image->GetId());
  }
  // Outside the chain above, as are script and link below, so these can add to what a branch has
  // already written.
  if (auto* word = dynamic_cast<const NuboHtmlWordCell*>(cell))
    if (!word->IsLinebreakAllowed()) out += " glued";
  if (cell->GetScriptMode() != 0)
    out += " script=" + std::to_string(cell->GetScriptMode()) + "/" + std::to_string(cell->GetScriptBaseline());
  if (const NuboHtmlLinkInfo* link = cell->GetLink()) out += " link=" + NuboToUTF8(link->GetHref());
  return out;
}

}  // namespace

std::string DumpCellTree(const NuboHtmlCell* root, bool details) {
  std::string out;
  // Depth-first without recursion: trees may be deep.
  std::vector<std::pair<const NuboHtmlCell*, int>> stack;
  if (root) stack.push_back({root, 0});
  while (!stack.empty()) {
    const NuboHtmlCell* cell = stack.back().first;
    int depth = stack.back().second;
    // Both values were copied out above, because the pop ends the life of the stack entry.
    stack.pop_back();
    out += std::string(2 * depth, ' ') + className(cell) + " " + std::to_string(cell->GetPosX()) + "," +
           std::to_string(cell->GetPosY()) + " " + std::to_string(cell->GetWidth()) + "x" +
           std::to_string(cell->GetHeight());
    if (!cell->IsShown()) out += " hidden";
    if (cell->IsLeaf()) {
      wxString text = cell->ToText(nullptr);
      if (!text.empty()) out += " \"" + NuboToUTF8(text) + "\"";
    }
    if (details) out += cellDetails(cell);
    out += "\n";
    // Siblings link forward only through GetNext, so they are gathered first and pushed last to
    // first. The first child is then popped next: a root with children A (holding A1) and B prints
    // root, A, A1, B.
    std::vector<const NuboHtmlCell*> children;
    for (const NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext()) children.push_back(c);
    for (size_t i = children.size(); i > 0; --i) stack.push_back({children[i - 1], depth + 1});
  }
  return out;
}

// The root must not be null. Its layout at this width stays in the tree afterwards, for a later
// dump to read.
wxImage PaintPage(NuboHtmlContainerCell* root, int width) {
  root->Layout(width);
  // A canvas is at most 8192 pixels each way, so that no page asks for
  // gigabytes; a page beyond that is painted from its top-left corner.
  const int kMaxSide = 8192;
  // Content wider than the asked width widens the canvas: width 800 with a root 1000 wide gives
  // 1000, and a root 10000 wide gives 8192. The lower bound of 1 keeps an empty page from asking
  // for a bitmap without area.
  const int w = std::min(kMaxSide, std::max(1, std::max(width, root->GetWidth())));
  const int h = std::min(kMaxSide, std::max(1, root->GetHeight()));
  wxBitmap bitmap(w, h, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // info keeps a pointer to style, so style has to outlive the Draw call.
    NuboDefaultHtmlRenderingStyle style;
    NuboHtmlRenderingInfo info;
    info.style = &style;
    info.viewBackground = *wxWHITE;
    dc.SetTextForeground(*wxBLACK);
    root->Draw(dc, 0, 0, 0, h, info);
    // The bitmap has to be released from the device context before it is converted to an image.
    dc.SelectObject(wxNullBitmap);
  }
  return bitmap.ConvertToImage();
}
