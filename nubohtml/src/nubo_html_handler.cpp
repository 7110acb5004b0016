// The page builder's state, document events, shared operations and the
// dispatch of start and end tags.
#include "nubo_html_handler.h"

#include <memory>

#include "nubo_container_cell.h"
#include "nubo_exception.h"
#include "nubo_html_tag.h"
#include "nubo_list_cell.h"
#include "nubo_parsing_structure.h"
#include "nubo_small_cells.h"
#include "nubo_tag_cell.h"
#include "nubo_text.h"
#include "nubo_word_cell.h"

// Builds the start of the page: the stacks with their default entries, the unit sizes for indents,
// the root container and, within it, a first container holding the initial colour and font cells.
// All of this is in place before the first document event.
NuboQDHTMLHandler::NuboQDHTMLHandler(NuboHtmlParsingStructure* structure, int scale)
    : parsingStructure(structure),
      formNumber(0),
      measuringDC(structure->GetDC()),
      inBody(false),
      currentContainer(nullptr),
      lineHeightA(0),
      charWidthA(0),
      inLink(false),
      alignment(0),
      fontScale(scale),
      afterBlank(false),
      lastWordCell(nullptr),
      trailingBlank(nullptr),
      beforeTrailingBlank(nullptr),
      trailingBlankSeen(nullptr),
      spaceWidth(0),
      spaceHeight(0),
      spaceDescent(0),
      listCounter(0),
      ownedRoot(nullptr),
      openElements(0) {
  // Every word is measured on this context; a page cannot be built without.
  if (!measuringDC) throw NuboException("NuboQDHTMLHandler: no device context to measure the page with");
  fontCache.reset(new NuboFontCache(measuringDC, fontScale));
  // The table alignment, font, small capitals and white space stacks each start with a default
  // entry. The end tags pop them only while more than one entry is left, so back() stays valid
  // even after stray end tags.
  tableAlignStack.push_back(wxString());
  fontSpecStack.push_back(NuboFontSpec());

  // The unit of the built-in indents. The font is taken off the context
  // again so that the first font cell applies and measures afresh.
  const NuboFontSpec& base = fontSpecStack.back();
  wxFont* font = fontCache->CreateFont(base, true, base.GetKey());
  measuringDC->SetFont(*font);
  wxCoord w = 0, h = 0;
  // The width of "A" is the unit of the dd indent; its height is the unit for dl and dt.
  measuringDC->GetTextExtent("A", &w, &h);
  charWidthA = w;
  lineHeightA = h;
  measuringDC->SetFont(wxNullFont);

  smallCapsStack.push_back(false);
  // Must be pushed before the first enterContainer, which reads the top of this stack.
  whiteSpaceStack.push_back(NuboHtmlCell::kWhiteSpaceNormal);

  // The handler owns the tree from here until endDocument hands it over.
  ownedRoot = new NuboHtmlContainerCell(nullptr);
  // The destructor does not run for a handler that could not be made.
  try {
    enterContainer(ownedRoot);
    ownedRoot->SetAlignHor(alignment);
    openContainer();
    appendForegroundCell();
    wxColour background = parsingStructure->GetBackgroundColour();
    if (background.IsOk()) appendBackgroundCell(background);
    appendFontCell();
  } catch (...) {
    delete ownedRoot;
    throw;
  }
}

// After a completed document ownedRoot is null and nothing is deleted; a page broken off by an
// exception is freed here.
NuboQDHTMLHandler::~NuboQDHTMLHandler() { delete ownedRoot; }

// The tree itself was begun in the constructor, so only the text buffer and the body flag are
// reset.
void NuboQDHTMLHandler::startDocument() {
  pendingText.clear();
  inBody = false;
}

// Text is only gathered here, since a parser may deliver one run in several pieces. The next start
// or end tag flushes it as a whole.
void NuboQDHTMLHandler::characters(const std::string& text) { pendingText += text; }

void NuboQDHTMLHandler::endDocument() {
  settleTrailingBlank(true);
  NuboHtmlContainerCell* root = currentContainer;
  while (root->GetParent()) root = root->GetParent();
  root->TrimVerticalSpacing(true, true);
  parsingStructure->SetRootCell(root);
  // Given up only after SetRootCell has returned; if a step before it throws, the destructor still
  // frees the tree.
  ownedRoot = nullptr;
}

// Also refreshes the measures of a space, which belong to the font and would otherwise be those of
// the previous one; br takes its height from them.
wxFont* NuboQDHTMLHandler::applyCurrentFont() {
  wxFont* font = fontCache->ApplyFont(fontSpecStack.back());
  spaceWidth = fontCache->GetSpaceWidth();
  spaceHeight = fontCache->GetSpaceHeight();
  spaceDescent = fontCache->GetSpaceDescent();
  return font;
}

wxFont* NuboQDHTMLHandler::createFont(const NuboFontSpec& spec, bool useCache, const std::string& key) {
  return fontCache->CreateFont(spec, useCache, key);
}

void NuboQDHTMLHandler::SetFontScale(int scale) {
  fontScale = scale;
  fontCache->SetFontScale(scale);
}

// Only pushes the spec, a copy of the current one in another colour. No cell is appended here, so
// drawing does not change until a colour cell follows.
NuboFontSpec NuboQDHTMLHandler::pushFontSpecWithColour(const wxColour& colour) {
  NuboFontSpec spec = fontSpecStack.back();
  spec.colour = colour;
  pushFontSpec(spec);
  return spec;
}

void NuboQDHTMLHandler::startElement(const std::string& name, const NuboAttributeMap& attributes) {
  // Counted before anything else is done, so markup nested too deeply is refused before it adds a
  // cell. endElement counts down again.
  if (++openElements > kMaxOpenElements) throw NuboQDRefusal("Too deeply nested markup");
  // The waiting text belongs before this tag and must be laid out in the font and container still
  // in force.
  flushPendingText();
  const NuboHtmlTag tag(NuboFromUTF8(name), attributes);
  if (name == "a") {
    startAnchor(tag, attributes);
  } else if (name == "p" || name == "pre" || name == "h1" || name == "h2" || name == "h3" || name == "center") {
    startBlock(name, tag, attributes);
  } else if (name == "br") {
    appendCell(new NuboHtmlLineBreakCell(spaceHeight));
    // pre-line trims the start of the line a forced break begins.
    if (whiteSpaceStack.back() == NuboHtmlCell::kWhiteSpacePreLine) afterBlank = true;
  } else if (name == "form") {
    startForm(attributes);
  } else if (name == "input") {
    startInput(attributes);
  } else if (name == "option") {
    startOption(attributes);
  } else if (name == "select") {
    startSelect(attributes, false);
  } else if (name == "radiobox") {
    startSelect(attributes, true);
  } else if (name == "div") {
    startDiv(tag, attributes);
  } else if (name == "b" || name == "em" || name == "i" || name == "u") {
    NuboFontSpec spec = fontSpecStack.back();
    if (name == "b") spec.bold = true;
    // Italic is toggled, so em inside i comes out upright again. Bold and underline are only
    // switched on, and nesting them changes nothing.
    if (name == "em" || name == "i") spec.italic = !spec.italic;
    if (name == "u") spec.underline = true;
    pushFontSpec(spec);
    appendFontCell();
  } else if (name == "negspace") {
    startNegativeSpace(tag);
  } else if (name == "sc") {
    // Only a flag for the text that follows; no font is pushed and no cell is appended.
    smallCapsStack.push_back(true);
  } else if (name == "sup" || name == "sub") {
    startScript(name);
  } else if (name == "img") {
    startImage(tag, attributes);
  } else if (name == "font") {
    applyFontAttributes(name, tag, attributes);
  } else if (name == "hr") {
    startRule(tag);
  } else if (name == "pagebreak") {
    startPagebreak(tag);
  } else if (name == "tbody") {
  } else if (name == "table") {
    startTable(tag);
  } else if (name == "tr" || name == "td" || name == "th") {
    startTableCell(name, tag, attributes);
  } else if (name == "dl") {
    // The list is set off by one line height above it.
    openContainer()->SetIndent(lineHeightA, NuboHtmlContainerCell::kTop);
  } else if (name == "dt") {
    // Not openContainer, because a term is aligned left whatever the current alignment is. The
    // minimum height keeps a line for an empty term.
    NuboHtmlContainerCell* term = enterNewContainer();
    term->SetAlignHor(NuboHtmlContainerCell::kAlignLeft);
    term->SetMinHeight(lineHeightA, NuboHtmlContainerCell::kAlignTop);
  } else if (name == "dd") {
    // With an "A" 8 wide the description is indented by 24.
    openContainer()->SetIndent(3 * charWidthA, NuboHtmlContainerCell::kLeft);
  } else if (name == "li") {
    startListItem(tag);
  } else if (name == "ul" || name == "ol") {
    startList(name, tag);
  } else if (name == "html" || name == "head" || name == "title" || name == "meta") {
  } else if (name == "body") {
    startBody(tag, attributes);
  } else {
    // Tags that are to have no effect need a branch of their own above, such as tbody or meta; any
    // name not listed stops the build.
    throw NuboQDException("Unknown start-tag: <" + name + ">");
  }
}

void NuboQDHTMLHandler::endElement(const std::string& name) {
  // A stray end tag must not take the count below 0.
  if (openElements > 0) --openElements;
  flushPendingText();
  if (name == "a") {
    if (anchorKindStack.empty())
      throw NuboQDException(
          "</a> encountered without start-tag <a>. Please inform the publisher of this software.");
    const int kind = anchorKindStack.back();
    anchorKindStack.pop_back();
    // Only an anchor of kind 0 has its link popped. Popping for another kind would take the link
    // of an enclosing anchor, or throw when there is none.
    if (kind == 0) PopLink();
    restoreFont();
  } else if (name == "p" || name == "pre" || name == "h1" || name == "h2" || name == "h3" || name == "center") {
    endBlock(name);
  } else if (name == "br" || name == "form" || name == "input" || name == "option" || name == "negspace" ||
             name == "pagebreak" || name == "tbody" || name == "tr" || name == "hr" || name == "html" ||
             name == "head" || name == "title" || name == "meta" || name == "img") {
  } else if (name == "radiobox" || name == "select") {
    endControl();
  } else if (name == "div") {
    // Appended before the containers are left, so the end tag lies inside the div, whereas
    // endBlock puts it outside. The levels left must match the containers opened at the start tag.
    appendTagCell("div", NuboMiniDOMTag::kEndTag, wxString());
    leaveContainer(2);
  } else if (name == "b" || name == "em" || name == "i" || name == "u" || name == "sup" || name == "sub") {
    // b, em, i and u do not change the colour, so a font cell is enough, without the colour cells
    // of restoreFont.
    popFontSpec();
    appendFontCell();
  } else if (name == "sc") {
    if (smallCapsStack.size() > 1) smallCapsStack.pop_back();
  } else if (name == "font") {
    restoreFont();
  } else if (name == "table") {
    endTable();
  } else if (name == "td" || name == "th") {
    leaveContainer(3);
    if (whiteSpaceStack.size() > 1) whiteSpaceStack.pop_back();
  } else if (name == "dl" || name == "dt" || name == "dd") {
    leaveContainer(1);
  } else if (name == "li") {
    // Goes back to the list itself, whatever containers the item has left open. Outside a list the
    // tag does nothing.
    if (!listStack.empty()) enterContainer(listStack.back());
  } else if (name == "ol" || name == "ul") {
    endList();
  } else if (name == "body") {
    inBody = false;
  } else {
    throw NuboQDException("Unknown end-tag: </" + name + ">");
  }
}

void NuboQDHTMLHandler::pushLink(const NuboHtmlLinkInfo& link) {
  // A link with an empty address is pushed as well: it turns inLink off within its anchor and
  // keeps the stack in step with PopLink.
  linkStack.push_back(link);
  inLink = !link.GetHref().empty();
}

NuboHtmlLinkInfo NuboQDHTMLHandler::PopLink() {
  if (linkStack.empty())
    throw NuboQDException("PopLink() called with no link info in stack.\nPlease inform the publisher of this program.");
  NuboHtmlLinkInfo link = linkStack.back();
  linkStack.pop_back();
  // Taken from the entry now on top, so an enclosing link becomes active again.
  inLink = !linkStack.empty() && !linkStack.back().GetHref().empty();
  return link;
}

// Differs from enterNewContainer only in giving the container the current alignment.
NuboHtmlContainerCell* NuboQDHTMLHandler::openContainer() {
  NuboHtmlContainerCell* container = enterNewContainer();
  container->SetAlignHor(alignment);
  return container;
}

NuboHtmlContainerCell* NuboQDHTMLHandler::enterNewContainer() {
  // Checked before the container is made, so a refusal leaves the tree as it was.
  checkContainerDepth(currentContainer);
  NuboHtmlContainerCell* container = new NuboHtmlContainerCell(currentContainer);
  enterContainer(container);
  return container;
}

void NuboQDHTMLHandler::enterContainer(NuboHtmlContainerCell* container) {
  currentContainer = container;
  container->SetWhiteSpace(whiteSpaceStack.back());
  // The start of a container counts as following a blank, so that leading white space can be
  // dropped.
  afterBlank = true;
}

void NuboQDHTMLHandler::checkContainerDepth(const NuboHtmlContainerCell* parent) const {
  // The new container will lie one deeper than its parent. The root has depth 0 and no parent.
  if (parent && parent->GetDepth() + 1 > kMaxContainerDepth) throw NuboQDRefusal("Too deeply nested markup");
}

void NuboQDHTMLHandler::leaveContainer(int levels) {
  // The root stays current whatever stray end tags ask.
  for (int i = 0; i < levels && currentContainer->GetParent(); ++i) currentContainer = currentContainer->GetParent();
}

void NuboQDHTMLHandler::appendCell(NuboHtmlCell* cell) { currentContainer->InsertCell(cell); }

void NuboQDHTMLHandler::appendFontCell() {
  // Applied before the cell is made, so that the words that follow are measured in the same font
  // the cell sets for drawing.
  wxFont* font = applyCurrentFont();
  appendCell(new NuboHtmlFontCell(*font, fontSpecStack.back().underline));
}

void NuboQDHTMLHandler::appendForegroundCell() {
  appendCell(new NuboHtmlColourCell(fontSpecStack.back().colour, NuboHtmlColourCell::kForeground));
}

void NuboQDHTMLHandler::appendBackgroundCell(const wxColour& colour) {
  appendCell(new NuboHtmlColourCell(colour, NuboHtmlColourCell::kBackground));
}

void NuboQDHTMLHandler::appendTagCell(const std::string& name, int kind, const wxString& style) {
  std::unique_ptr<NuboMiniDOMTag> tag(new NuboMiniDOMTag(name, kind));
  if (!style.empty()) tag->SetAttribute("style", NuboToUTF8(style));
  appendCell(new NuboHtmlTagCell(tag.get()));
  // Released only once the tag cell has been made and inserted; until then the pointer frees the
  // tag if an allocation throws.
  tag.release();
}

void NuboQDHTMLHandler::popFontSpec() {
  // The default font stays whatever stray end tags ask.
  if (fontSpecStack.size() > 1) fontSpecStack.pop_back();
}

void NuboQDHTMLHandler::restoreFont() {
  popFontSpec();
  appendFontCell();
  appendForegroundCell();
  // The background is read from the current container, not from the font stack, so the result
  // depends on which container is open when this is called.
  appendBackgroundCell(currentContainer->GetBackgroundColour());
}

// Lets the caller tell an absent attribute from an empty one. When it is absent, the value is left
// untouched.
bool NuboQDHTMLHandler::exactAttribute(const NuboAttributeMap& attributes, const char* name, std::string* value) {
  if (!attributes.count(name)) return false;
  *value = NuboQDParser::getAttribute(attributes, name);
  return true;
}
