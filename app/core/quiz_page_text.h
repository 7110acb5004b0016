// Markup shared by the quiz pages.
#ifndef APP_QUIZ_PAGE_TEXT_H
#define APP_QUIZ_PAGE_TEXT_H

namespace quiz_page_text {

// The head of the quiz pages and their foot.
constexpr const char* kHead =
    "<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"0\" font-face=\"Open Sans\">";
constexpr const char* kFoot = "</div></body></html>";
// Below the head, before the content.
constexpr const char* kSpacer = "<div padding=\"10\"><p><font size=\"-5\">&#160;</font></p>";
// The whole page for a quiz that cannot be set up.
constexpr const char* kSorryPage =
    "<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"10\" font-face=\"Open Sans\"><h1>Sorry!</h1>"
    "<p>An error occurred.</p></body></html>";

// The whole page for an address the quiz pages cannot serve.
constexpr const char* kErrorPage =
    "<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"10\" font-face=\"Open Sans\">An error "
    "occurred.</body></html>";

}  // namespace quiz_page_text

#endif  // APP_QUIZ_PAGE_TEXT_H
