// Text between tags into word cells: white-space modes, small capitals,
// links and script shifts.
#include <memory>

#include "nubo_container_cell.h"
#include "nubo_html_handler.h"
#include "nubo_small_cells.h"
#include "nubo_text.h"
#include "nubo_word_cell.h"

namespace {

const wxUniChar kNoBreakSpace(0x00A0);

bool isBlank(wxUniChar c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool isSpaceTabOrReturn(wxUniChar c) { return c == '\t' || c == '\r' || c == ' '; }

// "[\t\r ]?\n[\t\r ]?" replaced by a line feed, leftmost matches first.
wxString joinLineFeeds(const wxString& text) {
  wxString out;
  const size_t n = text.length();
  for (size_t i = 0; i < n; ++i) {
    const wxUniChar c = text[i];
    size_t feed = i;
    if (isSpaceTabOrReturn(c) && i + 1 < n && text[i + 1] == '\n') feed = i + 1;
    if (text[feed] != '\n') {
      out += c;
      continue;
    }
    out += '\n';
    i = feed;
    if (i + 1 < n && isSpaceTabOrReturn(text[i + 1])) ++i;
  }
  return out;
}

// " [ ]+" replaced by a single space.
wxString collapseSpaces(const wxString& text) {
  wxString out;
  for (size_t i = 0; i < text.length(); ++i)
    if (text[i] != ' ' || i == 0 || text[i - 1] != ' ') out += text[i];
  return out;
}

}  // namespace

void NuboQDHTMLHandler::flushPendingText() {
  if (!inBody) {
    pendingText.clear();
    return;
  }
  if (pendingText.empty()) return;
  if (!smallCapsStack.back())
    flushText(pendingText);
  else
    flushSmallCapitals();
  pendingText.clear();
}

// Capitals at full size; small letters as capitals and everything else
// unchanged, at three quarters of the size.
void NuboQDHTMLHandler::flushSmallCapitals() {
  std::string run;
  bool small = false;
  auto flushRun = [&]() {
    flushText(run);
    run.clear();
  };
  auto enterSmall = [&]() {
    flushRun();
    NuboFontSpec spec = fontSpecStack.back();
    spec.sizePercent = static_cast<int>(spec.sizePercent * 0.75);
    pushFontSpec(spec);
    appendFontCell();
    small = true;
  };
  for (char c : pendingText) {
    if (c >= 'A' && c <= 'Z') {
      if (small) {
        flushRun();
        popFontSpec();
        appendFontCell();
        small = false;
      }
      run += c;
    } else if (c >= 'a' && c <= 'z') {
      if (!small) enterSmall();
      run += static_cast<char>(c - 'a' + 'A');
    } else {
      if (!small) enterSmall();
      run += c;
    }
  }
  if (!run.empty()) flushRun();
  if (small) {
    popFontSpec();
    appendFontCell();
  }
}

void NuboQDHTMLHandler::flushText(const std::string& bytes) {
  wxString text = NuboFromUTF8(bytes);
  const int mode = whiteSpaceStack.back();
  const bool collapses = mode == NuboHtmlCell::kWhiteSpaceNormal || mode == NuboHtmlCell::kWhiteSpaceNowrap;
  const bool keepsLines = !collapses;
  if (mode != NuboHtmlCell::kWhiteSpacePre && mode != NuboHtmlCell::kWhiteSpacePreWrap) {
    text = joinLineFeeds(text);
  } else {
    text.Replace(" ", wxString(kNoBreakSpace));
  }
  if (collapses) text.Replace("\n", " ");
  if (mode != NuboHtmlCell::kWhiteSpacePre && mode != NuboHtmlCell::kWhiteSpacePreWrap) {
    text.Replace("\t", " ");
    text = collapseSpaces(text);
  }

  if (keepsLines) {
    wxString line;
    const size_t n = text.length();
    for (size_t i = 0; i < n; ++i) {
      const bool feed = text[i] == '\n';
      if (!feed) line += text[i];
      if (!feed && i + 1 < n) continue;
      if (mode == NuboHtmlCell::kWhiteSpacePreLine) {
        addCollapsedLine(line, feed);
      } else {
        addTextCell(line);
      }
      if (feed) appendCell(new NuboHtmlLineBreakCell(spaceHeight));
      line.clear();
    }
    return;
  }

  size_t start = 0;
  if (afterBlank)
    while (start < text.length() && isBlank(text[start])) ++start;
  while (start < text.length()) {
    const bool blank = isBlank(text[start]);
    size_t end = start;
    while (end < text.length() && isBlank(text[end]) == blank) ++end;
    addTextCell(text.Mid(start, end - start));
    start = end;
  }
}

// A line of pre-line text loses its blanks at its ends. Its start is one
// after a blank, a line feed, a forced break or the block's start; a blank
// there that only meets a tag (<b>Gaius</b> <b>Iulius</b>) stays, as a blank
// cell of its own that a wrap may break at and hide. Its end is one before
// a line feed; a blank where the text meets a tag becomes a blank cell of
// its own too, which what follows it keeps or takes away.
void NuboQDHTMLHandler::addCollapsedLine(const wxString& line, bool beforeFeed) {
  size_t first = 0, last = line.length();
  if (afterBlank)
    while (first < last && line[first] == ' ') ++first;
  size_t end = last;
  while (end > first && line[end - 1] == ' ') --end;
  const bool blankAfter = !beforeFeed && end < last;
  const bool blankBefore = first < end && line[first] == ' ';
  if (blankBefore) {
    addTextCell(" ");
    ++first;
  }
  // An empty line still passes through, as every line always has.
  if (first < end || (!blankBefore && !blankAfter)) addTextCell(line.Mid(first, end - first));
  if (blankAfter) {
    NuboHtmlCell* before = currentContainer->GetLastChild();
    addTextCell(" ");
    trailingBlank = lastWordCell;
    beforeTrailingBlank = before;
    trailingBlankSeen = trailingBlank;
  }
  // The next line begins after a line feed.
  if (beforeFeed) afterBlank = true;
}

// The blank stays before a word, an image, a control or an inline table; it
// goes before a forced break or a block, and where its block or the page
// ends. Until one of them follows it, it waits.
void NuboQDHTMLHandler::settleTrailingBlank(bool documentEnds) {
  if (!trailingBlank) return;
  NuboHtmlContainerCell* block = trailingBlank->GetParent();
  // Colour, font and tag cells and the empty word of an empty line take no
  // room and tell nothing; each is looked at once.
  const NuboHtmlCell* next = trailingBlankSeen->GetNext();
  while (next && next->IsLeaf() && next->GetWidth() == 0 && !next->IsLineBreak()) {
    trailingBlankSeen = next;
    next = next->GetNext();
  }
  bool lineEnds;
  if (next)
    lineEnds = next->IsLineBreak() || (!next->IsLeaf() && !next->IsInline());
  else if (block == currentContainer && !documentEnds)
    return;
  else
    lineEnds = true;
  if (lineEnds) {
    if (lastWordCell == trailingBlank) lastWordCell = nullptr;
    block->DeleteChildAfter(beforeTrailingBlank);
  }
  trailingBlank = nullptr;
  beforeTrailingBlank = nullptr;
  trailingBlankSeen = nullptr;
}

void NuboQDHTMLHandler::addTextCell(const wxString& piece) {
  wxString text(piece);
  text.Replace(wxString(kNoBreakSpace), " ");
  // A plain space still here is white space the mode collapsed; spaces of
  // preformatted text came as no-break spaces, and those the author kept.
  const bool collapsible = piece == " ";
  // Held here until the tree takes it: the link's copy allocates.
  std::unique_ptr<NuboHtmlWordCell> owned(
      text == " " ? new NuboHtmlWordCell(spaceWidth, spaceHeight, spaceDescent, collapsible)
                  : new NuboHtmlWordCell(text, *measuringDC));
  afterBlank = !text.empty() && text.Last() == ' ';
  placeScriptCell(owned.get());
  NuboHtmlWordCell* cell = owned.release();
  appendCell(cell);
  settleTrailingBlank(false);
  cell->GlueToPrevious(lastWordCell);
  lastWordCell = cell;
}

void NuboQDHTMLHandler::placeScriptCell(NuboHtmlCell* cell) {
  if (inLink) cell->SetLink(linkStack.back());
  const NuboFontSpec& spec = fontSpecStack.back();
  cell->SetScriptMode(spec.verticalPosition, static_cast<long>(spec.verticalOffset));
}
