#include "nubo_parsing_structure.h"

#include <sstream>

#include "nubo_exception.h"
#include "nubo_forms.h"
#include "nubo_html_handler.h"
#include "nubo_qd_parser.h"
#include "nubo_text.h"

NuboHtmlParsingStructure::NuboHtmlParsingStructure(wxWindow* window)
    : m_rootCell(nullptr), m_forms(nullptr), m_fileSystem(nullptr), m_dc(nullptr), m_pixelScale(1.0),
      m_window(window) {}

NuboHtmlParsingStructure::~NuboHtmlParsingStructure() {
  delete m_rootCell;
  delete m_forms;
}

NuboHtmlForms* NuboHtmlParsingStructure::TakeForms() {
  NuboHtmlForms* forms = m_forms;
  m_forms = nullptr;
  return forms;
}

void NuboHtmlParsingStructure::SetForms(NuboHtmlForms* forms) {
  if (forms != m_forms) delete m_forms;
  m_forms = forms;
}

namespace {

// A failure is reported where memory may have run out: the text goes into
// room the error text already has, and a refusal whose own message finds no
// room is reported as a failure of unknown kind.
void reportFailure(std::string& errorText, const char* message) noexcept {
  try {
    errorText = message;
    return;
  } catch (...) {
  }
  if (errorText.capacity() >= sizeof NuboHtmlParsingStructure::kUnknownFailure - 1)
    errorText.assign(NuboHtmlParsingStructure::kUnknownFailure);
  else
    errorText.clear();
}

}  // namespace

bool NuboHtmlParsingStructure::Parse(const wxString& markup, int fontScale, std::string& errorText) {
  errorText.clear();
  m_imageBudget.Restart();
  try {
    // Room for the failure's text before anything can fail.
    errorText.reserve(sizeof kUnknownFailure);
    // A character without a UTF-8 form becomes U+FFFD: the page around it
    // still parses.
    std::istringstream stream(NuboToUTF8(markup));
    NuboQDHTMLHandler handler(this, fontScale);
    NuboQDParser parser;
    parser.parse(&handler, &stream);
    return true;
  } catch (const NuboQDException& e) {
    reportFailure(errorText, e.what().c_str());
  } catch (...) {
    reportFailure(errorText, kUnknownFailure);
  }
  // The handler freed its partial tree; the widgets of the forms' controls
  // went with it, so the records would only point at freed cells.
  SetForms(nullptr);
  return false;
}
