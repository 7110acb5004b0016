// The keyboard focus of a page's controls: a control the user moves the
// focus to is scrolled into view from its cell's place; a focus given for
// the user leaves the view where it is, and the page keys scroll it while
// that control has the focus. The toolkit's focus notices (which reach a
// window only while its frame is active) are delivered by hand.
#include "nubo_widget_cell.h"
#include "view_support.h"

namespace {

// A radio box, thirty paragraphs, a submit button.
void controlsAtBothEnds(PageSketch& page) {
  wxArrayString items;
  items.Add("nominativus");
  items.Add("genitivus");
  page.widget("radio", items);
  for (int i = 1; i <= 30; ++i) page.open("p").text(wxString::Format("Versus %d", i)).close();
  page.widget("submit");
}

NuboHtmlWidgetCell* widgetCell(NuboHtmlCell* cell, bool button) {
  for (NuboHtmlCell* child = cell->GetFirstChild(); child; child = child->GetNext()) {
    if (auto* widget = dynamic_cast<NuboHtmlWidgetCell*>(child)) {
      if (button == (dynamic_cast<NuboHtmlButtonPanel*>(widget->GetWindow()) != nullptr)) return widget;
    } else if (NuboHtmlWidgetCell* found = widgetCell(child, button)) {
      return found;
    }
  }
  return nullptr;
}

int viewTop(const NuboHtmlWindow* view) {
  int x, y;
  view->GetViewStart(&x, &y);
  return y * NuboHtmlWindow::kScrollUnit;
}

void focusNotice(NuboHtmlWindow* view, wxWindow* control) {
  wxChildFocusEvent event(control);
  view->GetEventHandler()->ProcessEvent(event);
}

void pressKey(NuboHtmlWindow* view, int code) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = code;
  view->GetEventHandler()->ProcessEvent(key);
}

TEST(NuboViewFocus, TheUsersFocusScrollsJustEnoughAQuietFocusNotAtAll) {
  ViewInFrame<SketchView> f(NUBO_HW_SCROLLBAR_AUTO);
  f.view->sketch = controlsAtBothEnds;
  std::string error;
  ASSERT_TRUE(f.view->SetPage("controls", error));
  pump(100);
  NuboHtmlWidgetCell* buttonCell = widgetCell(f.view->GetRootCell(), true);
  NuboHtmlWidgetCell* radioCell = widgetCell(f.view->GetRootCell(), false);
  ASSERT_NE(buttonCell, nullptr);
  ASSERT_NE(radioCell, nullptr);
  wxButton* button = static_cast<NuboHtmlButtonPanel*>(buttonCell->GetWindow())->GetButton();
  wxWindow* radio = static_cast<NuboHtmlRadioBoxPanel*>(radioCell->GetWindow())->GetRadioBox();
  const int clientHeight = f.view->GetClientSize().y;
  const int buttonBottom = buttonCell->GetAbsPos().y + buttonCell->GetHeight();
  ASSERT_GT(buttonBottom, clientHeight);

  // The view's own focus goes on to the first control; the button is given
  // the focus for the user: neither scrolls.
  f.view->SetFocusQuietly();
  focusNotice(f.view, radio);
  EXPECT_EQ(viewTop(f.view), 0);
  f.view->FocusControlQuietly(button);
  focusNotice(f.view, button);
  focusNotice(f.view, button->GetParent());
  EXPECT_EQ(viewTop(f.view), 0);

  // While the button has the focus, Page Down and Page Up scroll the page.
  ASSERT_EQ(wxWindow::FindFocus(), button);
  pressKey(f.view, WXK_PAGEDOWN);
  EXPECT_GT(viewTop(f.view), 0);
  pressKey(f.view, WXK_PAGEUP);
  EXPECT_EQ(viewTop(f.view), 0);

  // After a key of the user's the same focus scrolls, just far enough to
  // show the button's foot, and the button stands at its cell's place
  // however far from it it was.
  buttonCell->GetWindow()->Move(0, 5000);
  pressKey(f.view, WXK_TAB);
  focusNotice(f.view, button);
  const int top = viewTop(f.view);
  EXPECT_GE(top + clientHeight, buttonBottom);
  EXPECT_LT(top + clientHeight - NuboHtmlWindow::kScrollUnit, buttonBottom);
  EXPECT_EQ(buttonCell->GetWindow()->GetPosition(), f.view->CalcScrolledPosition(buttonCell->GetAbsPos()));

  // Back up to the radio box: its top shows.
  focusNotice(f.view, radio);
  EXPECT_EQ(viewTop(f.view), radioCell->GetAbsPos().y / NuboHtmlWindow::kScrollUnit * NuboHtmlWindow::kScrollUnit);

  // A new page forgets the quiet focus and the control of the page keys:
  // its button's focus scrolls, and Page Up on it does not.
  ASSERT_TRUE(f.view->SetPage("again", error));
  pump(100);
  EXPECT_EQ(viewTop(f.view), 0);
  buttonCell = widgetCell(f.view->GetRootCell(), true);
  button = static_cast<NuboHtmlButtonPanel*>(buttonCell->GetWindow())->GetButton();
  button->SetFocus();
  focusNotice(f.view, button);
  EXPECT_GE(viewTop(f.view) + clientHeight, buttonBottom);
  const int scrolled = viewTop(f.view);
  pressKey(f.view, WXK_PAGEUP);
  EXPECT_EQ(viewTop(f.view), scrolled);
}

}  // namespace
