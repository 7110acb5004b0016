// The answer pages of the content's widest lexical forms, as the running
// program lays them out at 800x600 and at its default size: nothing on them
// lies beyond the view's width, so no page needs scrolling sideways.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "my_html_window.h"
#include "nubo_container_cell.h"
#include "quiz_content.h"
#include "quiz_url.h"
#include "running_program.h"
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
// that fits another form of the lemma, so that the page shows that form and
// the lemma under "Your answer".
std::string WrongAnswerURL(const std::string& lemma) {
  std::string question;
  std::map<std::string, std::string> analyses;  // another form's analysis, by form
  for (const std::string& form : getImageIds(kLatin)) {
    if (getImageLemma(kLatin, std::stoll(form)) != lemma) continue;
    analyses[form] = getImageTagList(kLatin, form).front();
    if (question.empty() || getFormText(kLatin, form).size() > getFormText(kLatin, question).size())
      question = form;
  }
  const TagList asked = getImageTagList(kLatin, question);
  std::string choice;
  for (const auto& other : analyses)
    if (std::find(asked.begin(), asked.end(), other.second) == asked.end()) choice = other.second;
  return "quiz://latin/answer?right_answers=0&no_of_answers=0&quiz_name=wide&quiz_kind=multiplechoice"
         "&question_image_number=" + question + "&question_array=" + urlEncode(question + " V.........") +
         "&choice=" + urlEncode(choice);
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
