// The home page and the statistics page of the main window.
#include <string>

#include <wx/filename.h>

#include "korpex_exception.h"
#include "my_html_window.h"
#include "page_templates.h"
#include "quiz_blocks.h"
#include "string_func.h"
#include "vrm_app.h"
#include "vrm_frame.h"
#include "vrm_accessors.h"
#include "vrmenv.h"

namespace {

const char kChooseLanguageSection[] =
    "<p align=\"center\"><table border=\"0\" width=\"225\">"
    "<tr>\n  <td width=\"100%\" align=\"center\"><a href=\"quiz://latin/choose/\">"
    "<img src=\"imgfs:Button-Latin.png\"/></a></td>\n</tr>\n"
    "<tr>\n  <td align=\"center\"><a href=\"quiz://latin/question?question_limit=all&amp;"
    "right_answers=0&amp;no_of_answers=0&amp;quiz_name=The_verb__sum__in_the_indicative&amp;"
    "quiz_kind=multiplechoice&amp;question_array=2322%201961%201960%201959%20902%20904%20VP%2d"
    "I%2e%2e%2e%2e%2e%2e\">Dip your toes</a></td>\n</tr>\n"
    "</table></p>";

const char kHomeMessage[] =
    "<p align=\"center\"><font size=\"+3\">You can <a href=\"statistics://\">see some "
    "statistics</a> for the program.</font></p>";

std::string StatisticsRow(const char* caption, int count) {
  return std::string("<tr><td align=\"left\">") + caption + "</td><td>" + longToString(count) +
         "</td></tr>";
}

}  // namespace

// Without content the quiz links lead nowhere; the user learns why, and
// where the program looked, instead of a broken image.
static std::string ContentMissingSection() {
  wxFileName path(wxString::FromUTF8(getResourcePath("latin")));
  path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  return "<p align=\"center\"><font size=\"+2\" color=\"#a04033\">The Latin content could not be "
         "opened: the program looked for it at " +
         escapeHTML(path.GetFullPath().utf8_string()) + ".</font></p>";
}

void VRMFrame::ShowHomePage() {
  const VRMEnv* env = GetVRMEnv();
  // A document still waiting to be read counts as content: start-up shows
  // this page before it reads the document.
  const bool hasContent = env != nullptr && env->isOpen("latin");
  std::string page = replaceSubstring(kHomePageTemplate, "{{ message }}", kHomeMessage);
  page = replaceSubstring(page, "{{ choose_language_section }}",
                          hasContent ? std::string(kChooseLanguageSection) : ContentMissingSection());
  std::string error;
  m_pHtmlWindow->SetPage(wxString::FromUTF8(page), error);
  m_answerPage.reset();
}

void VRMFrame::ShowStatisticsPage() {
  // Content that cannot be counted (no content database, or one without the
  // language) shows the reason on the page rather than leaving the
  // dispatcher through an exception.
  std::string table;
  try {
    table = MakeStatisticsTable();
  } catch (const KorpexException& e) {
    table = "<p>The statistics are not available.<br/>" + escapeHTML(e.what()) + "</p>";
  }
  const std::string message =
      "<p><br/></p>" + table + "<p>Back to the <a href=\"home:\">front page</a>.</p><p><br/></p>";
  const std::string page = replaceSubstring(kStatisticsPageTemplate, "{{ message }}", message);
  std::string error;
  m_pHtmlWindow->SetPage(wxString::FromUTF8(page), error);
  m_answerPage.reset();
}

std::string VRMFrame::MakeStatisticsTable() {
  int forms = 0;
  int lemmas = 0;
  GetApp()->getTagStats("latin", forms, lemmas);
  int totalQuizzes = 0;
  int second = 0;
  int third = 0;
  int quizzableForms = 0;
  GetApp()->getQuizStats("latin", totalQuizzes, second, third, quizzableForms);
  return "<h3>Statistics</h3><table border=\"1\" align=\"center\">"
         "<tr><th align=\"left\"><b>What</b></th><th><b>Latin</b></th></tr>" +
         StatisticsRow("Total forms known", forms) + StatisticsRow("Total lemmas known", lemmas) +
         StatisticsRow("Total quizzes available", totalQuizzes) +
         StatisticsRow("Quizzable forms", quizzableForms) + "</table>";
}
