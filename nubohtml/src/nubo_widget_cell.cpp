/*
 * Puts native controls on an HTML page. A widget cell holds one window, takes its own size from it
 * and moves it to the cell's place whenever the page is drawn; when the cell goes, so does the
 * window. The panels are such windows: each wraps a single control in a sizer. The button, text
 * and choice panels turn the control's event into a NUBO_EVT_HTML_FORM_SUBMIT, posted to the
 * parent they were created with and carrying the form number and a text.
 */
#include "nubo_widget_cell.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "nubo_html_window.h"
#include "nubo_text.h"
#include "nubo_window_interface.h"

wxIMPLEMENT_ABSTRACT_CLASS(NuboHtmlWidgetCell, NuboHtmlCell);

namespace {

const long kPanelStyle = wxTAB_TRAVERSAL | wxBORDER_NONE;

// Queued, never sent directly: the view handles the submission after the
// control's own handler has returned.
void postFormSubmit(wxWindow* target, int formNumber, const wxString& text) {
  // wxPostEvent queues a copy, so this local event may go out of scope at once. Without a target
  // nothing is sent.
  wxCommandEvent event(NUBO_EVT_HTML_FORM_SUBMIT, 0);
  event.SetString(text);
  event.SetInt(formNumber);
  if (target) wxPostEvent(target, event);
}

void fitInSizer(wxPanel* panel, wxWindow* control, int orientation, int proportion, int flags) {
  // The panel owns the sizer before the control joins it: a sizer that
  // could not take the control may still be the control's, so it lives as
  // long as the panel does.
  wxBoxSizer* sizer = new wxBoxSizer(orientation);
  panel->SetSizer(sizer);
  // The 3 is the border in pixels on the sides named in flags. Fit then shrinks or grows the panel
  // to the control plus that border.
  sizer->Add(control, proportion, flags, 3);
  panel->Fit();
}

}  // namespace

NuboHtmlWidgetCell::NuboHtmlWidgetCell(wxWindow* window) : m_window(window) {
  if (!m_window) return;
  if (NuboHtmlWindow* view = dynamic_cast<NuboHtmlWindow*>(m_window->GetParent())) {
    try {
      // Done here, where an exception can still reach the caller: the matching RetireWidget runs
      // in the destructor, which must not throw.
      view->ReserveRetirement();
    } catch (...) {
      // The destructor does not run for an object whose constructor threw, so the window has to be
      // destroyed here or it would stay on the page without a cell.
      m_window->Destroy();
      throw;
    }
  }
  m_window->GetSize(&m_width, &m_height);
}

// Takes a window after construction and leaves one held before untouched, so it is meant for a
// cell that holds none yet. A null window keeps the old size.
void NuboHtmlWidgetCell::HoldWindow(wxWindow* window) {
  m_window = window;
  if (m_window) m_window->GetSize(&m_width, &m_height);
}

NuboHtmlWidgetCell::~NuboHtmlWidgetCell() {
  if (!m_window) return;
  // A page view takes the panel off the page at once and destroys it when
  // it is next idle, after the new page is painted.
  if (NuboHtmlWindow* view = dynamic_cast<NuboHtmlWindow*>(m_window->GetParent()))
    view->RetireWidget(m_window);
  else
    m_window->Destroy();
}

// The width offered is ignored: the window gets the size its contents need, measured afresh at
// each layout.
void NuboHtmlWidgetCell::Layout(int) {
  if (m_window) {
    m_window->Fit();
    m_window->GetSize(&m_width, &m_height);
  }
  SetPos(0, 0);
}

void NuboHtmlWidgetCell::PlaceWindow() {
  if (!m_window) return;
  wxScrolledWindow* view = dynamic_cast<wxScrolledWindow*>(m_window->GetParent());
  // With any other parent there is no scroll position to convert with, so the window stays where
  // it is.
  wxCHECK_RET(view, "widget cells can only be placed in NuboHtmlWindow");
  // The view's own scroll units: a page that fits scrolls down in pixels.
  const wxPoint at = view->CalcScrolledPosition(GetAbsPos());
  // The size is that of the last layout. wxSIZE_FORCE has the call carried out even when position
  // and size seem unchanged.
  m_window->SetSize(at.x, at.y, m_width, m_height, wxSIZE_FORCE);
}

// The control paints itself, so drawing the cell only moves its window.
void NuboHtmlWidgetCell::Draw(wxDC&, int, int, int, int, NuboHtmlRenderingInfo&) { PlaceWindow(); }

// Cells out of sight are placed too; otherwise a control scrolled off the page would stay at its
// old spot in the view.
void NuboHtmlWidgetCell::DrawInvisible(wxDC&, int, int, NuboHtmlRenderingInfo&) { PlaceWindow(); }

// The handlers accept wxID_ANY because each panel holds just one control, whose command events
// travel up to it.
wxBEGIN_EVENT_TABLE(NuboHtmlButtonPanel, wxPanel)
  EVT_BUTTON(wxID_ANY, NuboHtmlButtonPanel::OnButton)
wxEND_EVENT_TABLE()

NuboHtmlButtonPanel::NuboHtmlButtonPanel(wxWindow* parent, wxWindowID id, const wxString& label, int formNumber,
                                         const wxSize& size, const std::string& controlName)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel"),
      m_formNumber(formNumber),
      m_label(label),
      m_target(parent),
      m_controlName(controlName) {
  m_button = new wxButton(this, wxID_ANY, label, wxDefaultPosition, size, 0, wxDefaultValidator, "button");
  fitInSizer(this, m_button, wxVERTICAL, 0, wxALL);
}

// The button's label is the text sent, not m_controlName.
void NuboHtmlButtonPanel::OnButton(wxCommandEvent&) { postFormSubmit(m_target, m_formNumber, m_label); }

NuboHtmlRadioBoxPanel::NuboHtmlRadioBoxPanel(bool enabled, int selection, wxWindow* parent, wxWindowID id,
                                             const wxString& label, const wxPoint& pos, const wxSize& size,
                                             const wxArrayString& items, int majorDimension, long style,
                                             const std::string& controlName)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel"), m_controlName(controlName) {
  m_radioBox = new wxRadioBox(this, wxID_ANY, label, pos, size, items, majorDimension, style, wxDefaultValidator,
                              "radioBox");
  m_radioBox->Enable(enabled);
  // A selection outside the list, such as -1 or 3 for three items, leaves the radio box at its own
  // default.
  if (selection >= 0 && selection < static_cast<int>(items.size())) m_radioBox->SetSelection(selection);
  fitInSizer(this, m_radioBox, wxVERTICAL, 1, wxALL | wxEXPAND);
  TakeArrowKeys();
}

// The three focus overrides refuse focus while the radio box is disabled, so that keyboard
// navigation does not stop at a panel with nothing to operate.
bool NuboHtmlRadioBoxPanel::AcceptsFocus() const { return m_radioBox->IsEnabled() && wxPanel::AcceptsFocus(); }

bool NuboHtmlRadioBoxPanel::AcceptsFocusRecursively() const {
  return m_radioBox->IsEnabled() && wxPanel::AcceptsFocusRecursively();
}

bool NuboHtmlRadioBoxPanel::AcceptsFocusFromKeyboard() const {
  return m_radioBox->IsEnabled() && wxPanel::AcceptsFocusFromKeyboard();
}

wxBEGIN_EVENT_TABLE(NuboHtmlTextInputPanel, wxPanel)
  EVT_TEXT_ENTER(wxID_ANY, NuboHtmlTextInputPanel::OnEnter)
wxEND_EVENT_TABLE()

NuboHtmlTextInputPanel::NuboHtmlTextInputPanel(bool enabled, int formNumber, const wxString& text, wxWindow* parent,
                                               wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                               bool submitOnEnter, const std::string& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, style, "panel"),
      m_target(parent),
      m_submitOnEnter(submitOnEnter),
      m_formNumber(formNumber),
      m_name(name) {
  // Without wxTE_PROCESS_ENTER the control would send no EVT_TEXT_ENTER and OnEnter would not run.
  m_text = new wxTextCtrl(this, wxID_ANY, text, pos, size, style | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
  m_text->Enable(enabled);
  m_text->SetValue(text);
  fitInSizer(this, m_text, wxVERTICAL, 1, wxALL | wxEXPAND);
}

// Sends the fixed text "TextInput", not the field's content or name. When submitting is off, Skip
// passes the key on to the default handling.
void NuboHtmlTextInputPanel::OnEnter(wxCommandEvent& event) {
  if (m_submitOnEnter)
    postFormSubmit(m_target, m_formNumber, "TextInput");
  else
    event.Skip();
}

wxBEGIN_EVENT_TABLE(NuboHtmlComboBoxPanel, wxPanel)
  EVT_CHOICE(wxID_ANY, NuboHtmlComboBoxPanel::OnChoice)
wxEND_EVENT_TABLE()

NuboHtmlComboBoxPanel::NuboHtmlComboBoxPanel(int selection, wxWindow* parent, wxWindowID id, const wxString& text,
                                             const wxPoint& pos, const wxSize& size, const wxArrayString& items,
                                             long /*style*/, int formNumber, bool submitOnSelect,
                                             const std::string& controlName)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel"),
      m_formNumber(formNumber),
      m_target(parent),
      m_submitOnSelect(submitOnSelect),
      m_controlName(controlName) {
  m_choice = new wxChoice(this, wxID_ANY, pos, size, items, 0, wxDefaultValidator, "comboBox");
  // What the list shows is what the form submits: never an empty face.
  int shown = selection;
  // A selection out of range falls back to the entry equal to text, case included, and then to the
  // first entry. With three items, selection 7 and a text not among them, entry 0 is shown; an
  // empty list stays without a selection.
  if (shown < 0 || shown >= static_cast<int>(m_choice->GetCount())) shown = m_choice->FindString(text, true);
  if (shown == wxNOT_FOUND && !m_choice->IsEmpty()) shown = 0;
  if (shown != wxNOT_FOUND) m_choice->SetSelection(shown);
  fitInSizer(this, m_choice, wxHORIZONTAL, 1, wxALL);
}

void NuboHtmlComboBoxPanel::OnChoice(wxCommandEvent& event) {
  // Submit runs from the event loop once the choice has finished its own handling, and only then
  // posts the form event.
  if (m_submitOnSelect)
    CallAfter(&NuboHtmlComboBoxPanel::Submit);
  else
    event.Skip();
}

void NuboHtmlComboBoxPanel::Submit() { postFormSubmit(m_target, m_formNumber, NuboFromUTF8(m_controlName)); }
