// The program in-process: the application's own start-up, then driven with
// the toolkit's input simulator as a learner would: the fixed quiz of the
// home page, back and forward, a web link and the statistics page.
#include <gtest/gtest.h>

#include <memory>

#include <wx/button.h>
#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/uiaction.h>

#include "my_html_window.h"
#include "nubo_container_cell.h"
#include "running_program.h"
#include "shell_test_util.h"
#include "styled_toolbar.h"
#include "tags.h"
#include "vrm_accessors.h"
#include "vrm_app.h"
#include "vrm_frame.h"
#include "vrmenv.h"
#include "vrmfs.h"

namespace {

// The first leaf of the page whose link goes to the address.
const NuboHtmlCell* FindLinkCell(const NuboHtmlCell* cell, const wxString& href) {
  for (; cell != nullptr; cell = cell->GetNext()) {
    if (cell->IsLeaf()) {
      const NuboHtmlLinkInfo* link = cell->GetLink();
      if (link != nullptr && link->GetHref() == href && cell->GetWidth() > 0) return cell;
    } else if (const NuboHtmlCell* found = FindLinkCell(cell->GetFirstChild(), href)) {
      return found;
    }
  }
  return nullptr;
}

// With runs of blanks as one.
wxString ShownText() { return ViewText(GetMainFrame()->GetHtmlWindow()); }

void ClickAt(const wxPoint& screen) { ClickAtScreen(screen); }

void ClickLink(const wxString& href) {
  MyHtmlWindow* view = GetMainFrame()->GetHtmlWindow();
  const NuboHtmlCell* cell = FindLinkCell(view->GetRootCell(), href);
  ASSERT_NE(cell, nullptr) << href;
  const wxPoint corner = cell->GetAbsPos();
  const wxPoint centre(corner.x + cell->GetWidth() / 2, corner.y + cell->GetHeight() / 2);
  ClickAt(view->ClientToScreen(view->CellToWindowCoords(cell, centre)));
}

void ClickTool(int id) {
  MyStyledToolBar* bar = GetMainFrame()->GetToolBarPanel();
  MyToolBarTool* tool = bar->FindById(id);
  ASSERT_NE(tool, nullptr);
  ClickAt(bar->ClientToScreen(wxPoint(tool->m_x + tool->GetWidth() / 2, bar->GetSize().y / 2)));
}

// Picks the right analysis of the question's form and submits it.
void AnswerRightly(const std::string& formId) {
  MyHtmlWindow* view = GetMainFrame()->GetHtmlWindow();
  wxRadioBox* choices = FindWidget<wxRadioBox>(view);
  ASSERT_NE(choices, nullptr);
  int right = -1;
  for (const std::string& analysis : getImageTagList("latin", formId)) {
    const int index = choices->FindString(wxString::FromUTF8(describeTags("latin", analysis)));
    if (index != wxNOT_FOUND) right = index;
  }
  ASSERT_NE(right, -1);
  // The toolkit does not tell where its radio items sit; the choice is set
  // on the widget, the submission is a real click.
  choices->SetSelection(right);
  wxButton* check = FindWidget<wxButton>(view);
  ASSERT_NE(check, nullptr);
  ClickAt(check->ClientToScreen(wxPoint(check->GetSize().x / 2, check->GetSize().y / 2)));
}

// The view opens the high-resolution word images on a display of pixel
// scale 2 or more.
bool HighResolution() { return GetMainFrame()->GetHtmlWindow()->GetContentScaleFactor() >= 2; }

bool InMemory(const std::string& name) {
  wxLogNull quiet;
  wxFileSystem files;
  std::unique_ptr<wxFSFile> file(files.OpenFile("memory:" + wxString::FromUTF8(name)));
  return file != nullptr;
}

bool Shows(const wxString& text) {
  return RunEventsUntil([&] { return ShownText().Contains(text); });
}

}  // namespace

TEST(Program, RunsTheQuizzesOfItsContent) {
  VRMApp& app = *GetApp();
  VRMFrame* frame = RunningProgram();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetHistory(), std::vector<std::string>{"home:"});
  EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), "&Go");
  EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(1), "&Help");
  ASSERT_NE(frame->GetStatusBar(), nullptr);
  // The staged content database is open, and the tools show its images.
  ASSERT_NE(GetVRMEnv()->getJSONRoot("latin"), nullptr);
  for (int id : {ID_HOME, ID_BACK, ID_FORWARD}) {
    const MyToolBarTool* tool = frame->GetToolBarPanel()->FindById(id);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->m_bitmap.IsOk()) << id;
    EXPECT_GT(tool->GetWidth(), 0) << id;
  }
  ASSERT_TRUE(Shows("Welcome")) << ShownText();
  frame->Raise();
  RunEventsFor(300);

  // "Dip your toes": the fixed quiz of sum, one right answer.
  ClearStandInLog("aplay");
  ClickLink("quiz://latin/question?question_limit=all&right_answers=0&no_of_answers=0&quiz_name="
            "The_verb__sum__in_the_indicative&quiz_kind=multiplechoice&question_array=2322%201961%"
            "201960%201959%20902%20904%20VP%2dI%2e%2e%2e%2e%2e%2e");
  ASSERT_TRUE(Shows("What is this form?")) << ShownText();
  EXPECT_TRUE(ShownText().Contains("Score 0")) << ShownText();
  ASSERT_EQ(frame->GetHistory().size(), 2u);
  AnswerRightly("2322");
  ASSERT_TRUE(RunEventsUntil([&] { return frame->GetAnswered() == 1; })) << ShownText();
  EXPECT_EQ(frame->GetRightAnswers(), 1);
  EXPECT_EQ(frame->GetPoints(), 3);
  EXPECT_TRUE(Shows("Score 3")) << ShownText();
  // While the answer is read, the next question's word image is made.
  EXPECT_TRUE(RunEventsUntil([&] { return InMemory(wordImageName("latin", 1961, false, HighResolution())); }));
  EXPECT_TRUE(RunEventsUntil([] { return !StandInLog("aplay").empty(); }));
  EXPECT_EQ(StandInLog("aplay"), "[-q][" + frame->GetAnswerSoundPath().utf8_string() + "]\n");
  EXPECT_EQ(frame->GetHistory().size(), 3u);

  // Back twice to the home page, whose back tool greys; forward again.
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(frame->GetToolBarPanel()->FindById(ID_BACK)->m_enabled);
  EXPECT_FALSE(frame->GetToolBarPanel()->FindById(ID_FORWARD)->m_enabled);
  ClickTool(ID_BACK);
  ClickTool(ID_BACK);
  ASSERT_TRUE(Shows("Welcome"));
  EXPECT_EQ(frame->GetHistoryIndex(), 0);
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(frame->GetToolBarPanel()->FindById(ID_BACK)->m_enabled);
  EXPECT_TRUE(frame->GetToolBarPanel()->FindById(ID_FORWARD)->m_enabled);
  ClickTool(ID_FORWARD);
  ASSERT_TRUE(Shows("What is this form?"));
  EXPECT_EQ(frame->GetHistoryIndex(), 1);

  // A web link goes to the browser; the page and the history stay.
  ClearStandInLog("xdg-open");
  std::string error;
  frame->GetHtmlWindow()->SetPage(
      "<?xml version='1.0' encoding='utf-8'?><html><body><p><a href=\"http://example.org/a?b=1&amp;"
      "c=&quot;d&quot;\">the web</a></p></body></html>",
      error);
  RunEventsFor(200);
  ClickLink("http://example.org/a?b=1&c=\"d\"");
  EXPECT_TRUE(RunEventsUntil([] { return !StandInLog("xdg-open").empty(); }));
  EXPECT_EQ(StandInLog("xdg-open"), "[http://example.org/a?b=1&c=%22d%22]\n");
  EXPECT_EQ(frame->GetHistoryIndex(), 1);

  // The statistics page shows the content's counts.
  frame->GoToURL("home:", false);
  ASSERT_TRUE(Shows("see some statistics"));
  ClickLink("statistics://");
  ASSERT_TRUE(Shows("Total forms known"));
  int forms = 0, lemmas = 0, quizzes = 0, second = 0, third = 0, quizzable = 0;
  computeTagStats("latin", forms, lemmas);
  app.getQuizStats("latin", quizzes, second, third, quizzable);
  EXPECT_TRUE(ShownText().Contains(wxString::Format("Total forms known %d", forms)));
  EXPECT_TRUE(ShownText().Contains(wxString::Format("Total lemmas known %d", lemmas)));
  EXPECT_TRUE(ShownText().Contains(wxString::Format("Total quizzes available %d", quizzes)));
  EXPECT_TRUE(ShownText().Contains(wxString::Format("Quizzable forms %d", quizzable)));
  EXPECT_GT(forms, 1000);
  EXPECT_EQ(frame->GetHistory().back(), "statistics://");
}
