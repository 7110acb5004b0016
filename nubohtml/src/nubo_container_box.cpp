// The container's box model: construction, the child chain, destruction and
// the attribute setters.
#include <wx/utils.h>

#include "nubo_container_cell.h"
#include "nubo_html_tag.h"

// Keeps a container's children as one singly linked chain that the container owns, and stores the
// box settings that layout and drawing read later. Cells join through InsertCell and leave through
// DeleteChildAfter or with the destructor. The attribute setters turn tag values into plain
// numbers, the sign of a stored indent telling pixels from percent. Setters that change the
// geometry clear m_laidOut, so that the next Layout works again even at an unchanged width; those
// for background and borders leave it alone, since layout gives neither any room.
wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlContainerCell, NuboHtmlCell);

// The defaults make a box as wide as the room offered (100 percent) and as high as its content: a
// negative m_fixedHeight means that no height is set.
NuboHtmlContainerCell::NuboHtmlContainerCell(NuboHtmlContainerCell* parent)
    : m_inline(false),
      m_whiteSpace(kWhiteSpaceNormal),
      m_indentLeft(0),
      m_indentRight(0),
      m_indentTop(0),
      m_indentBottom(0),
      m_hasBorder(false),
      m_borderWidth{0, 0, 0, 0},
      m_borderStyle{0, 0, 0, 0},
      m_textIndent(0),
      m_minHeight(0),
      m_minHeightAlign(kAlignTop),
      m_firstChild(nullptr),
      m_lastChild(nullptr),
      m_alignHor(kAlignLeft),
      m_alignVer(kAlignBottom),
      m_widthValue(100),
      m_widthUnits(kUnitsPercent),
      m_hasBackground(false),
      m_laidOut(false),
      m_lastLayout(-1),
      m_maxTotalWidth(0),
      m_direction(0),
      m_fixedHeight(-1) {
  // From here on the parent's chain owns this cell and deletes it, so a container with a parent
  // must be made with new.
  if (parent) parent->InsertCell(this);
}

NuboHtmlContainerCell::~NuboHtmlContainerCell() {
  // The cells below are deleted one by one off a single chain, each
  // container's children spliced into it in the container's place: no
  // destructor ever meets a child, so the depth of the tree costs no stack,
  // and nothing is allocated, since a page is also destroyed when memory has
  // run out. Deleted in chain order, each container before its children.
  NuboHtmlCell* pending = m_firstChild;
  m_firstChild = m_lastChild = nullptr;
  while (pending) {
    NuboHtmlCell* cell = pending;
    pending = cell->GetNext();
    NuboHtmlContainerCell* box = dynamic_cast<NuboHtmlContainerCell*>(cell);
    // With a box A holding a1 and a2, followed by B, a2 is linked to B and a1 becomes the next
    // pending cell: the order is A, a1, a2, B.
    if (box && box->m_firstChild) {
      NuboHtmlCell* last = box->m_firstChild;
      while (last->GetNext()) last = last->GetNext();
      last->SetNext(pending);
      pending = box->m_firstChild;
      // Emptied before the delete below, or the box's own destructor would delete the same
      // children a second time.
      box->m_firstChild = box->m_lastChild = nullptr;
    }
    delete cell;
  }
}

// Takes a single cell or a whole chain, which must not be null: each cell in it gets this parent,
// and the chain's end becomes m_lastChild, where the next insertion links on.
void NuboHtmlContainerCell::InsertCell(NuboHtmlCell* cell) {
  if (!m_firstChild)
    m_firstChild = cell;
  else
    m_lastChild->SetNext(cell);
  NuboHtmlCell* last = cell;
  for (NuboHtmlCell* c = cell; c; c = c->GetNext()) {
    c->SetParent(this);
    last = c;
  }
  m_lastChild = last;
  m_laidOut = false;
}

// A null previous means the first child; otherwise previous must be a child of this container.
// Nothing happens when no cell follows it.
void NuboHtmlContainerCell::DeleteChildAfter(NuboHtmlCell* previous) {
  NuboHtmlCell* cell = previous ? previous->GetNext() : m_firstChild;
  if (!cell) return;
  if (previous)
    previous->SetNext(cell->GetNext());
  else
    m_firstChild = cell->GetNext();
  // When the only child goes, previous is null and so both ends of the chain become null, as
  // InsertCell expects of an empty container.
  if (m_lastChild == cell) m_lastChild = previous;
  delete cell;
  m_laidOut = false;
}

void NuboHtmlContainerCell::SetIndent(int value, int sides, int units) {
  // Percentages are stored negated: 5 percent becomes -5, which layout resolves to 20 pixels in a
  // box 400 wide. Zero is the same in both units and reads back as pixels.
  int stored = (units == kUnitsPixels) ? value : -value;
  if (sides & kLeft) m_indentLeft = stored;
  if (sides & kRight) m_indentRight = stored;
  if (sides & kTop) m_indentTop = stored;
  if (sides & kBottom) m_indentBottom = stored;
  m_laidOut = false;
}

// Answers for one side, the first set in the order left, right, top, bottom, and returns the
// stored form, in which a percentage is negative.
int NuboHtmlContainerCell::GetIndent(int sides) const {
  if (sides & kLeft) return m_indentLeft;
  if (sides & kRight) return m_indentRight;
  if (sides & kTop) return m_indentTop;
  if (sides & kBottom) return m_indentBottom;
  return -1;
}

int NuboHtmlContainerCell::GetIndentUnits(int sides) const {
  return GetIndent(sides) < 0 ? kUnitsPercent : kUnitsPixels;
}

void NuboHtmlContainerCell::SetAlignHor(const NuboHtmlTag& tag) {
  // ALIGN wins over TEXT_ALIGN by being present, whatever its value. An empty value resets to
  // left, while an unknown one keeps the current alignment.
  wxString align = tag.HasParam("ALIGN") ? tag.GetParam("ALIGN") : tag.GetParam("TEXT_ALIGN");
  if (align.empty())
    m_alignHor = kAlignLeft;
  else if (align == "CENTER")
    m_alignHor = kAlignCenter;
  else if (align == "LEFT")
    m_alignHor = kAlignLeft;
  else if (align == "JUSTIFY")
    m_alignHor = kAlignJustify;
  else if (align == "RIGHT")
    m_alignHor = kAlignRight;
  m_laidOut = false;
}

void NuboHtmlContainerCell::SetAlignVer(const NuboHtmlTag& tag) {
  wxString align = tag.HasParam("VALIGN") ? tag.GetParam("VALIGN") : tag.GetParam("VERTICAL_ALIGN");
  if (align == "CENTER")
    m_alignVer = kAlignMiddle;
  else if (align == "TOP")
    m_alignVer = kAlignTop;
  else
    m_alignVer = kAlignBottom;
  m_laidOut = false;
}

void NuboHtmlContainerCell::SetWidthFloat(const NuboHtmlTag& tag, double pixelScale) {
  int value;
  bool isPercent = false;
  // A percentage is kept as it is and resolved at layout; a length is scaled and cut to whole
  // pixels, so 33 at a scale of 1.5 gives 49. If neither can be read, the former width stays.
  if (tag.GetParamAsIntOrPercent("WIDTH", &value, &isPercent) && isPercent) {
    m_widthValue = value;
    m_widthUnits = kUnitsPercent;
  } else if (tag.GetParamAsLength("WIDTH", &value, 72.0)) {
    m_widthValue = static_cast<int>(value * pixelScale);
    m_widthUnits = kUnitsPixels;
  }
  m_laidOut = false;
}

void NuboHtmlContainerCell::SetHeight(const NuboHtmlTag& tag, double pixelScale) {
  int value;
  // A height set here replaces the content's height in layout, though a larger minimum height
  // still raises it.
  if (tag.GetParamAsInt("HEIGHT", &value)) m_fixedHeight = static_cast<int>(value * pixelScale);
  m_laidOut = false;
}

void NuboHtmlContainerCell::SetDirection(const NuboHtmlTag& tag) {
  m_direction = tag.GetParam("DIRECTION") == "RTL" ? 1 : 0;
  m_laidOut = false;
}

void NuboHtmlContainerCell::SetMarginsAndPaddings(const wxString& tagName, const NuboHtmlTag& tag,
                                                  wxString& styleText, int defaultTopMargin) {
  // A present attribute adds its CSS fragment; an unreadable value counts 0.
  auto read = [&](const char* name, const char* css, int fallback) {
    // A default goes into the indents but not into styleText, which receives only what the tag
    // itself states, in the order of the calls below.
    if (!tag.HasParam(name)) return fallback;
    int value = 0;
    if (!tag.GetParamAsLength(name, &value, 72.0)) value = 0;
    styleText += wxString::Format("%s : %dpx;", css, value);
    return value;
  };
  wxString name = tagName.Lower();
  bool block = name == "p" || name == "center" || name == "pre" || name == "h1" || name == "h2" || name == "h3";
  bool heading = name == "h1" || name == "h2" || name == "h3";

  int margin[4];  // top, right, bottom, left
  if (tag.HasParam("MARGIN")) {
    // The short form replaces all four sides, so the defaults of paragraphs and headings do not
    // apply either.
    int m = read("MARGIN", "margin", 0);
    for (int& side : margin) side = m;
  } else {
    margin[0] = read("MARGIN_TOP", "margin-top", block ? defaultTopMargin : 0);
    margin[1] = read("MARGIN_RIGHT", "margin-right", 0);
    margin[2] = read("MARGIN_BOTTOM", "margin-bottom", heading ? 12 : 0);
    margin[3] = read("MARGIN_LEFT", "margin-left", 0);
  }
  int padding[4];
  if (tag.HasParam("PADDING")) {
    int p = read("PADDING", "padding", 0);
    for (int& side : padding) side = p;
  } else {
    padding[0] = read("PADDING_TOP", "padding-top", 0);
    padding[1] = read("PADDING_RIGHT", "padding-right", 0);
    padding[2] = read("PADDING_BOTTOM", "padding-bottom", 0);
    padding[3] = read("PADDING_LEFT", "padding-left", 0);
  }
  // Layout knows one indent per side, so padding and margin are added: a paragraph with a default
  // top margin of 10 and a PADDING of 5 gets 15 above and 5 on the other sides. Indents set
  // earlier are overwritten.
  m_indentTop = padding[0] + margin[0];
  m_indentRight = padding[1] + margin[1];
  m_indentBottom = padding[2] + margin[2];
  m_indentLeft = padding[3] + margin[3];
  m_laidOut = false;
  m_textIndent = read("TEXT_INDENT", "text-indent", 0);
}

void NuboHtmlContainerCell::SetBackgroundColour(const wxColour& colour) {
  // A null colour removes the background.
  m_hasBackground = colour.IsOk();
  m_backgroundColour = colour;
}

wxColour NuboHtmlContainerCell::GetBackgroundColour() const {
  return m_hasBackground ? m_backgroundColour : wxColour();
}

void NuboHtmlContainerCell::SetBorderSide(int side, int style, int width, const wxColour& first,
                                          const wxColour& second) {
  if (side < 0 || side > 3) return;
  wxColour other = second;
  if (style == 2) {
    m_hasBorder = true;
    // Without a second colour, style 2 derives a lighter one, a third brighter per channel and
    // capped: 120 becomes 160, and 200 would be 266 and becomes 255.
    if (!other.IsOk() && first.IsOk()) {
      auto lighter = [](unsigned char v) { return static_cast<unsigned char>(wxMin(255, v * 4 / 3)); };
      other = wxColour(lighter(first.Red()), lighter(first.Green()), lighter(first.Blue()), wxALPHA_OPAQUE);
    }
  } else if (style == 1) {
    m_hasBorder = true;
    other = first;
  }
  m_borderStyle[side] = style;
  m_borderWidth[side] = width;
  m_borderColour[side][0] = first;
  m_borderColour[side][1] = other;
}

void NuboHtmlContainerCell::SetBorder(const wxColour& colour, int width, int style) {
  for (int side : {kBorderTop, kBorderLeft, kBorderBottom, kBorderRight})
    SetBorderSide(side, style, width, colour, wxColour());
  m_hasBorder = true;
}
