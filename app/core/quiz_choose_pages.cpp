// The chooser of a language's quiz categories and the start page of a quiz.
#include <algorithm>
#include <cstdio>

#include "quiz_blocks.h"
#include "arena.h"
#include "quiz_content.h"
#include "quiz_host.h"
#include "quiz_pages.h"
#include "quiz_url.h"
#include "quiz_page_text.h"

namespace {

// Builds the markup of the category chooser and of a quiz's start page. Both look up the "slug"
// parameter in the language's category tree and return kSorryPage when it leads nowhere. The
// chooser links to itself for a category and to the start page for an exercise container. The
// start page's form then sends zeroed counters, a question order, the quiz kind and the limit to
// the question address, so the run's settings travel in form fields.
std::string memberText(const JSONValue* node, const char* key) {
  const JSONValue* value = node->getObjectValue(key);
  return value == nullptr ? std::string() : value->getString();
}

std::string heading(const std::string& language) {
  return "<h1><font size=\"+8\" color=\"#24356a\">Choose " + getLanguageDisplayName(language) +
         " quiz</font></h1>\n";
}

// The start page's table: 780 pixels wide where the main window has room
// for that, else as wide as the room the window leaves beside the view's
// scroll bar, the page's padding and its left margin.
constexpr int kStartTableWidth = 780;
constexpr int kStartPageMargins = 60;

int startTableWidth() {
  if (GetQuizHost() == nullptr) return kStartTableWidth;
  int width, height;
  getMainFrameClientSize(width, height);
  // A client width of 840 or more gives the full 780, and 700 gives 640. Below 60 the difference
  // would be negative, so it is raised to 0.
  return std::max(std::min(kStartTableWidth, width - kStartPageMargins), 0);
}

// The null entry is no limit: it puts an empty line into the markup between 30 and 40. The loop
// has to test for it before building a string from the pointer.
const char* const kLimits[] = {"10", "15", "20", "25", "30", nullptr,
                               "40", "50", "75", "100", "150", "200", "300", "400", "500"};

}  // namespace

std::string sanitizeQuizName(const std::string& text) {
  std::string name = text;
  for (char& c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Digits, letters and the ASCII signs above '@' stay, so "Verbs: 1st" becomes "Verbs__1st".
    // Double quotes, "&", "<" and ">" all fall in the replaced ranges, which is why the start page
    // can put the name into a quoted attribute without escapeHTML. The unsigned byte matters:
    // where char is signed, bytes of multi-byte UTF-8 characters would be negative and be replaced
    // too.
    if (byte < 48 || (byte >= 58 && byte <= 64)) c = '_';
  }
  return name;
}

std::string makeQuizCategoryList(const std::string& language, const JSONValue* list) {
  std::string out = "<ul>\n";
  for (const JSONValue* node : list->getList()) {
    const std::string description = expandLemmaImages(language, memberText(node, "description"));
    const std::string anchor = memberText(node, "anchor");
    if (memberText(node, "type") != "exercise_container") {
      out += "<li><a href=\"quiz://" + language + "/choose?slug=" + anchor + "\">" + description + "</a>\n" +
             "</li>\n";
    } else {
      out += "<li><a href=\"quiz://" + language + "/start?slug=" + anchor + "\">" + description + "</a>" +
             "</li>\n";
    }
  }
  return out + "</ul>\n";
}

std::string makeChoosePage(const std::string& language, const QuizParams& params) {
  const std::string slug = getQuizParameter(params, "slug");
  const JSONValue* categories = getQuizCategories(language);
  // With an empty slug the node is null but the list is the top level, so a null node beyond the
  // list check means the top page, titled "Overview".
  const JSONValue* node = findCategoryNode(slug, categories);
  const JSONValue* list = findCategoryContent(slug, categories);
  if (list == nullptr) return quiz_page_text::kSorryPage;  // a slug that names no category
  const std::string title =
      node == nullptr ? "Overview" : expandLemmaImages(language, memberText(node, "accumulated_description"));
  return std::string(quiz_page_text::kHead) + quiz_page_text::kSpacer +
         "<div margin_left=\"20px\">" + heading(language) +
         "<h2><font size=\"+4\" color=\"#24356a\">" + title + "</font></h2>\n" +
         makeQuizCategoryList(language, list) + "</div>" + quiz_page_text::kFoot;
}

std::string makeStartPage(const std::string& language, const QuizParams& params) {
  const std::string slug = getQuizParameter(params, "slug");
  if (slug.empty()) return quiz_page_text::kSorryPage;
  const JSONValue* node = findCategoryNode(slug, getQuizCategories(language));
  // A slug that names no quiz, or a category: only a quiz has exercises.
  if (node == nullptr || memberText(node, "type") != "exercise_container") return quiz_page_text::kSorryPage;
  std::string out = std::string(quiz_page_text::kHead) + quiz_page_text::kSpacer + "\n" +
                    "<div margin_left=\"20px\">" + heading(language) + "<h2 margin_bottom=\"30px\">" +
                    expandLemmaImages(language, memberText(node, "accumulated_description")) + "</h2>" +
                    "<form method=\"GET\" action=\"" + "quiz://" + language + "/question" + "\">" +
                    "     <input type=\"hidden\" name=\"right_answers\" value=\"0\"/>\n" +
                    "     <input type=\"hidden\" name=\"no_of_answers\" value=\"0\"/>\n" +
                    "     <input type=\"hidden\" name=\"quiz_name\" value=\"" +
                    sanitizeQuizName(memberText(node, "description")) + "\"/>\n" +
                    "     <table width=\"" + std::to_string(startTableWidth()) +
                    "\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n" +
                    "     <tr>\n     <td valign=\"top\">\n" + "Choose forms to quiz:<br/>\n" +
                    "<radiobox name=\"question_array\">\n";
  bool first = true;
  const JSONValue* exercises = node->getObjectValue("content");
  // A container without "content" gives an empty list, and the page then appears with no exercise
  // to choose.
  for (const JSONValue* exercise : exercises ? exercises->getList() : JSONValue::List()) {
    // The order is drawn while the page is built, once for each exercise, so building the page
    // again draws new ones. The chosen option's value carries its whole order to the question
    // page.
    const TagList order = makeQuestionOrder(language, memberText(exercise, "pattern"), memberText(exercise, "exercise"));
    char count[32];
    // The order ends with the pattern, which is not a question, hence the minus one: 12 forms make
    // 13 entries and show " (12)". An exercise without forms shows " (0)".
    std::snprintf(count, sizeof count, " (%ld)", static_cast<long>(order.size()) - 1);
    // Escaping comes after the lemma images are expanded, because their markup has to stay inside
    // the quoted label. The value is escaped as well, since it ends with the pattern.
    out += "<option value=\"" + escapeHTML(joinList(" ", order, 131072)) + "\" label=\"" +
           escapeHTML(expandLemmaImages(language, memberText(exercise, "description")) + count) + "\"" +
           (first ? " selected=\"true\"" : "") + "/>";
    first = false;
  }
  out += std::string("</radiobox>") + "     </td>\n" + "\n" + "     <td valign=\"top\" margin_left=\"40px\">\n" +
         "     Choose quiz kind:<br/>\n" + "     <radiobox name=\"quiz_kind\">\n" +
         "        <option value=\"multiplechoice\" selected=\"true\" label=\"Multiple choice (single answer)\"/>\n" +
         "        <option value=\"fullparse\" label=\"Full parsing\"/>\n" +
         "     </radiobox><br/><br/><hr width=\"80%\" size=\"1\" noshade=\"true\" /><br/><br/>\n" +
         "     Maximum number of questions:<br/>\n" + "     <select name=\"question_limit\" size=\"1\">\n" + "\n" +
         "         <option value=\"all\" selected=\"true\" label=\"All\"/>\n";
  for (const char* limit : kLimits) {
    out += limit == nullptr ? std::string("\n")
                            : std::string("         <option value=\"") + limit + "\" label=\"Up to " + limit + "\"/>\n";
  }
  return out + "     </select>\n" + "     </td>\n" + "     </tr>\n" + "\n" + "     </table>\n" +
         "<p>     <input type=\"submit\" value=\"Start the quiz\"/></p>\n" + "     </form>\n" + "</div>" +
         quiz_page_text::kFoot;
}
