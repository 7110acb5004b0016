// NuboQDHTMLHandler: the page builder. It receives the markup parser's
// events and turns each one at once into cells of the page's cell tree; it
// keeps only the stacks it needs to close what it opened (fonts, white-space
// modes, small capitals, links, lists, tables). At the end of the document it
// hands the outermost container to the parsing structure.
//
// The vocabulary is closed: 41 tag names, anything else is refused with a
// NuboQDException. Text is collected between tags and becomes word cells at
// the next tag, cut by the white-space mode of the innermost block.
#ifndef NUBO_HTML_HANDLER_H
#define NUBO_HTML_HANDLER_H

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/string.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "nubo_font_spec.h"
#include "nubo_link_info.h"
#include "nubo_qd_parser.h"

class NuboHtmlCell;
class NuboHtmlContainerCell;
class NuboHtmlForm;
class NuboHtmlFormControl;
class NuboHtmlListCell;
class NuboHtmlParsingStructure;
class NuboHtmlTableCell;
class NuboHtmlTag;
class NuboHtmlWidgetCell;
class NuboHtmlWordCell;
class wxWindow;

class NuboQDHTMLHandler : public NuboQDDocHandler {
 public:
  // Markup nested deeper than this many open elements is refused ("Too
  // deeply nested markup"), so that every walk of the cell tree fits the
  // stack. Containers are limited to the depth that many elements can open
  // (two and a half per element at most: a table and its cell open five),
  // since end tags that close no container (</b> after <div>) would
  // otherwise nest containers without bound.
  static constexpr int kMaxOpenElements = 5000;
  static constexpr int kMaxContainerDepth = 2 + kMaxOpenElements * 5 / 2;

  // fontScale in percent: every font size and percent negative space
  // follows from it.
  NuboQDHTMLHandler(NuboHtmlParsingStructure* structure, int fontScale);
  NuboQDHTMLHandler(const NuboQDHTMLHandler&) = delete;
  NuboQDHTMLHandler& operator=(const NuboQDHTMLHandler&) = delete;
  // Frees the tree built so far unless it was handed over at the end of the
  // document.
  ~NuboQDHTMLHandler() override;

  void startElement(const std::string& name, const NuboAttributeMap& attributes) override;
  void endElement(const std::string& name) override;
  void startDocument() override;
  void endDocument() override;
  void characters(const std::string& text) override;
  void comment(const std::string&) override {}
  // Puts the font of the top font specification on the measuring device
  // context (unless it is there already) and returns it.
  virtual wxFont* applyCurrentFont();
  // The font of a specification at the builder's scale; with useCache it is
  // kept under the key and owned by the builder, otherwise by the caller.
  wxFont* createFont(const NuboFontSpec& spec, bool useCache, const std::string& key);
  // Remakes the fonts made so far at the new scale.
  void SetFontScale(int scale);
  NuboFontSpec currentFontSpec() const { return fontSpecStack.back(); }
  int currentVerticalPosition() const { return fontSpecStack.back().verticalPosition; }
  // Pushes a copy of the font in force with another colour and returns it.
  NuboFontSpec pushFontSpecWithColour(const wxColour& colour);

  // Links: word and image cells made while a link with an address is on top
  // receive a copy of it.
  void pushLink(const NuboHtmlLinkInfo& link);
  NuboHtmlLinkInfo PopLink();

  // Makes the widget of a recorded control as a child of window; null for a
  // hidden control. Throws NuboException "realizeCell(0)" without a window.
  NuboHtmlWidgetCell* realizeCell(NuboHtmlFormControl* control, wxWindow* window);

 private:
  struct TableState {
    int64_t alignment;
    bool isInline;
    NuboHtmlContainerCell* holder;
  };
  struct ListState {
    int counter;
    NuboHtmlContainerCell* container;
  };

  // Shared operations of the tag handlers.
  NuboHtmlContainerCell* openContainer();
  // A container made in the current one that becomes current with the top
  // white-space mode (but not the builder's alignment).
  NuboHtmlContainerCell* enterNewContainer();
  void enterContainer(NuboHtmlContainerCell* container);
  // Refuses the markup when a container made in parent would lie too deep.
  void checkContainerDepth(const NuboHtmlContainerCell* parent) const;
  void appendCell(NuboHtmlCell* cell);
  void appendFontCell();
  void appendForegroundCell();
  void appendBackgroundCell(const wxColour& colour);
  void appendTagCell(const std::string& name, int kind, const wxString& style);
  void pushFontSpec(const NuboFontSpec& spec) { fontSpecStack.push_back(spec); }
  void popFontSpec();
  void restoreFont();
  void leaveContainer(int levels);
  void setViewBorders(int padding);
  static bool exactAttribute(const NuboAttributeMap& attributes, const char* name, std::string* value);

  // Start tags.
  void startBody(const NuboHtmlTag& tag, const NuboAttributeMap& attributes);
  void startBlock(const std::string& name, const NuboHtmlTag& tag, const NuboAttributeMap& attributes);
  void startDiv(const NuboHtmlTag& tag, const NuboAttributeMap& attributes);
  void startAnchor(const NuboHtmlTag& tag, const NuboAttributeMap& attributes);
  void startScript(const std::string& name);
  void startNegativeSpace(const NuboHtmlTag& tag);
  void startImage(const NuboHtmlTag& tag, const NuboAttributeMap& attributes);
  void startRule(const NuboHtmlTag& tag);
  void startPagebreak(const NuboHtmlTag& tag);
  void applyFontAttributes(const std::string& name, const NuboHtmlTag& tag, const NuboAttributeMap& attributes);
  int readWhiteSpace(const NuboHtmlTag& tag) const;
  int sizePercentFrom(const NuboHtmlTag& tag, const wxString& attribute, int sizePercent) const;
  void startList(const std::string& name, const NuboHtmlTag& tag);
  void startListItem(const NuboHtmlTag& tag);
  void startTable(const NuboHtmlTag& tag);
  void startTableCell(const std::string& name, const NuboHtmlTag& tag, const NuboAttributeMap& attributes);
  void startForm(const NuboAttributeMap& attributes);
  void startInput(const NuboAttributeMap& attributes);
  void startSelect(const NuboAttributeMap& attributes, bool radioBox);
  void startOption(const NuboAttributeMap& attributes);
  NuboHtmlForm* currentForm() const;
  void addForm(int number, const std::string& method, const std::string& action);
  NuboHtmlFormControl* addControl(NuboHtmlForm* form, const std::string& name, int kind, int size, int maxLength);
  static void addChoice(NuboHtmlFormControl* control, const std::string& value, const std::string& label,
                        bool selected);

  // End tags.
  void endBlock(const std::string& name);
  void endControl();
  void endTable();
  void endList();

  // Text.
  void flushPendingText();
  void flushSmallCapitals();
  void flushText(const std::string& text);
  void addTextCell(const wxString& text);
  void addCollapsedLine(const wxString& line, bool beforeFeed);
  void settleTrailingBlank(bool documentEnds);
  void placeScriptCell(NuboHtmlCell* cell);

  // Block decoration.
  void readBackgroundImage(const NuboHtmlTag& tag, const NuboAttributeMap& attributes, wxString& styleText,
                           NuboHtmlContainerCell* target);
  void readBorders(const NuboAttributeMap& attributes, NuboHtmlContainerCell* target);

  NuboHtmlParsingStructure* parsingStructure;
  int formNumber;
  std::string currentControlName;
  wxDC* measuringDC;
  std::string pendingText;
  bool inBody;
  NuboHtmlContainerCell* currentContainer;
  int lineHeightA;
  int charWidthA;
  bool inLink;
  std::deque<NuboHtmlLinkInfo> linkStack;
  std::deque<int> anchorKindStack;
  std::deque<bool> smallCapsStack;
  std::deque<NuboFontSpec> fontSpecStack;
  int alignment;
  // The fonts made for font specifications and the space metrics per font.
  std::unique_ptr<NuboFontCache> fontCache;
  int fontScale;
  bool afterBlank;
  NuboHtmlWordCell* lastWordCell;
  // The blank pre-line text left where it met a tag, until what follows it
  // tells whether it stands between words or at a line's end; the cell
  // before it (null when it is its block's first); and the last cell after
  // it already looked at, all of which told nothing.
  NuboHtmlWordCell* trailingBlank;
  NuboHtmlCell* beforeTrailingBlank;
  const NuboHtmlCell* trailingBlankSeen;
  int spaceWidth;
  int spaceHeight;
  int spaceDescent;
  std::deque<NuboHtmlTableCell*> tableStack;
  std::deque<wxString> tableAlignStack;
  wxString rowAlignment;
  std::deque<TableState> tableStateStack;
  int listCounter;
  std::deque<NuboHtmlListCell*> listStack;
  std::deque<ListState> listStateStack;
  std::deque<int> whiteSpaceStack;
  // The tree until it is handed over at the end of the document.
  NuboHtmlContainerCell* ownedRoot;
  // Start tags whose end tag has not been seen.
  int openElements;
};

#endif  // NUBO_HTML_HANDLER_H
