#include "next_question_image.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include <wx/filesys.h>
#include <wx/log.h>

#include "nubo_forms.h"
#include "nubo_html_window.h"
#include "string_func.h"

namespace {

const std::string kProtocol = "quiz://";
const std::string kQuestion = "/question";

}  // namespace

wxString NextQuestionImage(const NuboHtmlForms* forms) {
  if (forms == nullptr) return wxString();
  for (const NuboHtmlForm* form : forms->GetFormList()) {
    const std::string& action = form->action;
    if (action.size() <= kProtocol.size() + kQuestion.size() ||
        action.compare(0, kProtocol.size(), kProtocol) != 0 ||
        action.compare(action.size() - kQuestion.size(), kQuestion.size(), kQuestion) != 0)
      continue;
    const std::string language =
        action.substr(kProtocol.size(), action.size() - kProtocol.size() - kQuestion.size());
    const NuboHtmlFormControl* questions = form->GetControl("question_array");
    if (questions == nullptr || questions->kind != NuboHtmlFormControl::kHidden) continue;
    // The entries as the question page reads them: the form ids, the tag
    // pattern last; the first entry is the next question.
    std::list<std::string> entries;
    splitString(questions->GetValue(), " ", entries);
    // The question page asks nothing when no form id is left.
    if (entries.size() < 2 || !isAllDigits(entries.front())) continue;
    const std::int32_t formId = static_cast<std::int32_t>(stringToLong(entries.front()));
    return wxString::FromUTF8("imgfs:" + language + "/" + std::to_string(formId));
  }
  return wxString();
}

void PrepareImage(NuboHtmlWindow* view, const wxString& location) {
  wxFileSystem* fileSystem = view->GetFileSystem();
  if (fileSystem == nullptr || location.empty()) return;
  wxLogNull quiet;
  try {
    std::unique_ptr<wxFSFile> file;
    if (view->GetContentScaleFactor() >= 2)
      file.reset(fileSystem->OpenFile(location + "@2x", wxFS_READ | wxFS_SEEKABLE));
    if (!file) file.reset(fileSystem->OpenFile(location, wxFS_READ | wxFS_SEEKABLE));
  } catch (...) {
    // The page opens the image again and meets the same failure there.
  }
}
