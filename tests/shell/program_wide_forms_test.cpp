// The answer pages of the content's widest lexical forms, as the running
// program lays them out at 800x600 and at its default size, and after the
// window is resized: nothing on them lies beyond the view's width, so no
// page needs scrolling sideways.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/uiaction.h>

#include "my_html_window.h"
#include "nubo_container_cell.h"
#include "quiz_content.h"
#include "quiz_url.h"
#include "running_program.h"
#include "screen_grab.h"
#include "shell_test_util.h"
#include "startup_size.h"
#include "tags.h"
#include "vrm_frame.h"

namespace {

const char kLatin[] = "latin";

struct Lemma {
  std::string id;
  int width;  // of its small word image, as the pages show it
};

// The lemmas whose small word images are the widest of the content, widest
// first, and accipio, the lemma of the example the pages were first fitted
// to.
std::vector<Lemma> WidestLemmasAndAccipio(VRMFrame& frame, size_t count) {
  std::set<std::string> ids;
  for (const std::string& form : getImageIds(kLatin)) ids.insert(getImageLemma(kLatin, std::stoll(form)));
  std::vector<Lemma> lemmas;
  for (const std::string& id : ids)
    lemmas.push_back({id, frame.GetImageWidth("imgfs:latin/" + id + "/small")});
  std::sort(lemmas.begin(), lemmas.end(), [](const Lemma& a, const Lemma& b) { return a.width > b.width; });
  std::vector<Lemma> chosen(lemmas.begin(), lemmas.begin() + std::min(count, lemmas.size()));
  for (const Lemma& lemma : lemmas)
    if (getFormText(kLatin, lemma.id).compare(0, 8, "accipio,") == 0) chosen.push_back(lemma);
  return chosen;
}

// The address of a wrong multiple-choice answer to the lemma's longest form
// (its shortest, which leaves the lexical form the most room beside it) that
// fits another form of the lemma, so that the page shows that form and the
// lemma under "Your answer"; later, the form ids still to be asked.
std::string WrongAnswerURL(const std::string& lemma, const std::string& later = "", bool shortest = false) {
  std::string question;
  std::map<std::string, std::string> analyses;  // another form's analysis, by form
  for (const std::string& form : getImageIds(kLatin)) {
    if (getImageLemma(kLatin, std::stoll(form)) != lemma) continue;
    analyses[form] = getImageTagList(kLatin, form).front();
    const size_t length = getFormText(kLatin, form).size();
    if (question.empty() || (shortest ? length < getFormText(kLatin, question).size()
                                      : length > getFormText(kLatin, question).size()))
      question = form;
  }
  const TagList asked = getImageTagList(kLatin, question);
  std::string choice;
  for (const auto& other : analyses)
    if (std::find(asked.begin(), asked.end(), other.second) == asked.end()) choice = other.second;
  return "quiz://latin/answer?right_answers=0&no_of_answers=0&quiz_name=wide&quiz_kind=multiplechoice"
         "&question_image_number=" + question + "&question_array=" + urlEncode(question + " " + later + "V.........") +
         "&choice=" + urlEncode(choice);
}

// The page fits its view: nothing beyond its width, and no sideways scroll
// bar (the toolkit hides one whose thumb fills its range).
bool FitsSideways(MyHtmlWindow* view) {
  return view->GetRootCell() != nullptr && view->GetRootCell()->GetWidth() <= view->GetClientSize().x &&
         view->GetScrollRange(wxHORIZONTAL) <= view->GetScrollThumb(wxHORIZONTAL);
}

// Sets the window's size and runs events until the page view has it.
void Resize(VRMFrame& frame, const wxSize& size) {
  frame.SetSize(size);
  ASSERT_TRUE(RunEventsUntil([&] {
    return frame.GetSize() == size && frame.GetHtmlWindow()->GetSize().x == frame.GetClientSize().x;
  })) << size.x << "x" << size.y;
  // The events the new size queued.
  wxTheApp->Yield(true);
}

struct Score {
  int points, answered, right;
  size_t history;
  int index;
  bool operator==(const Score& other) const {
    return points == other.points && answered == other.answered && right == other.right &&
           history == other.history && index == other.index;
  }
};

Score ScoreOf(const VRMFrame& frame) {
  return {frame.GetPoints(), frame.GetAnswered(), frame.GetRightAnswers(), frame.GetHistory().size(),
          frame.GetHistoryIndex()};
}

std::ostream& operator<<(std::ostream& out, const Score& score) {
  return out << score.points << " points, " << score.answered << " answered, " << score.right << " right; history "
             << score.history << " at " << score.index;
}

// The page as a learner sees it: its text and its extent.
struct Look {
  wxString text;
  int width, height;
  bool operator==(const Look& other) const {
    return text == other.text && width == other.width && height == other.height;
  }
};

Look LookOf(const MyHtmlWindow* view) {
  return {ViewText(view), view->GetRootCell()->GetWidth(), view->GetRootCell()->GetHeight()};
}

std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << look.width << "x" << look.height << " " << look.text.utf8_string();
}

}  // namespace

TEST(ProgramWideForms, AnswerPagesNeedNoSidewaysScrolling) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  const wxSize before = frame->GetSize();
  const std::vector<Lemma> lemmas = WidestLemmasAndAccipio(*frame, 3);
  ASSERT_EQ(lemmas.size(), 4u);
  MyHtmlWindow* view = frame->GetHtmlWindow();
  const wxSize sizes[] = {{800, 600}, MainWindowSize(1280, 1024)};
  for (const wxSize& size : sizes) {
    frame->SetSize(size);
    ASSERT_TRUE(RunEventsUntil([&] { return frame->GetSize() == size; })) << size.x << "x" << size.y;
    for (const Lemma& lemma : lemmas) {
      const std::string what = std::to_string(size.x) + "x" + std::to_string(size.y) + ", " +
                               getFormText(kLatin, lemma.id) + " (" + std::to_string(lemma.width) + " px)";
      frame->GoToURL(WrongAnswerURL(lemma.id), false);
      const wxString text = ViewText(view);
      ASSERT_TRUE(text.Contains("Answer is not correct")) << what << ": " << text;
      EXPECT_TRUE(text.Contains("Your answer corresponds to")) << what << ": " << text;
      EXPECT_TRUE(text.Contains("Lexical form:")) << what << ": " << text;
      EXPECT_LE(view->GetRootCell()->GetWidth(), view->GetClientSize().x) << what;
    }
  }
  frame->SetSize(before);
  EXPECT_TRUE(RunEventsUntil([&] { return frame->GetSize() == before; }));
  frame->GoToURL("home:", false);
}

// An answer page built at 1024x768 fits the view again once the window is
// made 800x600, as the same page built at that size does, and takes its
// first layout again when the window grows back; none of it counts or adds
// to the history.
TEST(ProgramWideForms, AnswerPageFitsTheViewAfterTheWindowIsResized) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  const wxSize before = frame->GetSize();
  const std::vector<Lemma> lemmas = WidestLemmasAndAccipio(*frame, 1);
  ASSERT_FALSE(lemmas.empty());
  const std::string what = getFormText(kLatin, lemmas.front().id);
  MyHtmlWindow* view = frame->GetHtmlWindow();
  Resize(*frame, wxSize(1024, 768));
  // A question not asked before, so that the page counts its answer.
  const std::string url = WrongAnswerURL(lemmas.front().id, lemmas.back().id + " ", true);
  const Score score = ScoreOf(*frame);
  frame->GoToURL(url, false);
  const Score counted = ScoreOf(*frame);
  ASSERT_EQ(counted.answered, score.answered + 1) << what;
  const Look wide = LookOf(view);
  ASSERT_TRUE(wide.text.Contains("Answer is not correct")) << what << ": " << wide;
  ASSERT_FALSE(wide.text.Contains("not counted again")) << wide;
  ASSERT_TRUE(FitsSideways(view)) << what << " at 1024x768";

  // Many resizing events at once, down to 800x600.
  for (const wxSize& size : {wxSize(1000, 750), wxSize(900, 700), wxSize(850, 650), wxSize(800, 600)})
    frame->SetSize(size);
  EXPECT_TRUE(RunEventsUntil([&] {
    return frame->GetSize() == wxSize(800, 600) && view->GetSize().x == frame->GetClientSize().x &&
           FitsSideways(view);
  }))
      << what << ": " << view->GetRootCell()->GetWidth() << " px in a view of " << view->GetClientSize().x;
  const Look narrow = LookOf(view);
  EXPECT_FALSE(narrow == wide) << "the same layout at both sizes: " << wide;
  EXPECT_EQ(narrow.text, wide.text);
  EXPECT_EQ(ScoreOf(*frame), counted);
  // Shown again from the history at this size, the page looks the same.
  frame->GoToURL(url, true);
  EXPECT_EQ(LookOf(view), narrow) << what;
  EXPECT_EQ(ScoreOf(*frame), counted);

  // A change of height alone keeps the page and its button.
  const wxWindow* button = FindWidget<wxButton>(view);
  ASSERT_NE(button, nullptr);
  Resize(*frame, wxSize(800, 560));
  EXPECT_EQ(FindWidget<wxButton>(view), button);

  // Back to its first size, the page has its first layout again.
  frame->SetSize(1024, 768);
  EXPECT_TRUE(RunEventsUntil([&] { return LookOf(view) == wide; })) << LookOf(view) << "\n" << wide;
  EXPECT_EQ(ScoreOf(*frame), counted);

  Resize(*frame, before);
  frame->GoToURL("home:", false);
}

// A second answer to a question, read at the foot of its page: built again
// for a smaller window, the page still says that the answer was not counted
// again, and the reader stays at its foot, the button that leads on in view.
TEST(ProgramWideForms, AnswerPageBuiltAgainKeepsItsNoteAndTheReaderAtTheFoot) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  const wxSize before = frame->GetSize();
  const std::vector<Lemma> lemmas = WidestLemmasAndAccipio(*frame, 1);
  ASSERT_FALSE(lemmas.empty());
  MyHtmlWindow* view = frame->GetHtmlWindow();
  Resize(*frame, wxSize(1024, 768));
  const std::string url = WrongAnswerURL(lemmas.front().id, lemmas.front().id + " " + lemmas.front().id + " ", true);
  frame->GoToURL(url, false);
  frame->GoToURL(url, false);
  ASSERT_TRUE(ViewText(view).Contains("This answer was not counted again.")) << ViewText(view);
  const Score score = ScoreOf(*frame);
  view->Scroll(0, view->GetVirtualSize().y);
  int x, y;
  view->GetViewStart(&x, &y);
  ASSERT_GT(y, 0) << "the page is no taller than the view at 1024x768";
  frame->SetSize(800, 600);
  // The page's controls take their places as the view paints them: a
  // button below the first screen of the page set again stands where the
  // scroll to the reader's place moved it until the view is next painted.
  // The wait is for the button in view as well.
  const wxWindow* button = nullptr;
  auto shown = [&] { return wxRect(view->ClientToScreen(wxPoint(0, 0)), view->GetClientSize()); };
  EXPECT_TRUE(RunEventsUntil([&] {
    button = FindWidget<wxButton>(view);
    return frame->GetSize() == wxSize(800, 600) && view->GetSize().x == frame->GetClientSize().x &&
           FitsSideways(view) && button != nullptr && shown().Contains(button->GetScreenRect());
  }));
  EXPECT_TRUE(ViewText(view).Contains("This answer was not counted again.")) << ViewText(view);
  EXPECT_EQ(ScoreOf(*frame), score);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(shown().Contains(button->GetScreenRect()))
      << button->GetScreenPosition().y << " in a view from " << shown().y << " to " << shown().GetBottom();
  Resize(*frame, before);
  frame->GoToURL("home:", false);
}

// The view's vertical scroll bar drawn for the page it shows: the thumb
// once one notch of the wheel down and back has drawn the bar again.
Thumb RedrawnThumb(MyHtmlWindow* view) {
  int x, y;
  view->GetViewStart(&x, &y);
  const Thumb before = drawnThumb(view);
  view->Scroll(x, y + 1);
  EXPECT_TRUE(RunEventsUntil([&] { return drawnThumb(view) != before; })) << before;
  const Thumb down = drawnThumb(view);
  view->Scroll(x, y);
  EXPECT_TRUE(RunEventsUntil([&] { return drawnThumb(view) != down; })) << down;
  return drawnThumb(view);
}

// An answer page built again when the window is made 800x600 and then
// 1024x768 again: its scroll bar shows the thumb of the page as it is now,
// not the one of the page laid out for the moment before.
TEST(ProgramWideForms, AnswerPageBuiltAgainDrawsItsOwnScrollBar) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  const wxSize before = frame->GetSize();
  const std::vector<Lemma> lemmas = WidestLemmasAndAccipio(*frame, 1);
  ASSERT_FALSE(lemmas.empty());
  MyHtmlWindow* view = frame->GetHtmlWindow();
  Resize(*frame, wxSize(1024, 768));
  const std::string url = WrongAnswerURL(lemmas.front().id, "", true);
  frame->GoToURL(url, false);
  const Look wide = LookOf(view);
  ASSERT_GT(wide.height, view->GetClientSize().y) << "the page fits the view at 1024x768";
  const Thumb shown = RedrawnThumb(view);
  ASSERT_GT(shown.length, 0);

  Resize(*frame, wxSize(800, 600));
  ASSERT_TRUE(RunEventsUntil([&] { return FitsSideways(view) && !(LookOf(view) == wide); })) << LookOf(view);
  frame->SetSize(1024, 768);
  // Built again for this width: the page of the first show, as tall (the
  // thumb's length follows the height).
  ASSERT_TRUE(RunEventsUntil([&] {
    const Look now = LookOf(view);
    return now.text == wide.text && now.height == wide.height && FitsSideways(view);
  })) << LookOf(view) << "\n" << wide;
  EXPECT_TRUE(RunEventsUntil([&] { return drawnThumb(view) == shown; }))
      << drawnThumb(view) << " drawn, " << shown << " when the page was first shown";

  Resize(*frame, before);
  frame->GoToURL("home:", false);
}

// An answer page taller than the view, its button below it: Tab, or
// Shift-Tab, from the top of the page brings the button into view with the
// focus, each time.
TEST(ProgramWideForms, TabOnAnAnswerPageShowsItsButton) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  const wxSize before = frame->GetSize();
  const std::vector<Lemma> lemmas = WidestLemmasAndAccipio(*frame, 1);
  ASSERT_FALSE(lemmas.empty());
  MyHtmlWindow* view = frame->GetHtmlWindow();
  Resize(*frame, wxSize(1024, 768));
  frame->GoToURL(WrongAnswerURL(lemmas.front().id, "", true), false);
  const wxButton* button = FindWidget<wxButton>(view);
  ASSERT_NE(button, nullptr);
  auto shown = [&] { return wxRect(view->ClientToScreen(wxPoint(0, 0)), view->GetClientSize()); };
  wxUIActionSimulator simulator;
  for (int modifiers : {wxMOD_NONE, wxMOD_SHIFT, wxMOD_NONE}) {
    const char* key = modifiers == wxMOD_SHIFT ? "Shift-Tab" : "Tab";
    view->Scroll(0, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return !shown().Contains(button->GetScreenRect()); }))
        << "the button in view at the top of the page at 1024x768";
    simulator.Char(WXK_TAB, modifiers);
    EXPECT_TRUE(RunEventsUntil(
        [&] { return wxWindow::FindFocus() == button && shown().Contains(button->GetScreenRect()); }, 20000))
        << key << ": the focus in " << wxWindow::FindFocus() << ", the button " << button << " at "
        << button->GetScreenPosition().y << " in a view from " << shown().y << " to " << shown().GetBottom();
  }
  Resize(*frame, before);
  frame->GoToURL("home:", false);
}

// A question page is not built again when the window changes: the learner's
// choice stays.
TEST(ProgramWideForms, QuestionPageKeepsItsChoiceWhenTheWindowIsResized) {
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  const wxSize before = frame->GetSize();
  MyHtmlWindow* view = frame->GetHtmlWindow();
  Resize(*frame, wxSize(1024, 768));
  frame->GoToURL("quiz://latin/question?right_answers=0&no_of_answers=0&quiz_name=wide&quiz_kind=multiplechoice"
                 "&question_array=2322%201961%20VP%2dI%2e%2e%2e%2e%2e%2e",
                 false);
  wxRadioBox* choices = FindWidget<wxRadioBox>(view);
  ASSERT_NE(choices, nullptr);
  ASSERT_GT(choices->GetCount(), 2u);
  choices->SetSelection(2);
  const Score score = ScoreOf(*frame);
  for (const wxSize& size : {wxSize(800, 600), wxSize(1024, 768), wxSize(800, 600)}) {
    Resize(*frame, size);
    EXPECT_EQ(FindWidget<wxRadioBox>(view), choices) << size.x;
    EXPECT_EQ(choices->GetSelection(), 2) << size.x;
  }
  EXPECT_EQ(ScoreOf(*frame), score);
  Resize(*frame, before);
  frame->GoToURL("home:", false);
}
