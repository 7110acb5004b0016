// Form controls on a page are real toolkit controls: each sits in a small
// panel, a child of the page view, wrapped in a NuboHtmlWidgetCell that takes
// the panel's size in the line layout and moves the panel to the cell's
// place whenever it is drawn. The button, Enter in a text field and a choice
// in a list that submits on selection post a form-submit event to the view.
// A drop-down list is list-only (a wxChoice): a combo box, even read-only,
// is a text field in GTK that takes typed text and submits something else.
#ifndef NUBO_WIDGET_CELL_H
#define NUBO_WIDGET_CELL_H

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "nubo_html_cell.h"

class NuboHtmlWidgetCell : public NuboHtmlCell {
 public:
  // The cell takes the window's current size and destroys the window; a
  // page view's child goes back to the view, which takes it off the page at
  // once and destroys it when next idle. A cell that cannot be made (no
  // memory for the view's room to take the window back) destroys it at once.
  explicit NuboHtmlWidgetCell(wxWindow* window);
  ~NuboHtmlWidgetCell() override;
  // Gives a cell made without a window the window made after it, so that
  // the window belongs to a cell from the moment it exists. Allocates
  // nothing: the caller has had the view's room for it beforehand
  // (NuboHtmlWindow::ReserveRetirement).
  void HoldWindow(wxWindow* window);

  void Layout(int width) override;
  void Draw(wxDC& dc, int x, int y, int viewTop, int viewBottom, NuboHtmlRenderingInfo& info) override;
  void DrawInvisible(wxDC& dc, int x, int y, NuboHtmlRenderingInfo& info) override;
  wxWindow* GetWindow() const { return m_window; }
  // Moves the window to the cell's place in the scrolled view.
  void PlaceWindow();

 private:

  wxWindow* m_window;

  wxDECLARE_ABSTRACT_CLASS(NuboHtmlWidgetCell);
};

class NuboHtmlButtonPanel : public wxPanel {
 public:
  NuboHtmlButtonPanel(wxWindow* parent, wxWindowID id, const wxString& label, int formNumber, const wxSize& size,
                      const std::string& controlName);
  wxButton* GetButton() const { return m_button; }

 private:
  void OnButton(wxCommandEvent& event);

  int m_formNumber;
  wxString m_label;
  wxWindow* m_target;
  wxButton* m_button;
  std::string m_controlName;

  wxDECLARE_EVENT_TABLE();
};

class NuboHtmlRadioBoxPanel : public wxPanel {
 public:
  NuboHtmlRadioBoxPanel(bool enabled, int selection, wxWindow* parent, wxWindowID id, const wxString& label,
                        const wxPoint& pos, const wxSize& size, const wxArrayString& items, int majorDimension,
                        long style, const std::string& controlName);
  wxRadioBox* GetRadioBox() const { return m_radioBox; }

  // A disabled box takes no focus: neither Tab nor a page just shown
  // leaves it in a box that cannot show it.
  bool AcceptsFocus() const override;
  bool AcceptsFocusRecursively() const override;
  bool AcceptsFocusFromKeyboard() const override;

  // The arrow keys in the box: selects the next (step 1) or previous (-1)
  // enabled option from the option at index from, round from the last to
  // the first, gives it the focus and scrolls the page to show it.
  void StepSelection(int from, int step);

 private:
  // Where the toolkit's own handling of the arrows moves only the focus,
  // the box's keys come here first.
  void TakeArrowKeys();
  void FocusOption(int item);
  // The option's place in the panel; empty where the toolkit does not say.
  wxRect OptionRect(int item) const;

  wxRadioBox* m_radioBox;
  std::string m_controlName;
  // The toolkit's buttons of the options, in order (GTK only).
  std::vector<void*> m_optionButtons;
};

class NuboHtmlTextInputPanel : public wxPanel {
 public:
  NuboHtmlTextInputPanel(bool enabled, int formNumber, const wxString& text, wxWindow* parent, wxWindowID id,
                         const wxPoint& pos, const wxSize& size, long style, bool submitOnEnter,
                         const std::string& name);
  wxTextCtrl* GetTextCtrl() const { return m_text; }

 private:
  void OnEnter(wxCommandEvent& event);

  wxTextCtrl* m_text;
  wxWindow* m_target;
  bool m_submitOnEnter;
  int m_formNumber;
  std::string m_name;

  wxDECLARE_EVENT_TABLE();
};

class NuboHtmlComboBoxPanel : public wxPanel {
 public:
  // The list shows one of its entries at every moment: the selection, else
  // the entry labelled as the text, else the first. The entries keep their
  // order, by which the form reads the selection: the style is not used.
  NuboHtmlComboBoxPanel(int selection, wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                        const wxSize& size, const wxArrayString& items, long style, int formNumber,
                        bool submitOnSelect, const std::string& controlName);
  wxChoice* GetChoice() const { return m_choice; }

  virtual void OnChoice(wxCommandEvent& event);
  virtual void Submit();

 private:
  int m_formNumber;
  wxWindow* m_target;
  bool m_submitOnSelect;
  std::string m_controlName;
  wxChoice* m_choice;

  wxDECLARE_EVENT_TABLE();
};

#endif  // NUBO_WIDGET_CELL_H
