// The keyboard focus of a page's controls, driven with real keys and clicks:
// a page shows from its top with the focus in its first enabled control; a
// click leaves the view where it is; a control that Tab or Shift-Tab moves
// the focus to, from within the page or from outside the view, is scrolled
// into view just enough; the page keys scroll the page while a control
// given the focus for the user has it; the arrow keys of a radio box move
// its selection with the focus.
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "nubo_forms.h"
#include "nubo_widget_cell.h"
#include "view_support.h"

namespace {

wxString page(const std::string& body) {
  return wxString::FromUTF8("<?xml version='1.0' encoding='utf-8'?><html><body><form action=\"quiz://latin/answer\">" +
                            body + "</form></body></html>");
}

std::string radioBox(const std::string& name, int options, bool disabled = false) {
  std::string box = "<radiobox name=\"" + name + "\"" + (disabled ? " disabled=\"true\"" : "") + ">";
  for (int i = 0; i < options; ++i)
    box += "<option value=\"" + std::to_string(i) + "\" label=\"" + name + " " + std::to_string(i) + "\"/>";
  return box + "</radiobox><br/>";
}

std::string paragraphs(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "<p>Versus " + std::to_string(i) + "</p>";
  return text;
}

const std::string kSubmit = "<input type=\"submit\" value=\"Responde\"/>";

int viewTop(const NuboHtmlWindow* view) {
  int x, y;
  view->GetViewStart(&x, &y);
  return y * NuboHtmlWindow::kScrollUnit;
}

wxRadioBox* radio(NuboHtmlWindow* view, const std::string& name) {
  return view->GetForm(1)->GetControl(name)->radioBoxPanel->GetRadioBox();
}

NuboHtmlWidgetCell* cellOf(NuboHtmlWindow* view, const std::string& name) {
  return view->GetForm(1)->GetControl(name)->widgetCell;
}

wxWindow* button(NuboHtmlWindow* view) {
  return static_cast<NuboHtmlButtonPanel*>(cellOf(view, "submit")->GetWindow())->GetButton();
}

bool focusIn(wxWindow* control) { return wxWindow::FindFocus() == control; }

TEST(NuboViewFocus, AClickLeavesThePageWhereItIsTabShowsTheControl) {
  ViewInFrame<MarkupView> f(NUBO_HW_SCROLLBAR_AUTO);
  std::string error;
  ASSERT_TRUE(f.view->SetPage(page(radioBox("casus", 2) + radioBox("numerus", 3) + paragraphs(30) + kSubmit), error))
      << error;
  pump();
  // The page shows from its top with the focus in its first control.
  f.view->SetFocusQuietly();
  ASSERT_TRUE(until([&] { return focusIn(radio(f.view, "casus")); }));
  EXPECT_EQ(viewTop(f.view), 0);

  // The second box partly above the view: a click on its last option
  // selects it and moves nothing.
  NuboHtmlWidgetCell* numerus = cellOf(f.view, "numerus");
  f.view->Scroll(0, numerus->GetAbsPos().y / NuboHtmlWindow::kScrollUnit + 1);
  const int scrolled = viewTop(f.view);
  ASSERT_GT(scrolled, numerus->GetAbsPos().y);
  pump();
  wxUIActionSimulator sim;
  const wxRect box = radio(f.view, "numerus")->GetScreenRect();
  sim.MouseMove(wxPoint(box.x + 20, box.GetBottom() - 12));
  pump();
  sim.MouseClick();
  ASSERT_TRUE(until([&] { return focusIn(radio(f.view, "numerus")) && radio(f.view, "numerus")->GetSelection() == 2; }));
  pump();
  EXPECT_EQ(viewTop(f.view), scrolled);

  // Tab goes on to the button at the page's foot: the view scrolls just far
  // enough to show it, and the button stands at its cell's place.
  NuboHtmlWidgetCell* buttonCell = cellOf(f.view, "submit");
  const int clientHeight = f.view->GetClientSize().y;
  const int buttonBottom = buttonCell->GetAbsPos().y + buttonCell->GetHeight();
  ASSERT_GT(buttonBottom, scrolled + clientHeight);
  sim.Char(WXK_TAB);
  ASSERT_TRUE(until([&] { return focusIn(button(f.view)) && viewTop(f.view) != scrolled; }));
  const int top = viewTop(f.view);
  EXPECT_GE(top + clientHeight, buttonBottom);
  EXPECT_LT(top + clientHeight - NuboHtmlWindow::kScrollUnit, buttonBottom);
  EXPECT_EQ(buttonCell->GetWindow()->GetPosition(), f.view->CalcScrolledPosition(buttonCell->GetAbsPos()));

  // Shift-Tab back to the box: its top shows.
  sim.Char(WXK_TAB, wxMOD_SHIFT);
  ASSERT_TRUE(until([&] { return focusIn(radio(f.view, "numerus")) && viewTop(f.view) != top; }));
  EXPECT_EQ(viewTop(f.view), numerus->GetAbsPos().y / NuboHtmlWindow::kScrollUnit * NuboHtmlWindow::kScrollUnit);
}

// Tab and Shift-Tab from a control of the window outside the view reach
// the page's button below the view, which comes into view.
TEST(NuboViewFocus, TabFromOutsideTheViewShowsThePagesControl) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(30, 30), wxSize(400, 300));
  auto* outside = new wxButton(frame, wxID_ANY, "Foris");
  auto* view = new MarkupView(frame, NUBO_HW_SCROLLBAR_AUTO);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(outside);
  sizer->Add(view, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  pump(150);
  std::string error;
  ASSERT_TRUE(view->SetPage(page(paragraphs(30) + kSubmit), error)) << error;
  pump();
  NuboHtmlWidgetCell* cell = cellOf(view, "submit");
  const int clientHeight = view->GetClientSize().y;
  const int buttonBottom = cell->GetAbsPos().y + cell->GetHeight();
  ASSERT_GT(buttonBottom, clientHeight);
  wxUIActionSimulator sim;
  for (int modifiers : {wxMOD_NONE, wxMOD_SHIFT}) {
    view->Scroll(0, 0);
    outside->SetFocus();
    ASSERT_TRUE(until([&] { return focusIn(outside); }));
    pump();
    sim.Char(WXK_TAB, modifiers);
    EXPECT_TRUE(until([&] { return focusIn(button(view)) && viewTop(view) + clientHeight >= buttonBottom; }))
        << (modifiers ? "Shift-Tab" : "Tab") << ": focus in the button " << focusIn(button(view)) << ", view from "
        << viewTop(view) << " to " << viewTop(view) + clientHeight << ", the button's foot at " << buttonBottom;
  }
  frame->Destroy();
  pump(30);
}

TEST(NuboViewFocus, ThePageKeysScrollWhileAControlGivenTheFocusHasIt) {
  ViewInFrame<MarkupView> f(NUBO_HW_SCROLLBAR_AUTO);
  std::string error;
  ASSERT_TRUE(f.view->SetPage(page(paragraphs(30) + kSubmit), error)) << error;
  pump();
  // Given the focus for the user, the button at the foot scrolls nothing.
  f.view->FocusControlQuietly(button(f.view));
  ASSERT_TRUE(until([&] { return focusIn(button(f.view)); }));
  pump();
  EXPECT_EQ(viewTop(f.view), 0);
  wxUIActionSimulator sim;
  sim.Char(WXK_PAGEDOWN);
  ASSERT_TRUE(until([&] { return viewTop(f.view) > 0; }));
  sim.Char(WXK_PAGEUP);
  EXPECT_TRUE(until([&] { return viewTop(f.view) == 0; }));
}

// A radio box of the quiz: the first box is fixed (disabled), the second
// open with more options than the view shows at once.
TEST(NuboViewFocus, ArrowKeysMoveARadioBoxsSelectionWithItsFocus) {
  ViewInFrame<MarkupView> f(NUBO_HW_SCROLLBAR_AUTO, wxSize(400, 220));
  std::string error;
  ASSERT_TRUE(f.view->SetPage(page(radioBox("tempus", 2, true) + radioBox("persona", 8) + radioBox("modus", 2, true) +
                                   paragraphs(3) + kSubmit),
                              error))
      << error;
  pump();
  wxRadioBox* persona = radio(f.view, "persona");
  // The focus arrives in the first box that can show it.
  f.view->SetFocusQuietly();
  ASSERT_TRUE(until([&] { return focusIn(persona); }));
  EXPECT_EQ(persona->GetSelection(), 0);
  EXPECT_EQ(viewTop(f.view), 0);

  wxUIActionSimulator sim;
  sim.Char(WXK_DOWN);
  sim.Char(WXK_DOWN);
  ASSERT_TRUE(until([&] { return persona->GetSelection() == 2; }));
  sim.Char(WXK_UP);
  sim.Char(WXK_UP);
  sim.Char(WXK_UP);
  ASSERT_TRUE(until([&] { return persona->GetSelection() == 7; }));
  EXPECT_TRUE(focusIn(persona));
  // The last option, below the view, has come into it.
  NuboHtmlWidgetCell* cell = cellOf(f.view, "persona");
  const int boxTop = cell->GetAbsPos().y;
  const int boxBottom = boxTop + cell->GetHeight();
  const int clientHeight = f.view->GetClientSize().y;
  ASSERT_GT(boxBottom, clientHeight);
  EXPECT_GE(viewTop(f.view) + clientHeight, boxBottom - cell->GetHeight() / 8);
  // Round to the first again, which comes back into view.
  sim.Char(WXK_RIGHT);
  ASSERT_TRUE(until([&] { return persona->GetSelection() == 0; }));
  EXPECT_LE(viewTop(f.view), boxTop + cell->GetHeight() / 8);

  // Tab leaves the box past the fixed one; Shift-Tab comes back to it.
  sim.Char(WXK_TAB);
  ASSERT_TRUE(until([&] { return focusIn(button(f.view)); }));
  sim.Char(WXK_TAB, wxMOD_SHIFT);
  ASSERT_TRUE(until([&] { return focusIn(persona); }));
  EXPECT_EQ(persona->GetSelection(), 0);
  EXPECT_EQ(radio(f.view, "tempus")->GetSelection(), 0);
  EXPECT_EQ(radio(f.view, "modus")->GetSelection(), 0);
}

}  // namespace
