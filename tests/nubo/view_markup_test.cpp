// The page view on pages built from markup: deferred and refused page sets,
// page padding and anchors, and form submission.
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <map>

#include "nubo_forms.h"
#include "nubo_small_cells.h"
#include "nubo_widget_cell.h"
#include "nubo_word_cell.h"
#include "view_support.h"

namespace {

// The attributes are joined straight onto "<body", so bodyAttributes has to bring its own leading
// space, as " padding=\"24\"" does below.
wxString page(const std::string& body, const std::string& bodyAttributes = "") {
  return wxString::FromUTF8("<?xml version='1.0' encoding='utf-8'?><html><body" + bodyAttributes + ">" + body +
                            "</body></html>");
}

// A view that records its form submissions.
class FormView : public NuboHtmlWindow {
 public:
  FormView(wxWindow* parent, long style) : NuboHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style) {}
  void OnFormSubmit(const std::map<std::string, std::string>& values, const std::string& method,
                    const std::string& action) override {
    std::string line = method + " " + action;
    // The map iterates in key order, so a recorded line lists the fields by name and not in the
    // order of the markup.
    for (const auto& v : values) line += " " + v.first + "=" + v.second;
    submits.push_back(line);
  }
  // One line per submission, oldest first. Comparing the whole vector therefore also catches a
  // submission too many.
  std::vector<std::string> submits;
};

TEST(NuboViewMarkup, APageSetBeforeCreationIsShownOnceCreated) {
  ViewInFrame<FormView> f(NUBO_HW_SCROLLBAR_AUTO, wxSize(400, 300), false);
  std::string error;
  EXPECT_FALSE(f.view->SetPage(page("<p>Prima</p>"), error));
  EXPECT_EQ(error, "Window not yet created. Will call DoSetPage() when it has been created.");
  // The second deferred set replaces the first, so after the frame is shown only "Secunda" is
  // found. Both calls return false although the page is shown later: here false means not yet, and
  // the error text tells the two cases apart.
  EXPECT_FALSE(f.view->SetPage(page("<p>Secunda</p>"), error));
  EXPECT_EQ(f.view->GetRootCell(), nullptr);
  f.frame->Show();
  pump(150);
  ASSERT_NE(f.view->GetRootCell(), nullptr);
  EXPECT_EQ(findWord(f.view->GetRootCell(), "Prima"), nullptr);
  EXPECT_NE(findWord(f.view->GetRootCell(), "Secunda"), nullptr);
}

TEST(NuboViewMarkup, ARefusedPageLeavesTheViewEmpty) {
  ViewInFrame<FormView> f(NUBO_HW_SCROLLBAR_AUTO);
  std::string error;
  ASSERT_TRUE(f.view->SetPage(page("<p>Salve</p>"), error)) << error;
  EXPECT_EQ(error, "");
  // Not built with page(), so that the reported column can be counted: the XML declaration takes
  // 21 characters, the html, body and p tags 15 and "Salve" 5. That makes 41, and the error stands
  // one past them at column 42.
  EXPECT_FALSE(f.view->SetPage("<?xml version='1.0'?><html><body><p>Salve", error));
  EXPECT_EQ(error, "missing end tag near line 1, column 42!\n");
  EXPECT_EQ(f.view->GetRootCell(), nullptr);
  // This page is well formed and fails on the tag itself. The exact comparison shows that the
  // message of the refusal before it has been replaced, not added to.
  EXPECT_FALSE(f.view->SetPage(page("<blink>Salve</blink>"), error));
  EXPECT_EQ(error, "Unknown start-tag: <blink>");
  EXPECT_EQ(f.view->GetRootCell(), nullptr);
  ASSERT_TRUE(f.view->SetPage(page("<p>Vale</p>"), error));
  EXPECT_NE(findWord(f.view->GetRootCell(), "Vale"), nullptr);
}

TEST(NuboViewMarkup, BodyPaddingSurroundsThePageAndAnchorsScroll) {
  ViewInFrame<FormView> f(NUBO_HW_SCROLLBAR_AUTO);
  std::string body;
  // The anchor stands before paragraph 25, with 24 paragraphs above it and 16 from there on, so
  // there is page left on both sides of it. The std::string conversion is needed because two
  // character pointers cannot be added.
  for (int i = 1; i <= 40; ++i) body += (i == 25 ? "<a name=\"hic\"/>" : "") + std::string("<p>Versus</p>");
  std::string error;
  ASSERT_TRUE(f.view->SetPage(page(body, " padding=\"24\""), error)) << error;
  EXPECT_EQ(f.view->GetRootCell()->GetIndent(NuboHtmlContainerCell::kLeft), 24);
  EXPECT_GE(findWord(f.view->GetRootCell(), "Versus")->GetAbsPos().y, 24);
  const wxString name = "hic";
  const NuboHtmlCell* anchor = f.view->GetRootCell()->Find(NuboHtmlAnchorCell::kFindAnchor, &name);
  ASSERT_NE(anchor, nullptr);
  EXPECT_TRUE(f.view->ScrollToAnchor(name));
  int x, y;
  f.view->GetViewStart(&x, &y);
  // GetViewStart answers in scroll units, here 16 pixels each, and the view starts one unit above
  // the anchor's own. An anchor at pixel 500 would give 500 / 16 - 1 = 30.
  EXPECT_EQ(y, anchor->GetAbsPos().y / 16 - 1);
  // Guards against a page too short to prove anything: the view must have moved by more than 160
  // pixels.
  EXPECT_GT(y, 10);
}

// In screen coordinates, which is what the simulator's MouseMove takes.
wxPoint screenMiddle(wxWindow* window) { return window->GetScreenRect().GetPosition() + window->GetSize() / 2; }

TEST(NuboViewMarkup, SubmittingAFormHandsOverItsValuesByName) {
  ViewInFrame<FormView> f(NUBO_HW_SCROLLBAR_AUTO, wxSize(600, 400));
  std::string error;
  ASSERT_TRUE(f.view->SetPage(page("<p>Forma</p>"
                                   "<form action=\"quiz://latin/answer\" method=\"post\">"
                                   "<input type=\"text\" name=\"answer\" value=\"ros\"/>"
                                   "<select name=\"casus\"><option value=\"nom\" label=\"nominativus\"/>"
                                   "<option value=\"gen\" label=\"genetivus\"/></select>"
                                   "<radiobox name=\"numerus\"><option value=\"sg\" label=\"singularis\"/>"
                                   "<option value=\"pl\" label=\"pluralis\" selected=\"selected\"/></radiobox>"
                                   "<input type=\"hidden\" name=\"q\" value=\"7\"/>"
                                   "<input type=\"submit\" value=\"Responde\"/></form>"
                                   "<form action=\"other\"><input type=\"submit\"/></form>"),
                              error))
      << error;
  pump();
  // Forms are counted from 1 in page order, so this is the quiz form and the one with action
  // "other" is 2.
  const NuboHtmlForm* form = f.view->GetForm(1);
  ASSERT_NE(form, nullptr);
  wxTextCtrl* text = form->GetControl("answer")->textInputPanel->GetTextCtrl();
  // The button has no name in the markup. It is found as "submit" and is submitted under that name
  // too.
  wxWindow* button = form->GetControl("submit")->widgetCell->GetWindow();
  // Setting a selection from code sends no event for either control, so the expected "gen" and
  // "sg" can only come from reading the controls when the form is submitted. The radio box starts
  // on "pl", which must not be what arrives.
  form->GetControl("casus")->comboBoxPanel->GetChoice()->SetSelection(1);
  form->GetControl("numerus")->radioBoxPanel->GetRadioBox()->SetSelection(0);

  wxUIActionSimulator sim;
  sim.MouseMove(screenMiddle(text));
  pump();
  sim.MouseClick();
  pump();
  // A click may leave the caret anywhere in the text. End puts it behind "ros", so that the typed
  // letter makes "rosa".
  sim.Char(WXK_END);
  sim.Text("a");
  pump();
  sim.MouseMove(screenMiddle(button));
  pump();
  sim.MouseClick();
  pump();
  // The fields are in key order, and the method is handed over as GET although the form's markup
  // says post.
  const std::string expected =
      "GET quiz://latin/answer answer=rosa casus=gen numerus=sg q=7 submit=Responde";
  ASSERT_EQ(f.view->submits, std::vector<std::string>{expected});

  // Enter in the text field submits too; a form the page lacks does nothing.
  sim.MouseMove(screenMiddle(text));
  pump();
  sim.MouseClick();
  sim.Char(WXK_RETURN);
  // The event's integer is the form's number, and the page has only forms 1 and 2. The event is
  // queued and handled in the pump below, after which the log must hold just the click's line and
  // the one from Enter.
  wxCommandEvent third(NUBO_EVT_HTML_FORM_SUBMIT);
  third.SetInt(3);
  wxPostEvent(f.view, third);
  pump();
  EXPECT_EQ(f.view->submits, (std::vector<std::string>{expected, expected}));
}

// The drop-down list is list-only: no text field to type into; what it
// shows is what the form submits, however the user chose it.
TEST(NuboViewMarkup, ADropDownListSubmitsTheEntryItShows) {
  ViewInFrame<FormView> f(NUBO_HW_SCROLLBAR_AUTO, wxSize(600, 400));
  std::string error;
  ASSERT_TRUE(f.view->SetPage(page("<form action=\"quiz://latin/question\">"
                                   "<select name=\"question_limit\" size=\"1\">"
                                   "<option value=\"all\" selected=\"true\" label=\"All\"/>"
                                   "<option value=\"10\" label=\"Up to 10\"/>"
                                   "<option value=\"15\" label=\"Up to 15\"/></select>"
                                   "<input type=\"submit\" value=\"Start\"/></form>"),
                              error))
      << error;
  pump();
  const NuboHtmlForm* form = f.view->GetForm(1);
  ASSERT_NE(form, nullptr);
  wxChoice* list = form->GetControl("question_limit")->comboBoxPanel->GetChoice();
  EXPECT_EQ(dynamic_cast<wxTextEntry*>(list), nullptr);
  EXPECT_EQ(list->GetStringSelection(), "All");
  wxWindow* button = form->GetControl("submit")->widgetCell->GetWindow();

  wxUIActionSimulator sim;
  list->SetFocus();
  ASSERT_TRUE(until([&] { return list->HasFocus(); }));
  // The typed digit must not alter the choice. Down then goes from entry 0 to entry 1, "Up to 10",
  // whose value "10" is submitted and not its label.
  sim.Text("3");
  sim.Char(WXK_DOWN);
  EXPECT_TRUE(until([&] { return list->GetSelection() != 0; }));
  EXPECT_EQ(list->GetStringSelection(), "Up to 10");
  sim.MouseMove(screenMiddle(button));
  pump();
  sim.MouseClick();
  // Waits for the first submission; the comparison after it then checks that there is exactly one.
  EXPECT_TRUE(until([&] { return !f.view->submits.empty(); }));
  EXPECT_EQ(f.view->submits,
            std::vector<std::string>{"GET quiz://latin/question question_limit=10 submit=Start"});
}

}  // namespace

namespace {

TEST(NuboViewMarkup, AFontScaleReparsesTheKeptPage) {
  ViewInFrame<FormView> f(NUBO_HW_SCROLLBAR_AUTO);
  std::string error;
  ASSERT_TRUE(f.view->SetPage(page("<p>Salve</p><a name=\"hic\"/>"), error));
  ASSERT_TRUE(f.view->ScrollToAnchor("hic"));
  const int width = findWord(f.view->GetRootCell(), "Salve")->GetWidth();
  // No markup is passed, so the view has to parse the page it kept, and the opened anchor must
  // survive that. Only a new page, set below, clears it.
  ASSERT_TRUE(f.view->SetFontScale(150, error));
  // Asks for a growth of over a quarter, not the full half, to leave room for rounding in the
  // font: a word 40 pixels wide must exceed 50, where exact scaling gives 60. Multiplying first
  // matters, since 5 / 4 alone is 1 in integers.
  EXPECT_GT(findWord(f.view->GetRootCell(), "Salve")->GetWidth(), width * 5 / 4);
  EXPECT_EQ(f.view->GetOpenedAnchor(), "hic");
  ASSERT_TRUE(f.view->SetPage(page("<p>Vale</p>"), error));
  EXPECT_EQ(f.view->GetOpenedAnchor(), "");
}

// Words keep the toolkit's measures of them in their fonts, on the first
// page that shows them and on every later one.
TEST(NuboViewMarkup, WordsAreMeasuredInTheirFontsOnEveryPage) {
  ViewInFrame<FormView> f(NUBO_HW_SCROLLBAR_AUTO);
  wxWindowDC windowDC(f.view);
  wxGCDC toolkit(windowDC);
  auto measured = [&](const wxString& text, bool bold, bool italic) {
    // Arial in size 14 is what the view is expected to use for plain paragraph text, so a change
    // of its default font or size has to be made here as well.
    toolkit.SetFont(wxFontInfo(14).FaceName("Arial").Bold(bold).Italic(italic));
    wxCoord width = 0, height = 0, descent = 0;
    toolkit.GetTextExtent(text, &width, &height, &descent);
    return std::vector<int>{width, height, descent};
  };
  const wxString words = page("<p>Salve<b>Salve</b><i>Salve</i><b><i>Salve</i></b><b>Vale</b></p>");
  std::string error;
  // The first page comes round again at the end, so measures kept from its first showing are
  // checked after another page has used some of the same fonts.
  for (const wxString& markup : {words, page("<p><i>Vale</i> Salve <b>Salve</b></p>"), words}) {
    ASSERT_TRUE(f.view->SetPage(markup, error)) << error;
    std::vector<std::vector<int>> shown;
    // Visits the leaves in document order. Cells that are not words, and the single spaces between
    // words, are passed over.
    for (NuboHtmlCell* c = f.view->GetRootCell()->GetFirstLeaf(); c;) {
      if (const NuboHtmlWordCell* word = dynamic_cast<const NuboHtmlWordCell*>(c))
        if (word->GetText() != " ") shown.push_back({word->GetWidth(), word->GetHeight(), word->GetDescent()});
      NuboHtmlCell* next = nullptr;
      // Climbs until a cell has a next sibling, then goes down to that sibling's first leaf. When
      // the climb passes the root without finding one, next stays null and the walk ends.
      for (NuboHtmlCell* up = c; up && !next; up = up->GetParent()) next = up->GetNext();
      while (next && next->GetFirstChild()) next = next->GetFirstChild();
      c = next;
    }
    if (markup == words) {
      EXPECT_EQ(shown, (std::vector<std::vector<int>>{measured("Salve", false, false), measured("Salve", true, false),
                                                      measured("Salve", false, true), measured("Salve", true, true),
                                                      measured("Vale", true, false)}));
    } else {
      EXPECT_EQ(shown, (std::vector<std::vector<int>>{measured("Vale", false, true), measured("Salve", false, false),
                                                      measured("Salve", true, false)}));
    }
  }
}

// Every page set restarts the form-widget identifiers, for all views alike.
TEST(NuboViewMarkup, FormWidgetsOfEveryPageAreNumberedFrom20000) {
  ViewInFrame<FormView> first(NUBO_HW_SCROLLBAR_AUTO), second(NUBO_HW_SCROLLBAR_AUTO);
  const wxString form = page("<form><input type=\"text\" name=\"a\"/><input type=\"submit\"/></form>");
  std::string error;
  // With a counter that ran on, the second view would start at 20002 and the third set at 20004.
  // Both views are alive here, so an identifier is unique only within its page and cannot tell
  // widgets of different views apart.
  for (NuboHtmlWindow* view : {first.view, second.view, first.view}) {
    ASSERT_TRUE(view->SetPage(form, error)) << error;
    EXPECT_EQ(view->GetForm(1)->GetControl("a")->widgetCell->GetWindow()->GetId(), 20000);
    EXPECT_EQ(view->GetForm(1)->GetControl("submit")->widgetCell->GetWindow()->GetId(), 20001);
  }
}

}  // namespace
