// NuboHtmlLinkInfo: the hyperlink a cell belongs to, handed on when clicked.
#ifndef NUBO_LINK_INFO_H
#define NUBO_LINK_INFO_H

#include <wx/event.h>
#include <wx/object.h>
#include <wx/string.h>

class NuboHtmlCell;

class NuboHtmlLinkInfo : public wxObject {
 public:
  NuboHtmlLinkInfo() : m_event(nullptr), m_cell(nullptr) {}
  NuboHtmlLinkInfo(const wxString& address, const wxString& target = wxString())
      : m_address(address), m_target(target), m_event(nullptr), m_cell(nullptr) {}
  NuboHtmlLinkInfo(const NuboHtmlLinkInfo& other)
      : wxObject(), m_address(other.m_address), m_target(other.m_target), m_event(other.m_event),
        m_cell(other.m_cell) {}
  NuboHtmlLinkInfo& operator=(const NuboHtmlLinkInfo& other) {
    m_address = other.m_address;
    m_target = other.m_target;
    m_event = other.m_event;
    m_cell = other.m_cell;
    return *this;
  }

  const wxString& GetHref() const { return m_address; }
  const wxString& GetTarget() const { return m_target; }
  // The click's mouse event and cell, set when a cell hands the link on.
  const wxMouseEvent* GetEvent() const { return m_event; }
  const NuboHtmlCell* GetHtmlCell() const { return m_cell; }
  void SetEvent(const wxMouseEvent* event) { m_event = event; }
  void SetHtmlCell(const NuboHtmlCell* cell) { m_cell = cell; }

 private:
  wxString m_address;
  wxString m_target;
  const wxMouseEvent* m_event;  // not owned
  const NuboHtmlCell* m_cell;   // not owned
};

#endif  // NUBO_LINK_INFO_H
