// The container's layout: children broken into lines at the offered width,
// aligned, justified and placed.
#include <algorithm>
#include <vector>

#include "nubo_container_cell.h"
#include "nubo_geometry.h"

// Sums of widths and heights are taken in 64 bits and brought back into the
// geometry range, so that no markup overflows them.

namespace {

// A stored indent: >= 0 pixels, -p is p percent of the width.
int resolveIndent(int indent, int width) {
  return indent >= 0 ? indent : NuboClampLength(-int64_t(indent) * width / 100);
}

bool isBlock(const NuboHtmlCell* cell) { return !cell->IsLeaf() && !cell->IsInline(); }

void moveCell(NuboHtmlCell* cell, int64_t dx, int64_t dy) {
  cell->SetPos(NuboAddLengths(cell->GetPosX(), dx), NuboAddLengths(cell->GetPosY(), dy));
}

}  // namespace

bool NuboHtmlContainerCell::IsLinebreakAllowed() const {
  if (m_inline) return NuboHtmlCell::IsLinebreakAllowed();
  return m_width != 0 || m_height != 0;
}

void NuboHtmlContainerCell::Layout(int w) {
  SetPos(0, 0);
  m_shown = true;
  if (m_laidOut && w == m_lastLayout) return;
  m_laidOut = true;
  m_lastLayout = w;
  // The children's layouts nest as deep as the tree: this frame stays
  // small, the work before and after them is done in frames of its own.
  int right = 0;
  const int inner = LayoutBox(w, &right);
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) c->Layout(inner);
  LayoutLines(right);
}

int NuboHtmlContainerCell::LayoutBox(int w, int* rightIndent) {
  // Offered no room (a table measuring its cells at their narrowest, or a
  // margin wider than the box around it), the content is still laid out,
  // one piece per line, so that the box reports the width it cannot do
  // without instead of collapsing onto one spot.
  const int offered = std::max(w, 0);
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) c->SetShown(true);
  m_maxTotalWidth = 0;

  if (m_widthUnits == kUnitsPercent) {
    const int64_t v = m_widthValue < 0 ? int64_t(m_widthValue) + 100 : m_widthValue;
    m_width = NuboClampLength(v * offered / 100);
  } else {
    m_width = m_widthValue >= 0 ? m_widthValue : NuboAddLengths(offered, m_widthValue);
  }
  if (w <= 0) m_width = std::max(m_width, 0);

  const int left = resolveIndent(m_indentLeft, m_width);
  *rightIndent = resolveIndent(m_indentRight, m_width);
  return NuboClampLength(int64_t(m_width) - left - *rightIndent);
}

void NuboHtmlContainerCell::LayoutLines(int right) {
  const int w = m_lastLayout;
  if (m_inline) {
    m_width = 0;
    for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) m_width = std::max(m_width, c->GetWidth());
  }

  const bool rtl = m_direction == 1;
  const int S = resolveIndent(rtl ? m_indentRight : m_indentLeft, m_width);
  const int E = resolveIndent(rtl ? m_indentLeft : m_indentRight, m_width);
  const int64_t A = int64_t(m_width) - S - E;
  const int64_t T = m_textIndent;
  const bool nowrap = GetWhiteSpace() == kWhiteSpaceNowrap;

  // The run of each child: its width plus those of the following children
  // up to the next break opportunity. One backward pass keeps long
  // unbreakable runs linear.
  std::vector<NuboHtmlCell*> cells;
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) cells.push_back(c);
  const size_t count = cells.size();
  std::vector<int64_t> run(count);
  std::vector<char> allowed(count);
  std::vector<char> hidden(count);
  for (size_t i = count; i > 0; --i) {
    size_t k = i - 1;
    allowed[k] = cells[k]->IsLinebreakAllowed();
    run[k] = cells[k]->GetWidth() + ((k + 1 < count && !allowed[k + 1]) ? run[k + 1] : 0);
  }
  // Whether each cell follows a block, passing over the cells that take no
  // room: a block's end leaves colour and tag cells behind it.
  std::vector<char> blockBefore(count);
  bool block = false;
  for (size_t k = 0; k < count; ++k) {
    blockBefore[k] = block;
    const NuboHtmlCell* c = cells[k];
    if (!c->IsLeaf() || c->GetWidth() != 0 || c->GetHeight() != 0) block = isBlock(c);
  }

  int64_t ypos = resolveIndent(m_indentTop, m_width);
  int64_t inlineSum = 0;
  int64_t widest = 0;
  int64_t o = 0;
  bool firstLine = true;
  size_t i = 0;
  while (i < count) {
    int64_t advance = firstLine ? T : 0;
    int64_t place = firstLine ? (rtl ? m_width - S - T : T) : (rtl ? m_width - S : 0);
    // A line that a forced break or the end of a block began hides the
    // collapsible blanks before its first visible cell and keeps those the
    // author kept; a line a wrap began hides every blank there.
    const bool afterBlock = blockBefore[i];
    if (!firstLine) {
      while (i < count && advance == 0 &&
             (afterBlock ? cells[i]->IsCollapsibleBlank() : cells[i]->IsBlank())) {
        cells[i]->SetShown(false);
        inlineSum += cells[i]->GetMaxWidth();
        ++i;
      }
      if (i == count) break;
    }
    int64_t above = 0, below = 0;
    // Whether a piece with a width stands on the line yet: a line is never
    // broken before its first piece, which would leave it empty (a forced
    // break alone on a line, or cells that take no room).
    bool stands = false;
    const size_t lineStart = i;
    bool forced = afterBlock || cells[lineStart]->IsLineBreak();
    bool lastLine = false;
    for (;;) {
      NuboHtmlCell* cell = cells[i];
      const int64_t h = cell->GetHeight();
      const int64_t d = cell->GetDescent();
      if (m_alignVer == kAlignTop)
        o = 0;
      else if (m_alignVer == kAlignBottom)
        o = -h;
      else if (m_alignVer == kAlignMiddle)
        // Centred on the line's own middle: what an earlier layout left in
        // the height must not move the cells of this one.
        o = -(h / 2) - d;
      o = NuboClampLength(o);
      below = std::max(below, h + o + d);
      above = std::max(above, -(o + d));
      // A blank that nothing visible has advanced the line before (it
      // follows a forced break or a font change) is hidden as a leading
      // one is; its height still counts, so the line is as high as before.
      hidden[i] = !firstLine && advance == 0 &&
                  (forced ? cell->IsCollapsibleBlank() : cell->IsBlank());
      if (hidden[i]) {
        cell->SetShown(false);
      } else if (rtl) {
        place = NuboAddLengths(place, -int64_t(cell->GetWidth()));
        cell->SetPos(static_cast<int>(place), NuboAddLengths(o, d));
      } else {
        cell->SetPos(NuboClampLength(place), NuboAddLengths(o, d));
        place = NuboAddLengths(place, cell->GetWidth());
      }
      if (!hidden[i]) advance += cell->GetWidth();
      if (!hidden[i] && cell->GetWidth() > 0) stands = true;
      // A forced break on a line where nothing stands yet begins that line
      // as far as the blanks after it go.
      if (cell->IsLineBreak()) forced = true;

      if (cell->IsLeaf() || cell->IsInline()) {
        inlineSum += cell->GetMaxWidth();
      } else {
        m_maxTotalWidth = std::max(m_maxTotalWidth, NuboClampLength(inlineSum));
        if (std::max(cell->GetWidth(), cell->GetMaxWidth()) > m_maxTotalWidth) {
          m_maxTotalWidth = cell->GetMaxWidth();
          inlineSum = 0;
        }
      }

      ++i;
      if (i == count) {
        lastLine = true;
        break;
      }
      NuboHtmlCell* next = cells[i];
      // A wrap falls only before a run that takes room: one without a width
      // fits wherever the line stands. A forced break ends the line a wrap
      // began only once something stands on it: a wrap just before a forced
      // break (at blanks the wrap hides) leaves no empty line. A line that
      // does not wrap still gives a block a line of its own and ends after
      // it, as its width is measured.
      const bool wrapped = !firstLine && !forced;
      const bool breakHere = nowrap ? stands && allowed[i] && (isBlock(next) || blockBefore[i])
                                    : (stands && run[i] > 0 && advance + run[i] > A && allowed[i]) ||
                                          (next->IsLineBreak() && (stands || !wrapped));
      if (breakHere) break;
    }

    widest = std::max(widest, advance);
    const int64_t U = std::max<int64_t>(above, 0);
    const int64_t D = std::max<int64_t>(below, 0);
    const int64_t slack = A - advance;
    const int64_t lineTop = NuboClampLength(ypos + U);
    int64_t h = 0;
    if (!rtl) {
      if (m_alignHor == kAlignCenter)
        h = slack / 2;
      else if (m_alignHor == kAlignRight)
        h = slack;
      if (!m_inline) h += S;
      h = std::max<int64_t>(h, 0);
    } else {
      // Mirrored: lines start at the right edge, which is where LEFT (the
      // start side) keeps them; CENTER moves them left by half the slack,
      // RIGHT (the end side) by all of it.
      if (m_alignHor == kAlignCenter)
        h = -std::max<int64_t>(slack / 2, 0);
      else if (m_alignHor == kAlignRight)
        h = -std::max<int64_t>(slack, 0);
    }

    if (m_alignHor == kAlignJustify && !lastLine) {
      const int64_t shift = rtl ? 0 : S;
      const int sign = rtl ? -1 : 1;
      // The forced break that starts a line and a hidden blank take no
      // room on it, so they take no share of the gap either.
      auto widens = [&](size_t c) { return allowed[c] && !hidden[c] && !cells[c]->IsLineBreak(); };
      int k = -1;
      for (size_t c = lineStart; c < i; ++c)
        if (widens(c)) ++k;
      const int64_t gap = slack;
      if (gap > 0 && k > 0) {
        int j = -1;  // break opportunities after the first one
        for (size_t c = lineStart; c < i; ++c) {
          if (widens(c)) ++j;
          const int64_t extra = j > 0 ? j * gap / k : 0;
          if (!hidden[c]) moveCell(cells[c], shift + sign * extra, lineTop);
        }
      } else {
        for (size_t c = lineStart; c < i; ++c)
          if (!hidden[c]) moveCell(cells[c], shift, lineTop);
      }
    } else {
      for (size_t c = lineStart; c < i; ++c)
        if (!hidden[c]) moveCell(cells[c], h, lineTop);
    }
    ypos = NuboClampLength(ypos + U + D);
    firstLine = false;
  }

  m_height = m_fixedHeight >= 0 ? m_fixedHeight : NuboAddLengths(ypos, resolveIndent(m_indentBottom, m_width));
  m_descent = 0;
  if (m_height < m_minHeight) {
    const int diff = NuboAddLengths(m_minHeight, -int64_t(m_height));
    int down = m_minHeightAlign == kAlignTop ? 0 : m_minHeightAlign == kAlignMiddle ? diff / 2 : diff;
    if (down)
      for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) moveCell(c, 0, down);
    m_height = m_minHeight;
  }
  // Both indents once each: in right-to-left direction the start side is
  // the right one, and the end side the left.
  const int64_t end = rtl ? E : right;
  m_maxTotalWidth = NuboClampLength(std::max<int64_t>(m_maxTotalWidth, inlineSum) + S + end);
  m_width = m_inline ? m_maxTotalWidth : NuboClampLength(std::max<int64_t>(m_width, widest + S + end));
  m_lastLayout = w;
}
