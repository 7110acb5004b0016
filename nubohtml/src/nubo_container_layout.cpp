// The container's layout: children broken into lines at the offered width,
// aligned, justified and placed.
#include <algorithm>
#include <vector>

#include "nubo_container_cell.h"

namespace {

// A stored indent: >= 0 pixels, -p is p percent of the width.
int resolveIndent(int indent, int width) { return indent >= 0 ? indent : -indent * width / 100; }

void moveCell(NuboHtmlCell* cell, int dx, int dy) { cell->SetPos(cell->GetPosX() + dx, cell->GetPosY() + dy); }

}  // namespace

void NuboHtmlContainerCell::Layout(int w) {
  SetPos(0, 0);
  m_shown = true;
  if (w == m_lastLayout) return;
  m_lastLayout = w;
  // Offered no room (a table measuring its cells at their narrowest, or a
  // margin wider than the box around it), the content is still laid out,
  // one piece per line, so that the box reports the width it cannot do
  // without instead of collapsing onto one spot.
  const int offered = std::max(w, 0);
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) c->SetShown(true);
  m_maxTotalWidth = 0;

  if (m_widthUnits == kUnitsPercent) {
    int v = m_widthValue < 0 ? m_widthValue + 100 : m_widthValue;
    m_width = v * offered / 100;
  } else {
    m_width = m_widthValue >= 0 ? m_widthValue : offered + m_widthValue;
  }
  if (w <= 0) m_width = std::max(m_width, 0);

  int left = resolveIndent(m_indentLeft, m_width);
  int right = resolveIndent(m_indentRight, m_width);
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) c->Layout(m_width - left - right);
  if (m_inline) {
    m_width = 0;
    for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) m_width = std::max(m_width, c->GetWidth());
  }

  const bool rtl = m_direction == 1;
  const int S = resolveIndent(rtl ? m_indentRight : m_indentLeft, m_width);
  const int E = resolveIndent(rtl ? m_indentLeft : m_indentRight, m_width);
  const int A = m_width - S - E;
  const int T = m_textIndent;
  const bool nowrap = GetWhiteSpace() == kWhiteSpaceNowrap;

  // The run of each child: its width plus those of the following children
  // up to the next break opportunity. One backward pass keeps long
  // unbreakable runs linear.
  std::vector<NuboHtmlCell*> cells;
  for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) cells.push_back(c);
  const size_t count = cells.size();
  std::vector<int> run(count);
  std::vector<char> allowed(count);
  for (size_t i = count; i > 0; --i) {
    size_t k = i - 1;
    allowed[k] = cells[k]->IsLinebreakAllowed();
    run[k] = cells[k]->GetWidth() + ((k + 1 < count && !allowed[k + 1]) ? run[k + 1] : 0);
  }

  int ypos = resolveIndent(m_indentTop, m_width);
  int inlineSum = 0;
  int widest = 0;
  int o = 0;
  bool firstLine = true;
  size_t i = 0;
  while (i < count) {
    int advance = firstLine ? T : 0;
    int place = firstLine ? (rtl ? m_width - S - T : T) : (rtl ? m_width - S : 0);
    if (!firstLine) {
      while (i < count && advance == 0 && cells[i]->IsBlank()) {
        cells[i]->SetShown(false);
        inlineSum += cells[i]->GetMaxWidth();
        ++i;
      }
      if (i == count) break;
    }
    int above = 0, below = 0;
    const size_t lineStart = i;
    bool lastLine = false;
    for (;;) {
      NuboHtmlCell* cell = cells[i];
      const int h = cell->GetHeight();
      const int d = cell->GetDescent();
      if (m_alignVer == kAlignTop)
        o = 0;
      else if (m_alignVer == kAlignBottom)
        o = -h;
      else if (m_alignVer == kAlignMiddle)
        o = (m_height - h) / 2 - d;
      below = std::max(below, h + o + d);
      above = std::max(above, -(o + d));
      if (rtl) {
        place -= cell->GetWidth();
        cell->SetPos(place, o + d);
      } else {
        cell->SetPos(place, o + d);
        place += cell->GetWidth();
      }
      advance += cell->GetWidth();

      if (cell->IsLeaf() || cell->IsInline()) {
        inlineSum += cell->GetMaxWidth();
      } else {
        m_maxTotalWidth = std::max(m_maxTotalWidth, inlineSum);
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
      bool breakHere = (advance + run[i] > A && allowed[i]) || next->IsLineBreak();
      if (breakHere && !nowrap) break;
    }

    widest = std::max(widest, advance);
    const int U = std::max(above, 0);
    const int D = std::max(below, 0);
    const int slack = A - advance;
    const int lineTop = ypos + U;
    int h = 0;
    if (!rtl) {
      if (m_alignHor == kAlignCenter)
        h = slack / 2;
      else if (m_alignHor == kAlignRight)
        h = slack;
      if (!m_inline) h += S;
      h = std::max(h, 0);
    } else {
      // Mirrored: lines start at the right edge, which is where LEFT (the
      // start side) keeps them; CENTER moves them left by half the slack,
      // RIGHT (the end side) by all of it.
      if (m_alignHor == kAlignCenter)
        h = -std::max(slack / 2, 0);
      else if (m_alignHor == kAlignRight)
        h = -std::max(slack, 0);
    }

    if (m_alignHor == kAlignJustify && !lastLine) {
      const int shift = rtl ? 0 : S;
      const int sign = rtl ? -1 : 1;
      int k = -1;
      for (size_t c = lineStart; c < i; ++c)
        if (allowed[c]) ++k;
      const int gap = slack;
      if (gap > 0 && k > 0) {
        int j = -1;  // break opportunities after the first one
        for (size_t c = lineStart; c < i; ++c) {
          if (allowed[c]) ++j;
          int extra = j > 0 ? j * gap / k : 0;
          moveCell(cells[c], shift + sign * extra, lineTop);
        }
      } else {
        for (size_t c = lineStart; c < i; ++c) moveCell(cells[c], shift, lineTop);
      }
    } else {
      for (size_t c = lineStart; c < i; ++c) moveCell(cells[c], h, lineTop);
    }
    ypos += U + D;
    firstLine = false;
  }

  m_height = m_fixedHeight >= 0 ? m_fixedHeight : ypos + resolveIndent(m_indentBottom, m_width);
  m_descent = 0;
  if (m_height < m_minHeight) {
    int diff = m_minHeight - m_height;
    int down = m_minHeightAlign == kAlignTop ? 0 : m_minHeightAlign == kAlignMiddle ? diff / 2 : diff;
    if (down)
      for (NuboHtmlCell* c = m_firstChild; c; c = c->GetNext()) moveCell(c, 0, down);
    m_height = m_minHeight;
  }
  m_maxTotalWidth = std::max(m_maxTotalWidth, inlineSum) + S + right;
  m_width = m_inline ? m_maxTotalWidth : std::max(m_width, widest + S + right);
  m_lastLayout = w;
}
