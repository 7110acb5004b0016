// Reading and writing single analyses.
#include "tags.h"
#include "tags_internal.h"

using tags_detail::categoryWidth;
using tags_detail::textFrom;

// The cut skips the leading colon and the code, 3 characters for a two-letter code. The canonical
// code must therefore be as long as the one written in the analysis.
std::string normalizeTagPOS(const std::string& language, const std::string& analysis) {
  const std::string code = getPOSFromTags(language, analysis);
  return ":" + code + textFrom(analysis, code.size() + 1);
}

std::string describeTags(const std::string& language, const std::string& analysis) {
  const std::string code = getPOSFromTags(language, analysis);
  std::string description = getLanguageString(language, code);
  // From here on rest always begins at the field of the next category, so the categories must come
  // in "tag_sequence" order.
  std::string rest = textFrom(analysis, code.size() + 1);
  for (const std::string& category : getTagStructureList(language, "tag_sequence", code)) {
    const std::size_t width = categoryWidth(language, category);
    const std::string field = rest.substr(0, width);
    // A field of width 2 that reads "--" does not apply and is left out of the description.
    if (field != std::string(width, '-')) {
      description += ", " + getLanguageString(language, category + "-" + field);
    }
    rest = textFrom(rest, width);
  }
  return description;
}

std::string tagsFromAnswer(const std::string& language, const QuizParams& answer,
                           const std::string& code) {
  std::string analysis = ":" + code;
  for (const std::string& category : getTagStructureList(language, "tag_sequence", code)) {
    auto it = answer.find(category);
    // A category the answer leaves out counts as left unanswered.
    if (it == answer.end() || it->second == "nothing") {
      // The hyphens fill the whole width, so that the fields behind keep their positions.
      analysis += std::string(categoryWidth(language, category), '-');
    } else {
      analysis += it->second;
    }
  }
  return analysis;
}
