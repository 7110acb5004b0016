// NuboHtmlSelection: the page view's selection as the cells read it while
// they are drawn. Points are page coordinates; (-1, -1) means unset.
#ifndef NUBO_SELECTION_H
#define NUBO_SELECTION_H

#include <wx/gdicmn.h>

class NuboHtmlCell;

class NuboHtmlSelection {
 public:
  NuboHtmlSelection()
      : m_fromPos(wxDefaultPosition), m_toPos(wxDefaultPosition), m_fromCharacterPos(-1, -1),
        m_toCharacterPos(-1, -1), m_fromCell(nullptr), m_toCell(nullptr) {}

  // From point: the from cell's absolute position; to point: the to cell's
  // absolute position plus its size. A missing cell leaves its point unset.
  void Set(const NuboHtmlCell* fromCell, const NuboHtmlCell* toCell);
  void Set(const wxPoint& fromPos, const NuboHtmlCell* fromCell, const wxPoint& toPos,
           const NuboHtmlCell* toCell);

  const wxPoint& GetFromPos() const { return m_fromPos; }
  const wxPoint& GetToPos() const { return m_toPos; }
  const NuboHtmlCell* GetFromCell() const { return m_fromCell; }
  const NuboHtmlCell* GetToCell() const { return m_toCell; }

  // Character ranges cached by the first and last cell while drawn.
  const wxPoint& GetFromCharacterPos() const { return m_fromCharacterPos; }
  const wxPoint& GetToCharacterPos() const { return m_toCharacterPos; }
  void SetFromCharacterPos(const wxPoint& range) { m_fromCharacterPos = range; }
  void SetToCharacterPos(const wxPoint& range) { m_toCharacterPos = range; }
  void ClearCharacterPos() {
    m_fromCharacterPos = wxPoint(-1, -1);
    m_toCharacterPos = wxPoint(-1, -1);
  }

 private:
  wxPoint m_fromPos;
  wxPoint m_toPos;
  wxPoint m_fromCharacterPos;
  wxPoint m_toCharacterPos;
  const NuboHtmlCell* m_fromCell;  // not owned
  const NuboHtmlCell* m_toCell;    // not owned
};

#endif  // NUBO_SELECTION_H
