// The page view's locations: loading through the file system, anchors and
// the page history.
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "nubo_container_cell.h"
#include "nubo_html_window.h"
#include "nubo_small_cells.h"
#include "nubo_text.h"

namespace {

// The part of the location before its first "#", and the part after it.
bool SplitAnchor(const wxString& location, wxString& page, wxString& anchor) {
  // The split is at the first "#", so "a.htm#b#c" gives the page "a.htm" and the anchor "b#c".
  const int hash = location.Find('#');
  // Both outputs keep their old values here; callers must look at the result before they use them.
  if (hash == wxNOT_FOUND) return false;
  page = location.Left(hash);
  anchor = location.Mid(hash + 1);
  return true;
}

}  // namespace

// An unknown anchor scrolls to the top and leaves m_openedAnchor as it was. The draw lock is not
// touched, unlike in AnchorJump.
bool NuboHtmlWindow::ScrollToAnchor(const wxString& anchor) {
  const NuboHtmlCell* cell = m_rootCell ? m_rootCell->Find(NuboHtmlAnchorCell::kFindAnchor, &anchor) : nullptr;
  if (!cell) {
    Scroll(0, 0);
    return false;
  }
  ScrollToCell(cell);
  m_openedAnchor = anchor;
  return true;
}

// Must be called with a draw lock held, as LoadPage does: the lock is given up while the view
// scrolls and taken back before returning, so that the caller's own release still balances.
bool NuboHtmlWindow::AnchorJump(const wxString& anchor) {
  --m_drawLocks;
  const NuboHtmlCell* cell = m_rootCell ? m_rootCell->Find(NuboHtmlAnchorCell::kFindAnchor, &anchor) : nullptr;
  bool found = false;
  if (cell) {
    ScrollToCell(cell);
    m_openedAnchor = anchor;
    found = true;
  } else {
    Scroll(0, 0);
  }
  ++m_drawLocks;
  return found;
}

bool NuboHtmlWindow::LoadPage(const wxString& location, std::string& errorText) {
  wxBusyCursor busy;
  ++m_drawLocks;
  // The scroll position is stored in the current history entry before anything moves the view, so
  // that going back can restore it. It is in scroll units, as Scroll expects.
  if (m_historyEnabled && m_historyPosition != -1) {
    int viewX;
    GetViewStart(&viewX, &m_history[m_historyPosition]->position);
  }
  wxString page, anchor;
  const bool hasAnchor = SplitAnchor(location, page, anchor);
  bool ok;
  if (location.StartsWith("#")) {
    // A bare "#top" concerns the open page whatever its address, so no file is opened.
    ok = AnchorJump(location.Mid(1));
  } else if (hasAnchor && (page == m_openedPage || m_fileSystem->GetPath() + page == m_openedPage)) {
    // The page part may be complete or relative: with the path "file:/d/" and the open page
    // "file:/d/a.htm", "a.htm#b" also only scrolls.
    ok = AnchorJump(anchor);
  } else {
    wxStatusBar* status = nullptr;
    if (m_relatedStatusField >= 0 && m_relatedFrame) status = m_relatedFrame->GetStatusBar();
    if (status) {
      status->SetStatusText(_("Connecting..."), m_relatedStatusField);
      Refresh(false);
    }
    wxFSFile* file = m_fileSystem->OpenFile(location, wxFS_READ);
    // Nothing has been replaced yet, so the open page and the history stay as they are. This early
    // exit has to release the lock itself.
    if (!file) {
      errorText = wxString("Could not open file with URL:" + location).utf8_str().data();
      --m_drawLocks;
      return false;
    }
    if (status) {
      status->SetStatusText(_("Loading : ") + location, m_relatedStatusField);
      Refresh(false);
    }
    // Bytes that are not UTF-8 become U+FFFD instead of emptying the page.
    std::string bytes;
    if (wxInputStream* in = file->GetStream()) {
      char buffer[64 * 1024];
      while (in->CanRead()) {
        in->Read(buffer, sizeof buffer);
        // A read that delivers nothing ends the loop even if the stream still claims to be
        // readable.
        if (in->LastRead() == 0) break;
        // The bytes are collected first and converted in one go, since a character of several
        // bytes may straddle two reads.
        bytes.append(buffer, in->LastRead());
      }
    }
    const wxString text = NuboFromUTF8(bytes);
    // Must come before SetPage: relative locations opened through m_fileSystem from here on
    // resolve against this file.
    m_fileSystem->ChangePathTo(file->GetLocation());
    ok = SetPage(text, errorText);
    m_openedPage = file->GetLocation();
    wxString filePage, fileAnchor = file->GetAnchor();
    if (ok && (!fileAnchor.empty() || SplitAnchor(m_openedPage, filePage, fileAnchor))) {
      // No extra draw lock here: the page set above already left it at 1.
      if (const NuboHtmlCell* cell =
              m_rootCell ? m_rootCell->Find(NuboHtmlAnchorCell::kFindAnchor, &fileAnchor) : nullptr) {
        ScrollToCell(cell);
        m_openedAnchor = fileAnchor;
      } else {
        Scroll(0, 0);
      }
    }
    delete file;
    if (status) status->SetStatusText(_("Done"), m_relatedStatusField);
  }
  if (m_historyEnabled) {
    // Loading the same page and anchor again adds no entry and keeps the ones ahead.
    const bool same = m_historyPosition >= 0 && m_history[m_historyPosition]->page == m_openedPage &&
                      m_history[m_historyPosition]->anchor == m_openedAnchor;
    if (!same) {
      ++m_historyPosition;
      // Entries ahead of the current one are dropped. With five entries and the position at 1, the
      // position becomes 2, the list is cut to two and the new entry is the third.
      m_history.resize(m_historyPosition);
      m_history.emplace_back(new NuboHtmlHistoryItem(m_openedPage, m_openedAnchor));
    }
  }
  if (m_openedPageTitle.empty()) OnSetTitle(wxFileNameFromPath(m_openedPage));
  --m_drawLocks;
  Refresh();
  // A page that failed is painted when the view is next idle: memory may be
  // short yet.
  if (ok) Update();
  return ok;
}

bool NuboHtmlWindow::LoadFile(const wxString& fileName, std::string& errorText) {
  return LoadPage(wxFileSystem::FileNameToURL(wxFileName(fileName)), errorText);
}

bool NuboHtmlWindow::HistoryBack() {
  // Covers both the empty history (-1) and the first entry (0).
  if (m_historyPosition < 1) return false;
  int viewX;
  // Saved here because ShowHistoryItem switches the history off, and LoadPage then skips its own
  // saving.
  GetViewStart(&viewX, &m_history[m_historyPosition]->position);
  --m_historyPosition;
  ShowHistoryItem();
  return true;
}

bool NuboHtmlWindow::HistoryForward() {
  if (!HistoryCanForward()) return false;
  // With no open page to compare with, LoadPage cannot take the entry for an anchor in the same
  // page and opens the file again.
  m_openedPage.clear();
  ++m_historyPosition;
  ShowHistoryItem();
  return true;
}

void NuboHtmlWindow::ShowHistoryItem() {
  const NuboHtmlHistoryItem item = *m_history[m_historyPosition];
  // While this is off, LoadPage neither overwrites a stored position nor cuts off the entries
  // ahead.
  m_historyEnabled = false;
  ++m_drawLocks;
  std::string ignored;
  const bool ok = LoadPage(item.anchor.empty() ? item.page : item.page + "#" + item.anchor, ignored);
  m_historyEnabled = true;
  --m_drawLocks;
  // Comes after the load, which may itself have scrolled to the anchor or to the top.
  Scroll(0, item.position);
  Refresh();
  if (ok) Update();
}

bool NuboHtmlWindow::HistoryCanBack() const { return m_historyPosition > 0; }

bool NuboHtmlWindow::HistoryCanForward() const {
  return m_historyPosition != -1 && m_historyPosition < static_cast<int>(m_history.size()) - 1;
}

void NuboHtmlWindow::HistoryClear() {
  m_history.clear();
  m_history.shrink_to_fit();
  // -1 marks the empty history; LoadPage and HistoryCanForward test for it.
  m_historyPosition = -1;
}
