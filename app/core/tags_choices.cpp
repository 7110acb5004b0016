// The answer lists of the question pages.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "arena.h"
#include "content_regex.h"
#include "form_tag_index.h"
#include "korpex_exception.h"
#include "string_func.h"
#include "tags.h"
#include "tags_internal.h"

using tags_detail::categoryWidth;

namespace {

// n must be above 0; shuffle never asks for less than 2.
int randomBelow(int n) { return std::rand() % n; }

// Swaps each position but the last with a random one at or after it.
void shuffle(std::vector<std::string>& items) {
  const int n = static_cast<int>(items.size());
  if (n < 2) return;
  for (int i = 0; i + 1 < n; ++i) {
    // With 4 items the draws are from 4, 3 and 2 positions. An offset of 0 leaves the item where
    // it is, which an even shuffle needs.
    const int j = tagsRandom(n - i);
    std::swap(items[i], items[i + j]);
  }
}

bool contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Closes a JSON text value and announces another member, so it cannot end an object.
const char kEnd[] = "\",\n";

}  // namespace

int (*tagsRandom)(int n) = randomBelow;

// Collects the form's right analyses, then wrong ones from all forms of the language that fit the
// pattern, and fills the list with right ones first. Both kinds are compared in normal form, so
// two spellings of one code do not appear as two answers.
TagList selectMultipleChoiceTags(const std::string& language, const std::string& formId,
                                 const std::string& pattern, int count) {
  const TagList alternatives = splitAtBars(pattern);
  std::vector<ContentRegex> expressions;
  // The colon ties each alternative to the start of an analysis, so it cannot match from the
  // middle of one.
  for (const std::string& alternative : alternatives) expressions.emplace_back(":" + alternative);

  std::vector<std::string> right;
  for (const std::string& analysis : getImageTagList(language, formId)) {
    for (const ContentRegex& expression : expressions) {
      if (!expression.search(analysis)) continue;
      const std::string normalized = normalizeTagPOS(language, analysis);
      if (!contains(right, normalized)) right.push_back(normalized);
    }
  }

  // For the alternatives A and B this gives ":A:|:B:", one expression that tells whether a whole
  // "tags" text holds a fitting analysis, before its analyses are looked at singly.
  const ContentRegex combined(":" + joinList(":|:", alternatives, 131072) + ":");
  const FormTagIndex& index = tags_detail::formTagIndex(language);
  // Forms that share a "tags" text share the combined expression's answer,
  // and equal analyses share their normal form and the alternatives they fit.
  std::vector<signed char> textFits(index.textCount(), -1);
  std::unordered_map<std::string, std::string> normalForms;
  std::unordered_set<std::string> taken(right.begin(), right.end());  // right answers and candidates
  std::vector<std::string> candidates;
  for (const FormTagIndex::Form& form : index.forms()) {
    // A recorded "tags" failure of any form reached ends the selection, before form.text serves as
    // an index.
    if (form.failure >= 0 && !index.failure(form).tags.empty()) throw TagsException(index.failure(form).tags);
    // -1 means not yet tried, 0 no and 1 yes; the reference stores the result for later forms with
    // the same text.
    signed char& fits = textFits[static_cast<std::size_t>(form.text)];
    if (fits < 0) fits = combined.search(index.text(form.text)) ? 1 : 0;
    if (!fits) continue;
    for (const std::string& analysis : index.analyses(form.text)) {
      auto known = normalForms.find(analysis);
      if (known == normalForms.end()) known = normalForms.emplace(analysis, normalizeTagPOS(language, analysis)).first;
      const std::string& normalized = known->second;
      if (taken.count(normalized) != 0) continue;
      // One entry per fitting alternative: more chances in the shuffle.
      bool entered = false;
      for (const ContentRegex& expression : expressions) {
        if (expression.search(analysis, true)) {
          candidates.push_back(normalized);
          entered = true;
        }
      }
      // Marked only after all alternatives were tried: an analysis that fits two of them enters
      // twice, but a later form with the same analysis adds nothing.
      if (entered) taken.insert(normalized);
    }
  }
  shuffle(candidates);

  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  // With a count of 4 and 2 right analyses, 2 places are left for wrong ones. The list stays
  // shorter when the candidates run out, and right analyses beyond the count are dropped.
  std::vector<std::string> chosen(right.begin(), right.begin() + std::min(wanted, right.size()));
  for (const std::string& candidate : candidates) {
    if (chosen.size() >= wanted) break;
    // Drops the repeats that the candidates hold on purpose.
    if (!contains(chosen, candidate)) chosen.push_back(candidate);
  }
  // Without this second shuffle the right answers would stand at the top.
  shuffle(chosen);
  return TagList(chosen.begin(), chosen.end());
}

JSONValue* makeMultipleChoiceChoices(const std::string& language, std::int64_t formId,
                                     const std::string& pattern, int count) {
  std::string text = "[\n";
  bool first = true;
  for (const std::string& value : selectMultipleChoiceTags(language, int64ToString(formId), pattern, count)) {
    if (!first) text += ",";
    text += "  {\n";
    text += "    \"value\" : \"" + value + kEnd;
    text += "    \"description\" : \"" + describeTags(language, value) + kEnd;
    // The first entry is checked whether it is right or wrong; after the shuffle its place gives
    // nothing away.
    text += first ? "    \"checked\" : \"true\"\n" : "    \"checked\" : \"false\"\n";
    text += "   }";
    first = false;
  }
  text += "]";
  return tags_detail::parseChoiceList(text);
}

JSONValue* makeFullParseChoices(const std::string& language, std::int64_t formId,
                                const std::string& pattern) {
  const TagList analyses = getImageTagList(language, int64ToString(formId));
  const std::string code = getPOSFromTags(language, ":" + joinList(":", analyses, 131072) + ":");
  const TagList alternativeList = splitAtBars(pattern);
  const std::set<std::string> alternatives(alternativeList.begin(), alternativeList.end());

  const TagList categories = getTagStructureList(language, "tag_sequence", code);
  std::string text = "[\n";
  // Alternatives carry no leading colon, so the first field starts right behind the code. With a
  // two-letter code and widths 1, 1 and 2 the fields start at 2, 3 and 4.
  std::size_t offset = code.size();
  std::size_t index = 0;
  for (const std::string& category : categories) {
    const std::size_t width = categoryWidth(language, category);
    std::set<std::string> fixedValues;
    for (const std::string& alternative : alternatives) {
      // An alternative too short to write this field leaves it open.
      if (alternative.size() < offset + width) continue;
      const std::string field = alternative.substr(offset, width);
      if (field != std::string(width, '.')) fixedValues.insert(field);
    }
    // Alternatives that write different values, such as "1" and "2", leave the category open, and
    // so do fields of dots only.
    const bool fixed = fixedValues.size() == 1;

    text += "  {\n";
    text += "     \"description\" : \"" + getLanguageString(language, category + "-choose") + kEnd;
    text += "     \"name\" : \"" + category + kEnd;
    if (fixed) text += "     \"disabled\" : \"true\",\n";
    text += "     \"choices\" : [\n";
    const TagList values = getTagStructureList(language, "tag_options", category);
    std::size_t valueIndex = 0;
    for (const std::string& value : values) {
      text += "          {\n";
      text += "             \"value\" : \"" + value + kEnd;
      text += "             \"description\" : \"" + getLanguageString(language, category + "-" + value) + kEnd;
      // When the category is open no choice carries "checked", and the page marks none as
      // selected.
      if (fixed && value == *fixedValues.begin()) text += "             \"checked\" : \"true\"\n";
      text += "          }";
      // JSON allows no comma after the last element, so the count of entries written is compared
      // with the size.
      text += ++valueIndex < values.size() ? ",\n" : "\n";
    }
    text += "         ]";
    text += "     }";
    text += ++index < categories.size() ? ",\n" : "\n";
    // Moves on for open and fixed categories alike, or the later fields would be read from the
    // wrong place.
    offset += width;
  }
  text += "]";
  return tags_detail::parseChoiceList(text);
}
