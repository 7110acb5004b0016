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

// A line of pre-line text loses its blanks only at its own ends: before a
// line feed, and at its start where a blank, a line feed or the block's
// start came just before it. A blank that only meets a tag
// (<b>Gaius</b> <b>Iulius</b>) stays, as a blank cell of its own that a
// wrap may break at and hide.
void NuboQDHTMLHandler::addCollapsedLine(const wxString& line, bool beforeFeed) {
  size_t first = 0, last = line.length();
  if (beforeFeed)
    while (last > 0 && line[last - 1] == ' ') --last;
  if (afterBlank)
    while (first < last && line[first] == ' ') ++first;
  const bool blankBefore = first < last && line[first] == ' ';
  if (blankBefore) {
    addTextCell(" ");
    ++first;
  }
  // An empty line still passes through, as every line always has.
  if (!blankBefore || first < last) addTextCell(line.Mid(first, last - first));
  // The next line begins after a line feed.
  if (beforeFeed) afterBlank = true;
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
  cell->GlueToPrevious(lastWordCell);
  lastWordCell = cell;
}

void NuboQDHTMLHandler::placeScriptCell(NuboHtmlCell* cell) {
  if (inLink) cell->SetLink(linkStack.back());
  const NuboFontSpec& spec = fontSpecStack.back();
  cell->SetScriptMode(spec.verticalPosition, static_cast<long>(spec.verticalOffset));
}
