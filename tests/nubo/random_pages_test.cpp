// Random pages laid out at many widths, each line checked against what a
// reader is promised of every page: it fits its box unless it is one piece
// that cannot break; it breaks only where a break may fall and only when
// what follows does not fit; it is empty only where the page asks for an
// empty line; a wrap hides the blank it falls at, a forced break or a
// block's end keeps the blanks the author kept; right-aligned and centred
// lines stand where their alignment puts them; pre-line text shows no
// blank at a line's end. No column of a table overlaps another.
//
// A failure prints the seed, the width and the page's markup; a page that
// once failed goes into the table of fixed pages below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "nubo_container_cell.h"
#include "nubo_image_cell.h"
#include "nubo_table_cell.h"
#include "nubo_widget_cell.h"
#include "nubo_word_cell.h"
#include "page_builder.h"

namespace {

// ---------------------------------------------------------------- pages

const int kNormal = 0, kNowrap = 1, kPreLine = 2, kPre = 3, kPreWrap = 4;

class PageDraw {
 public:
  explicit PageDraw(uint32_t seed) : m_rng(seed) {}

  std::string body() {
    const bool form = chance(40);
    std::string out = form ? "<form>" : "";
    const int parts = 1 + pick(4);
    for (int i = 0; i < parts; ++i) out += chance(75) ? block(kNormal, form, 0) : inlines(kNormal, form, 0);
    return out + (form ? "</form>" : "");
  }

 private:
  int pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }

  std::string word() {
    static const char* const kWords[] = {"a",      "et",       "Cave",    "tabulam", "hanc",
                                         "lege",   "Pompeius", "Crassus", "Caesar",  "virumque",
                                         "Iulius", "Troiaequiprimusaboris"};
    return kWords[pick(sizeof kWords / sizeof kWords[0])];
  }

  std::string align() {
    static const char* const kAligns[] = {"", " align=\"left\"", " align=\"center\"", " align=\"right\"",
                                          " align=\"justify\""};
    return kAligns[pick(5)];
  }

  // A white_space attribute and the mode it leaves in force.
  std::string whiteSpace(int* mode) {
    static const char* const kModes[] = {"normal", "nowrap", "pre-line", "pre", "pre-wrap"};
    if (chance(35)) return "";
    *mode = pick(5);
    return std::string(" white_space=\"") + kModes[*mode] + "\"";
  }

  std::string block(int mode, bool form, int depth) {
    switch (pick(9)) {
      case 0:
      case 1:
      case 2: {
        static const char* const kNames[] = {"p", "center", "h1", "h2", "h3"};
        const std::string name = kNames[pick(5)];
        const std::string attributes = whiteSpace(&mode) + (name == "center" ? "" : align());
        return "<" + name + attributes + ">" + inlines(mode, form, depth + 1) + "</" + name + ">";
      }
      case 3:
        return "<pre" + align() + ">" + inlines(kPre, form, depth + 1) + "</pre>";
      case 4:
      case 5:
        return "<div" + align() + ">" + inlines(mode, form, depth + 1) + "</div>";
      case 6:
        return "<hr/>";
      default: {
        std::string cells;
        for (int n = 1 + pick(2); n > 0; --n) {
          int cellMode = mode;
          const std::string attributes = whiteSpace(&cellMode) + align();
          cells += "<td" + attributes + ">" + inlines(cellMode, form, depth + 1) + "</td>";
        }
        return "<table><tr>" + cells + "</tr></table>";
      }
    }
  }

  std::string inlines(int mode, bool form, int depth) {
    std::string out;
    for (int n = 1 + pick(depth > 1 ? 4 : 9); n > 0; --n) {
      const int r = pick(100);
      if (r < 30) {
        out += word() + (chance(70) ? " " : "");
      } else if (r < 46) {
        static const char* const kBlanks[] = {" ", " ", " ", "  ", "\n", " \n", "\n  ", "\t"};
        out += kBlanks[pick(8)];
      } else if (r < 54) {
        // pre-line cells cannot tell a kept space from a collapsed one by
        // their text; no-break spaces are drawn in the other modes.
        out += mode == kPreLine ? " " : "&#160;";
      } else if (r < 58) {
        out += chance(50) ? word() + "\xE2\x80\xAF" + word() : "\xE2\x80\xAF";
      } else if (r < 70 && depth < 3) {
        static const char* const kTags[][2] = {
            {"<b>", "</b>"}, {"<i>", "</i>"}, {"<font size=\"+2\">", "</font>"}, {"<font size=\"-2\">", "</font>"}};
        const int t = pick(4);
        out += kTags[t][0] + inlines(mode, form, depth + 1) + kTags[t][1];
      } else if (r < 76) {
        out += chance(60) ? "<img src=\"../../images/sky-100x50.png\"/>" : "<img src=\"../../images/red-40x20.png\"/>";
      } else if (r < 80 && form) {
        out += "<input type=\"text\" name=\"n\" size=\"" + std::to_string(2 + pick(8)) + "\"/>";
      } else if (r < 86) {
        out += "<br/>";
      } else if (r < 92 && depth < 2) {
        out += block(mode, form, depth);
      } else {
        out += word();
      }
    }
    return out;
  }

  std::mt19937 m_rng;
};

// ---------------------------------------------------------------- cells

bool isBlock(const NuboHtmlCell* c) { return !c->IsLeaf() && !c->IsInline(); }
bool hasSize(const NuboHtmlCell* c) { return c->GetWidth() != 0 || c->GetHeight() != 0; }
const NuboHtmlWordCell* asWord(const NuboHtmlCell* c) { return dynamic_cast<const NuboHtmlWordCell*>(c); }
bool isKeptBlank(const NuboHtmlCell* c) { return c->IsBlank() && !c->IsCollapsibleBlank(); }
bool isSpace(wxUniChar c) { return c == ' ' || c == '\t'; }
bool collapses(int mode) { return mode == kNormal || mode == kNowrap; }

std::string describe(const NuboHtmlCell* c) {
  std::string what;
  if (const NuboHtmlWordCell* w = asWord(c))
    what = c->IsBlank() ? (c->IsCollapsibleBlank() ? "blank" : "kept blank") : "\"" + NuboToUTF8(w->GetText()) + "\"";
  else if (c->IsLineBreak())
    what = "br";
  else if (dynamic_cast<const NuboHtmlImageCell*>(c))
    what = "img";
  else if (dynamic_cast<const NuboHtmlWidgetCell*>(c))
    what = "input";
  else if (isBlock(c))
    what = "block";
  else
    what = "cell";
  return what + (c->IsShown() ? "@" + std::to_string(c->GetPosX()) + "+" + std::to_string(c->GetWidth()) : "(hidden)");
}

bool holdsWord(const NuboHtmlCell* cell) {
  if (asWord(cell)) return true;
  for (const NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext())
    if (holdsWord(c)) return true;
  return false;
}

// Whether a break may fall before a cell of a wrapping line: not before a
// word that touches the text before it, nor before one that follows a
// no-break space with nothing between them. A forced break or a block
// begins a line, so a word after one touches nothing before it.
enum class Break { kMay, kMayNot };

Break breakBefore(const std::vector<NuboHtmlCell*>& cells, size_t i, int mode) {
  const NuboHtmlWordCell* word = asWord(cells[i]);
  if (!word || word->IsBlank()) return Break::kMay;
  const wxString& text = word->GetText();
  if (text.empty() || isSpace(text[0])) return Break::kMay;
  size_t p = i;
  while (p > 0 && !hasSize(cells[p - 1])) --p;
  if (p > 0 && collapses(mode) && isKeptBlank(cells[p - 1])) return Break::kMayNot;
  // Text touches the word made just before it in the same container across
  // images, controls and inline boxes that hold no word.
  for (size_t q = i; q > 0; --q) {
    const NuboHtmlCell* before = cells[q - 1];
    if (before->IsLineBreak() || isBlock(before)) return Break::kMay;
    if (!before->IsLeaf()) {
      if (holdsWord(before)) return Break::kMay;
      continue;
    }
    if (const NuboHtmlWordCell* previous = asWord(before)) {
      const wxString& last = previous->GetText();
      return last.empty() || isSpace(last.Last()) ? Break::kMay : Break::kMayNot;
    }
  }
  return Break::kMay;
}

// A stored indent: >= 0 pixels, -p is p percent of the width.
int resolveIndent(int indent, int width) {
  return indent >= 0 ? indent : static_cast<int>(-int64_t(indent) * width / 100);
}

struct Line {
  size_t first, last;  // the first and last shown cells with a size, in the chain
  bool forced;         // begun by a forced break or a block's end, not by a wrap
};

class LineCheck {
 public:
  explicit LineCheck(std::vector<std::string>* faults) : m_faults(faults) {}

  void walk(const NuboHtmlCell* cell) {
    const auto* container = dynamic_cast<const NuboHtmlContainerCell*>(cell);
    if (!container) return;
    // A table places its cells in a grid, not in lines.
    if (!dynamic_cast<const NuboHtmlTableCell*>(container))
      lines(container);
    else
      columns(container);
    for (const NuboHtmlCell* c = container->GetFirstChild(); c; c = c->GetNext()) walk(c);
  }

 private:
  void fault(const std::string& promise, const std::vector<NuboHtmlCell*>& cells, const Line& line) {
    std::string seen;
    for (size_t c = line.first; c <= line.last; ++c)
      if (hasSize(cells[c])) seen += " " + describe(cells[c]);
    m_faults->push_back(promise + ":" + seen);
  }

  // Two cells of a table side by side share no pixel (text between the
  // table's tags is no cell).
  void columns(const NuboHtmlContainerCell* table) {
    for (const NuboHtmlCell* a = table->GetFirstChild(); a; a = a->GetNext())
      for (const NuboHtmlCell* b = a->GetNext(); b; b = b->GetNext()) {
        const bool rows = a->GetPosY() < b->GetPosY() + b->GetHeight() && b->GetPosY() < a->GetPosY() + a->GetHeight();
        const bool columns = a->GetPosX() < b->GetPosX() + b->GetWidth() && b->GetPosX() < a->GetPosX() + a->GetWidth();
        if (rows && columns && !a->IsLeaf() && !b->IsLeaf())
          m_faults->push_back("a column overlaps another: cells at " + std::to_string(a->GetPosX()) + "+" +
                              std::to_string(a->GetWidth()) + " and " + std::to_string(b->GetPosX()) + "+" +
                              std::to_string(b->GetWidth()));
      }
  }

  static int64_t advanceOf(const std::vector<NuboHtmlCell*>& cells, const Line& line) {
    int64_t advance = 0;
    for (size_t i = line.first; i <= line.last; ++i)
      if (cells[i]->IsShown()) advance += cells[i]->GetWidth();
    return advance;
  }

  void lines(const NuboHtmlContainerCell* box) {
    std::vector<NuboHtmlCell*> cells;
    for (NuboHtmlCell* c = box->GetFirstChild(); c; c = c->GetNext()) cells.push_back(c);
    const int mode = box->GetWhiteSpace();
    const bool wraps = mode != kNowrap;

    // The box the container was offered, and the room its lines have.
    const int offered = std::max(box->GetLastLayoutWidth(), 0);
    const int value = box->GetWidthValue();
    const int width = box->GetWidthUnits() == NuboHtmlContainerCell::kUnitsPercent
                          ? static_cast<int>(int64_t(value < 0 ? value + 100 : value) * offered / 100)
                          : (value >= 0 ? value : offered + value);
    const int S = resolveIndent(box->GetIndent(NuboHtmlContainerCell::kLeft), width);
    const int E = resolveIndent(box->GetIndent(NuboHtmlContainerCell::kRight), width);
    const int64_t A = int64_t(width) - S - E;

    // Lines: a shown cell with a size that starts at or below the bottom
    // of the line so far begins the next one.
    std::vector<Line> found;
    int bottom = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      const NuboHtmlCell* c = cells[i];
      if (!c->IsShown() || !hasSize(c)) continue;
      if (found.empty() || c->GetPosY() >= bottom) {
        Line line{i, i, false};
        if (!found.empty()) {
          line.forced = isBlock(cells[found.back().last]);
          for (size_t k = found.back().last + 1; k <= i; ++k)
            if (cells[k]->IsLineBreak() || isBlock(cells[k])) line.forced = true;
        }
        found.push_back(line);
        bottom = c->GetPosY() + c->GetHeight();
      } else {
        found.back().last = i;
        bottom = std::max(bottom, c->GetPosY() + c->GetHeight());
      }
    }
    if (found.empty()) return;
    // Blanks after the last line begin a line that never got a cell.
    bool forcedEnd = isBlock(cells[found.back().last]);
    for (size_t i = found.back().last + 1; i < cells.size() && advanceOf(cells, found.back()) > 0; ++i) {
      const NuboHtmlCell* c = cells[i];
      forcedEnd = forcedEnd || c->IsLineBreak() || isBlock(c);
      if (!c->IsShown() && (!c->IsBlank() || (forcedEnd && isKeptBlank(c))))
        fault(c->IsBlank() ? "a kept blank hidden after a forced break or a block's end" : "a cell hidden",
              cells, found.back());
    }

    for (size_t n = 0; n < found.size(); ++n) {
      const Line& line = found[n];
      const size_t from = n == 0 ? 0 : found[n - 1].last + 1;
      const size_t to = line.last + 1;
      const bool endsHard = n + 1 == found.size() || found[n + 1].forced;
      int64_t advance = 0, left = INT64_MAX, right = INT64_MIN;
      int pieces = 0;
      bool started = false;  // a shown cell has advanced the line
      bool forcedHere = n > 0 && isBlock(cells[from - 1]);  // a forced break or a block's end came before
      for (size_t i = from; i < to; ++i) {
        const NuboHtmlCell* c = cells[i];
        forcedHere = forcedHere || c->IsLineBreak() || isBlock(c);
        if (!c->IsShown()) {
          // Only a blank at a line's start hides: every blank after a wrap,
          // a collapsed one after a forced break or a block's end, none on
          // the first line.
          if (!c->IsBlank() || started || n == 0 || (forcedHere && isKeptBlank(c)))
            fault(n == 0 ? "a blank hidden on the first line"
                  : forcedHere && isKeptBlank(c) ? "a kept blank hidden after a forced break or a block's end"
                                                   : "a cell hidden inside a line",
                  cells, line);
          continue;
        }
        if (i < line.first || !hasSize(c)) continue;
        if (!started && c->GetWidth() != 0 && n > 0) {
          if (c->IsCollapsibleBlank() || (!line.forced && c->IsBlank()))
            fault(line.forced ? "a collapsed blank shown at a line's start" : "a wrapped line begins with a blank",
                  cells, line);
        }
        if (c->GetWidth() != 0) started = true;
        advance += c->GetWidth();
        left = std::min<int64_t>(left, c->GetPosX());
        right = std::max<int64_t>(right, int64_t(c->GetPosX()) + c->GetWidth());
        if (c->GetWidth() != 0 && (pieces == 0 || breakBefore(cells, i, mode) == Break::kMay)) ++pieces;
      }
      if (left > right) continue;

      // An empty line (a forced break or cells without a width alone on
      // it) stands where the page asks for one: between two forced breaks,
      // block ends or a box's edges; no line is broken before its first
      // piece.
      if (advance == 0 && !((n == 0 || line.forced) && endsHard))
        fault("an empty line the page does not ask for", cells, line);

      if (wraps && right > S + A && pieces > 1)
        fault("a line wider than its box holds more than one piece", cells, line);

      if (advance <= A) {
        const int align = box->GetAlignHor();
        if (align == NuboHtmlContainerCell::kAlignRight && right != S + A)
          fault("a right-aligned line ends off the edge at " + std::to_string(S + A), cells, line);
        if (align == NuboHtmlContainerCell::kAlignCenter && left != S + (A - advance) / 2)
          fault("a centred line stands off the middle, wanted at " + std::to_string(S + (A - advance) / 2), cells,
                line);
      }

      if (mode == kPreLine && endsHard) {
        for (size_t i = line.last + 1; i-- > line.first;) {
          const NuboHtmlCell* c = cells[i];
          if (!c->IsShown() || c->GetWidth() == 0) continue;
          const NuboHtmlWordCell* w = asWord(c);
          if (w && !w->GetText().empty() && w->GetText().Last() == ' ')
            fault("a pre-line line ends with a blank", cells, line);
          break;
        }
      }

      // The wrap into the next line: at a break opportunity, and only
      // because what follows up to the next one does not fit.
      if (n + 1 < found.size() && wraps && !found[n + 1].forced && advance > 0) {
        size_t next = line.last + 1;
        while (next < cells.size() && !hasSize(cells[next])) ++next;
        if (next >= cells.size()) continue;
        const Break at = breakBefore(cells, next, mode);
        if (at == Break::kMayNot) {
          fault("a line broken where no break may fall (a word parted from the text it touches or from a no-break "
                "space before it)",
                cells, found[n + 1]);
          continue;
        }
        int64_t piece = cells[next]->GetWidth();
        for (size_t k = next + 1; k < cells.size(); ++k) {
          if (hasSize(cells[k]) && breakBefore(cells, k, mode) == Break::kMay) break;
          piece += cells[k]->GetWidth();
        }
        if (advance + piece <= A)
          fault("a line wrapped where what follows still fits (" + std::to_string(piece) + " px more in " +
                    std::to_string(A) + ")",
                cells, line);
      }
    }
  }

  std::vector<std::string>* m_faults;
};

// The faults of a page laid out at a width.
std::vector<std::string> faultsOf(MarkupPages& pages, const std::string& body, const std::vector<int>& widths,
                                  int* failedWidth) {
  std::vector<std::string> faults;
  BuiltPage page = pages.build(MarkupPages::document(body));
  if (!page.ok) return {"refused: " + page.error};
  for (int width : widths) {
    page.root->Layout(width);
    LineCheck(&faults).walk(page.root.get());
    if (!faults.empty()) {
      *failedWidth = width;
      return faults;
    }
  }
  return faults;
}

// The page as a C++ string, ready for the table of fixed pages.
std::string quoted(const std::string& body) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out = "\"";
  for (unsigned char ch : body) {
    if (ch == '"' || ch == '\\') {
      out += std::string("\\") + char(ch);
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch >= 0x80) {
      // Closed after each byte, so that a letter after it is not read as
      // more hexadecimal digits.
      out += std::string("\\x") + kHex[ch >> 4] + kHex[ch & 15] + "\"\"";
    } else {
      out += char(ch);
    }
  }
  return out + "\"";
}

std::vector<int> allWidths() {
  std::vector<int> widths;
  for (int w = 20; w <= 640; w += 16) widths.push_back(w);
  return widths;
}

// Pages that once failed, at the width they failed at and at all the others.
TEST(NuboRandomPages, PagesThatOnceFailedKeepEveryPromise) {
  const std::string kSky = "<img src=\"../../images/sky-100x50.png\"/>";
  const struct {
    const char* what;
    std::string body;
    std::vector<int> widths;
  } cases[] = {
      {"a word after an image that follows a no-break space",
       "<p><b>Cave</b>&#160;" + kSky + " tabulam hanc lege</p>", {160}},
      {"a word after a form control that follows a no-break space",
       "<form><p><b>Nomen</b>&#160;<input type=\"text\" name=\"n\" size=\"8\"/> tuum scribe</p></form>", {180}},
      {"pre-line right-aligned, a blank before the block's end",
       "<p white_space=\"pre-line\" align=\"right\">Caesar\nPompeius <b>Crassus</b> </p>", {300}},
      {"pre-line, a blank before a forced break",
       "<p white_space=\"pre-line\" align=\"right\">first <br/>second</p>", {300}},
      {"a kept blank after a paragraph, a heading and a centred block",
       "<div><p>one</p>&#160;<b>two</b></div><div><h2>Head</h2>&#160;<b>three</b></div>"
       "<pre><center>head</center> <b>x</b> = 1;\n <b>y</b> = 2;</pre>",
       {200}},
      {"a kept blank between a heading's end and a forced break", "<h1>Cave</h1>&#160;<br/>lege", {200}},
      {"pre-line, a blank before a block",
       "<p white_space=\"pre-line\" align=\"right\">lege <center>et</center></p>", {200}},
      {"a word touching a rule and an empty block", "<p>one<hr/>two three</p><div>one<div></div>two three</div>",
       {200}},
      {"a forced break before a word wider than the box", "<p>Lege<br/>Troiaequiprimusaboris</p>", {150}},
      {"a preformatted line's end after an image wider than the box",
       "<pre align=\"left\"><img src=\"../../images/sky-100x50.png\"/>\n  </pre>", {20}},
      {"a preformatted blank wrapped just before a line feed", "<pre>hancvirumque<b> </b>\nlege</pre>", {20}},
      {"a kept blank after a forced break that follows a wrap", "<p>Caesar <b></b><br/>&#160;<b>lege</b></p>", {60}},
  };
  MarkupPages pages;
  for (const auto& c : cases) {
    std::vector<int> widths = allWidths();
    widths.insert(widths.begin(), c.widths.begin(), c.widths.end());
    int width = 0;
    const std::vector<std::string> faults = faultsOf(pages, c.body, widths, &width);
    EXPECT_TRUE(faults.empty()) << c.what << " at " << width << ": " << faults.front() << "\n" << quoted(c.body);
  }
}

TEST(NuboRandomPages, EveryLineKeepsWhatThePageIsPromised) {
  const uint32_t kPages = 500;
  const std::vector<int> widths = allWidths();
  MarkupPages pages;
  std::map<std::string, int> broken;  // pages by the first promise they break
  for (uint32_t seed = 1; seed <= kPages; ++seed) {
    const std::string body = PageDraw(seed).body();
    int width = 0;
    const std::vector<std::string> faults = faultsOf(pages, body, widths, &width);
    if (faults.empty()) continue;
    const std::string promise = faults.front().substr(0, faults.front().find_first_of("(:"));
    if (broken[promise]++ < 3)
      ADD_FAILURE() << "seed " << seed << ", width " << width << ": " << faults.front() << "\npage: " << quoted(body);
  }
  for (const auto& b : broken) ADD_FAILURE() << b.second << " of " << kPages << " pages: " << b.first;
}

}  // namespace
