/*
 * Runs the form panels, form values and widget cells against real toolkit windows. The fixture
 * gives each test a frame with a scrollable view that records submit events. The panels post their
 * submissions to the view's queue, so a test sends a control event by hand, calls runPending and
 * then reads the records. Window deletion is also delayed and needs the same push before children
 * are counted.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>

#include <vector>

#include "nubo_forms.h"
#include "nubo_widget_cell.h"
#include "nubo_window_interface.h"
#include "page_sketch.h"
#include "toolkit_assertions.h"

namespace {

// A page view stand-in that records the form-submit events it is sent.
class SubmitRecorder : public wxScrolledWindow {
 public:
  explicit SubmitRecorder(wxWindow* parent) : wxScrolledWindow(parent) {
    // The event type is a plain number, so it is wrapped in a tag that tells Bind which event
    // class the handler takes.
    Bind(wxEventTypeTag<wxCommandEvent>(NUBO_EVT_HTML_FORM_SUBMIT), [this](wxCommandEvent& e) {
      submits.push_back(wxString::Format("%d %s", e.GetInt(), e.GetString()));
    });
    // One scroll unit is 16 pixels, and the virtual size is larger than the frame, so the view has
    // room to scroll.
    SetScrollRate(16, 16);
    SetVirtualSize(400, 4000);
  }
  std::vector<wxString> submits;
};

struct ViewFixture : ::testing::Test {
  ViewFixture() {
    frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(400, 300));
    view = new SubmitRecorder(frame);
    frame->Show();
  }
  // Destroy also takes down the view and the panels in it, so the tests do not delete them.
  ~ViewFixture() override { frame->Destroy(); }
  void runPending() {
    // Several rounds, so that events queued by a handler are delivered too, without entering an
    // event loop.
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessPendingEvents();
  }
  wxFrame* frame;
  SubmitRecorder* view;
};

TEST_F(ViewFixture, SubmissionsAreQueuedToTheView) {
  NuboHtmlTextInputPanel* text =
      new NuboHtmlTextInputPanel(true, 2, "rosa", view, 20000, wxDefaultPosition, wxDefaultSize, 0, true, "text_input");
  // No one types here, so the event is built by hand and passed to the control's own handler, just
  // as the toolkit would do.
  wxCommandEvent enter(wxEVT_TEXT_ENTER, text->GetTextCtrl()->GetId());
  enter.SetEventObject(text->GetTextCtrl());
  text->GetTextCtrl()->GetEventHandler()->ProcessEvent(enter);
  EXPECT_TRUE(view->submits.empty());  // queued, not sent
  runPending();
  // The record is the form's number and a string. For a text field that string is the fixed
  // TextInput and not the panel's name text_input.
  EXPECT_EQ(view->submits, std::vector<wxString>{"2 TextInput"});

  NuboHtmlButtonPanel* button = new NuboHtmlButtonPanel(view, 20001, "Answer", 3, wxDefaultSize, "go");
  wxCommandEvent click(wxEVT_BUTTON, button->GetButton()->GetId());
  click.SetEventObject(button->GetButton());
  button->GetButton()->GetEventHandler()->ProcessEvent(click);
  runPending();
  // A button sends its label, Answer, and not its name go.
  EXPECT_EQ(view->submits.back(), "3 Answer");

  wxArrayString items;
  items.Add("singularis");
  items.Add("pluralis");
  NuboHtmlComboBoxPanel* quiet = new NuboHtmlComboBoxPanel(0, view, 20002, "singularis", wxDefaultPosition,
                                                           wxDefaultSize, items, wxCB_READONLY, 4, false, "numerus");
  NuboHtmlComboBoxPanel* eager = new NuboHtmlComboBoxPanel(1, view, 20003, "pluralis", wxDefaultPosition,
                                                           wxDefaultSize, items, wxCB_READONLY, 5, true, "numerus");
  view->submits.clear();
  for (NuboHtmlComboBoxPanel* panel : {quiet, eager}) {
    wxCommandEvent choice(wxEVT_CHOICE, panel->GetChoice()->GetId());
    choice.SetEventObject(panel->GetChoice());
    panel->GetChoice()->GetEventHandler()->ProcessEvent(choice);
  }
  runPending();
  // Both lists got the same choice event, but the one made with false does not submit. A list
  // sends its name along with its form number.
  EXPECT_EQ(view->submits, std::vector<wxString>{"5 numerus"});
  // The text passed at construction picks the entry, pluralis being the second.
  EXPECT_EQ(eager->GetChoice()->GetSelection(), 1);
}

TEST_F(ViewFixture, FormValues) {
  NuboHtmlForms forms;
  NuboHtmlForm* form = forms.AddForm(1, "GET", "quiz://latin/answer");
  NuboHtmlFormControl* bare = new NuboHtmlFormControl(1, NuboHtmlFormControl::kSubmit, -1, -1, "a");
  NuboHtmlFormControl* hidden = new NuboHtmlFormControl(1, NuboHtmlFormControl::kHidden, -1, -1, "b");
  NuboHtmlFormControl* list = new NuboHtmlFormControl(1, NuboHtmlFormControl::kDropDown, -1, -1, "c");
  NuboHtmlFormControl* radio = new NuboHtmlFormControl(1, NuboHtmlFormControl::kRadioBox, -1, -1, "d");
  NuboHtmlFormControl* text = new NuboHtmlFormControl(1, NuboHtmlFormControl::kTextInput, 20, -1, "e");
  wxArrayString items;
  items.Add("one");
  items.Add("two");
  for (NuboHtmlFormControl* c : {list, radio}) {
    c->AddOption("v1", "one");
    c->AddOption("v2", "two", true);
  }
  // The option added with true becomes the selected one, as an index counted from 0.
  EXPECT_EQ(list->selected, 1);
  list->comboBoxPanel = new NuboHtmlComboBoxPanel(-1, view, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, items,
                                                  wxCB_READONLY, 1, false, "c");
  radio->radioBoxPanel = new NuboHtmlRadioBoxPanel(true, 1, view, wxID_ANY, "Case", wxDefaultPosition,
                                                   wxDefaultSize, items, 1, wxRA_SPECIFY_ROWS, "d");
  // The text goes in as a wxString and GetValue returns it as UTF-8 bytes, so a letter outside
  // ASCII has to survive both conversions.
  text->textInputPanel = new NuboHtmlTextInputPanel(true, 1, wxString::FromUTF8("ros\xC3\xA6"), view, wxID_ANY,
                                                    wxDefaultPosition, wxDefaultSize, 0, true, "text_input");
  for (NuboHtmlFormControl* c : {bare, hidden, list, radio, text}) EXPECT_TRUE(form->AddControl(c));
  // A second hidden control named b is refused, and the values below still number five.
  EXPECT_FALSE(form->AddControl(new NuboHtmlFormControl(1, NuboHtmlFormControl::kHidden, -1, -1, "b")));
  std::vector<std::string> values;
  for (NuboHtmlFormControl* c : form->GetControlList()) values.push_back(c->name + "=" + c->GetValue());
  // Without a panel, a submit control answers submit and a hidden one null. With a panel, the
  // value comes from what the window shows, mapped from the entry's text to the option's value:
  // one gives v1, although the control's own selected index is 1.
  EXPECT_EQ(values, (std::vector<std::string>{"a=submit", "b=null", "c=v1", "d=v2", "e=ros\xC3\xA6"}));
  // Made without a selection, the list shows its first entry, which it submits.
  EXPECT_EQ(list->comboBoxPanel->GetChoice()->GetStringSelection(), "one");
  list->comboBoxPanel->GetChoice()->SetSelection(1);
  EXPECT_EQ(list->GetValue(), "v2");
  list->comboBoxPanel->GetChoice()->SetSelection(wxNOT_FOUND);
  // With nothing selected the first option's value is submitted, not that of the option marked as
  // selected, which would be v2.
  EXPECT_EQ(list->GetValue(), "v1");
  EXPECT_EQ(forms.GetFormList().size(), 1u);
  EXPECT_EQ(forms.GetForm(1), form);
  EXPECT_EQ(forms.GetForm(2), nullptr);
}

TEST_F(ViewFixture, WidgetCellsFollowTheScrolledView) {
  NuboHtmlContainerCell page;
  NuboHtmlButtonPanel* panel = new NuboHtmlButtonPanel(view, wxID_ANY, "Answer", 1, wxDefaultSize, "go");
  NuboHtmlWidgetCell* cell = new NuboHtmlWidgetCell(panel);
  // The cell takes its size from the panel, so the layout reserves the room the window really
  // needs.
  EXPECT_EQ(wxSize(cell->GetWidth(), cell->GetHeight()), panel->GetSize());
  NuboHtmlContainerCell* block = new NuboHtmlContainerCell(&page);
  block->SetIndent(10, NuboHtmlContainerCell::kLeft | NuboHtmlContainerCell::kTop);
  block->InsertCell(cell);
  page.Layout(300);
  ASSERT_EQ(cell->GetAbsPos(), wxPoint(10, 10));
  // 3 units of 16 pixels scroll the page by 48.
  view->Scroll(0, 3);
  wxBitmap bitmap(10, 10);
  wxMemoryDC dc(bitmap);
  NuboHtmlRenderingInfo info;
  page.Draw(dc, 0, 0, 48, 348, info);  // the cell lies above the visible band
  // The window has to be moved even though its cell is out of view, or it would stay on screen
  // where it was. Its position is the cell's place on the page less the scroll offset.
  EXPECT_EQ(panel->GetPosition(), wxPoint(10, 10 - 48));

  // A plain frame is not a scrolled view, so the cell cannot find the scroll offset it needs and
  // reports that.
  wxFrame* plain = new wxFrame(frame, wxID_ANY, "plain");
  NuboHtmlWidgetCell orphan(new NuboHtmlButtonPanel(plain, wxID_ANY, "x", 1, wxDefaultSize, "x"));
  ToolkitAssertions::take();
  orphan.DrawInvisible(dc, 0, 0, info);
  EXPECT_EQ(ToolkitAssertions::take(), "widget cells can only be placed in NuboHtmlWindow");
}

TEST_F(ViewFixture, DestroyingThePageDestroysItsWidgets) {
  // The view's children are compared with this count, so windows that were there before do not
  // matter.
  size_t before = view->GetChildren().size();
  {
    PageSketch page(view);
    wxArrayString items;
    items.Add("a");
    page.open("p").widget("submit").widget("radio", items).widget("select", items).widget("text").close();
    page.root()->Layout(300);
    // The four widgets become children of the view itself and not of the page, so the page's cells
    // have to take them down when the scope ends.
    EXPECT_EQ(view->GetChildren().size(), before + 4);
  }
  runPending();  // the toolkit destroys windows at idle time
  wxTheApp->ProcessIdle();
  EXPECT_EQ(view->GetChildren().size(), before);
}

}  // namespace
