/*
 * Hides wxRegEx behind Impl, so users of the header need no toolkit headers. The constructor
 * compiles the expression once, and search answers false if that failed.
 */
#include "content_regex.h"

#include <wx/log.h>
#include <wx/regex.h>
#include <wx/string.h>

struct ContentRegex::Impl {
  wxRegEx regex;
};

ContentRegex::ContentRegex(const std::string& expression) : m_impl(new Impl) {
  wxLogNull quiet;  // a broken expression is an answer here, not a message
  m_impl->regex.Compile(wxString::FromUTF8(expression.data(), expression.size()), wxRE_DEFAULT);
}

// Defaulted here, where Impl is complete, because unique_ptr needs the whole type to delete it.
ContentRegex::ContentRegex(ContentRegex&&) noexcept = default;
ContentRegex& ContentRegex::operator=(ContentRegex&&) noexcept = default;
ContentRegex::~ContentRegex() = default;

bool ContentRegex::isValid() const { return m_impl->regex.IsValid(); }

bool ContentRegex::search(const std::string& text, bool notAtLineBounds) const {
  if (!isValid()) return false;
  // Silences the toolkit's log messages until the function returns.
  wxLogNull quiet;
  const int flags = notAtLineBounds ? (wxRE_NOTBOL | wxRE_NOTEOL) : 0;
  return m_impl->regex.Matches(wxString::FromUTF8(text.data(), text.size()), flags);
}

ContentRegex wholeTextRegex(const std::string& expression) {
  return ContentRegex("^" + expression + "$");
}
