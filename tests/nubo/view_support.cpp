/*
 * Locates words in a laid-out page and reads back the clipboard, giving view tests points to aim
 * at and text to compare.
 */
#include "view_support.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "nubo_word_cell.h"

const NuboHtmlCell* findWord(NuboHtmlCell* root, const wxString& word) {
  for (NuboHtmlCell* c = root->GetFirstLeaf(); c;) {
    if (const NuboHtmlWordCell* w = dynamic_cast<const NuboHtmlWordCell*>(c))
      if (w->GetText() == word) return c;
    // Next leaf in document order.
    NuboHtmlCell* next = nullptr;
    // Climbs until a cell has a next sibling; after the last leaf the parents run out, next stays
    // null and the search ends.
    for (NuboHtmlCell* up = c; up && !next; up = up->GetParent()) next = up->GetNext();
    while (next && next->GetFirstChild()) next = next->GetFirstChild();
    c = next;
  }
  return nullptr;
}

wxPoint middleOf(const NuboHtmlCell* cell) {
  // Halves round down: a 15 by 9 cell adds (7, 4).
  return cell->GetAbsPos() + wxPoint(cell->GetWidth() / 2, cell->GetHeight() / 2);
}

void linkBlock(NuboHtmlContainerCell* block, const wxString& href) {
  for (NuboHtmlCell* c = block->GetFirstChild(); c; c = c->GetNext()) c->SetLink(NuboHtmlLinkInfo(href));
}

wxString clipboardText() {
  wxString text = "(none)";
  if (!wxTheClipboard->Open()) return text;
  wxTextDataObject data;
  // Text stays "(none)" when either call fails.
  if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) text = data.GetText();
  wxTheClipboard->Close();
  return text;
}
