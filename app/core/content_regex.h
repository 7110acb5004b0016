// The regular expressions of the quiz content (exercise names, tag patterns):
// POSIX extended syntax as the toolkit's wxRegEx reads it with its default
// flags, over texts given in UTF-8 and matched as characters. An expression
// that does not compile matches nothing.
#ifndef APP_CONTENT_REGEX_H
#define APP_CONTENT_REGEX_H

#include <memory>
#include <string>

class ContentRegex {
 public:
  explicit ContentRegex(const std::string& expression);
  ContentRegex(ContentRegex&&) noexcept;
  ContentRegex& operator=(ContentRegex&&) noexcept;
  ~ContentRegex();

  bool isValid() const;
  // Whether the expression matches anywhere in the text. With
  // notAtLineBounds, the text's start and end are not taken as the start
  // and end of a line ("^" and "$" do not match there).
  bool search(const std::string& text, bool notAtLineBounds = false) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The expression anchored for whole-text matches: "^" + expression + "$".
ContentRegex wholeTextRegex(const std::string& expression);

#endif  // APP_CONTENT_REGEX_H
