// The forms the quizzes ask: statistics, the forms of an exercise and the
// order in which they are asked, and lookups of single forms and lemmas.
#include <cstdlib>
#include <utility>
#include <vector>

#include "content_regex.h"
#include "korpex_exception.h"
#include "quiz_content.h"
#include "string_func.h"

namespace {

// Decides which forms an exercise asks: its name must match a form's "quiz_name", and its pattern
// at least one of the analyses in the form's "tags". computeQuizStats applies this test across all
// exercises of a language to count forms, while findQuizForms applies it for a single exercise.
// makeQuestionOrder shuffles that result, drawing through the replaceable questionOrderRandom, and
// appends the pattern. The remaining functions look up or split the texts of single entries.
const char kPlaceholder[] = "#$!NOIMG!$#";

// Each distinct expression compiled once for the whole computation.
class RegexCache {
 public:
  // The returned reference stays valid while the cache lives, because a std::map does not move its
  // elements when others are added.
  const ContentRegex& get(const std::string& expression) {
    auto it = m_compiled.find(expression);
    if (it == m_compiled.end()) it = m_compiled.emplace(expression, wholeTextRegex(expression)).first;
    return it->second;
  }

 private:
  std::map<std::string, ContentRegex> m_compiled;
};

bool anyAnalysisMatches(const ContentRegex& pattern, const std::string& tags) {
  for (const std::string& analysis : splitTagsText(tags)) {
    if (pattern.search(analysis)) return true;
  }
  return false;
}

std::int32_t statsCount(const JSONValue* stats, const char* key) {
  const JSONValue* value = stats->getObjectValue(key);
  return value == nullptr ? 0 : static_cast<std::int32_t>(value->getInteger());
}

}  // namespace

// n must be positive, as a remainder by 0 is undefined. The result lies between 0 and n - 1.
int quizRandom(int n) { return std::rand() % n; }

// Whatever is assigned here must also return 0 to n - 1, since the shuffle uses the result as an
// offset into its remaining entries.
int (*questionOrderRandom)(int n) = quizRandom;

void computeQuizStats(const std::string& language, std::int32_t& totalQuizzes,
                      std::int32_t& totalExercises, std::int32_t& totalCategories,
                      std::int32_t& quizzableForms) {
  // Zeroed before the first lookup that can throw, so the caller's variables are set even when the
  // language has no quizzes.
  totalQuizzes = totalExercises = totalCategories = quizzableForms = 0;
  const JSONValue* quizzes = getLanguageQuizzes(language);
  if (const JSONValue* stats = quizzes->getObjectValue("stats")) {
    totalQuizzes = statsCount(stats, "total_quizzes");
    totalExercises = statsCount(stats, "total_exercises");
    totalCategories = statsCount(stats, "total_categories");
  }
  ExerciseMap exercises;
  for (const JSONValue* node : getQuizCategories(language)->getList()) collectExercises(node, exercises);

  RegexCache cache;
  for (const std::string& id : getImageIds(language)) {
    const std::string quizName = getImageOrLemmaEntry(language, id, "quiz_name", false);
    for (const auto& exercise : exercises) {
      if (!cache.get(exercise.first).search(quizName)) continue;
      // The tags are read only once the name has matched, which spares the lookup for the other
      // forms.
      const std::string tags = getImageOrLemmaEntry(language, id, "tags", false);
      bool counted = false;
      for (const std::string& pattern : exercise.second) {
        if (anyAnalysisMatches(cache.get(pattern), tags)) {
          counted = true;
          break;
        }
      }
      // A form counts once however many exercises ask it: the inner break ends the patterns, this
      // one the exercises. A form that three exercises match adds 1.
      if (counted) {
        ++quizzableForms;
        break;
      }
    }
  }
}

TagList findQuizForms(const std::string& language, const std::string& pattern,
                      const std::string& exerciseName) {
  const ContentRegex patternRegex = wholeTextRegex(pattern);
  const ContentRegex exerciseRegex = wholeTextRegex(exerciseName);
  TagList ids;
  for (const std::string& id : getImageIds(language)) {
    if (!exerciseRegex.search(getImageOrLemmaEntry(language, id, "quiz_name", false))) continue;
    if (anyAnalysisMatches(patternRegex, getImageOrLemmaEntry(language, id, "tags", false))) {
      ids.push_back(id);
    }
  }
  return ids;
}

TagList makeQuestionOrder(const std::string& language, const std::string& pattern,
                          const std::string& exerciseName) {
  // Placeholders around each id make every position equally likely for it.
  std::vector<std::string> work;
  for (const std::string& id : findQuizForms(language, pattern, exerciseName)) {
    // Each id takes six entries, so 4 forms make 24. The placeholders are filtered out by their
    // text after the shuffle, so no id may equal it.
    work.insert(work.end(), 2, kPlaceholder);
    work.push_back(id);
    work.insert(work.end(), 3, kPlaceholder);
  }
  // Each step swaps position k with a random one from k to the end, so placed entries are not
  // touched again. One form means six entries and five draws, with n from 6 down to 2. Writing the
  // condition as k + 1 keeps an empty list from wrapping below zero.
  for (std::size_t k = 0; k + 1 < work.size(); ++k) {
    const int i = questionOrderRandom(static_cast<int>(work.size() - k));
    std::swap(work[k], work[k + i]);
  }
  TagList order;
  for (const std::string& entry : work) {
    if (entry != kPlaceholder) order.push_back(entry);
  }
  // Appended even when no form matched, so the result is never empty; the start page relies on
  // this when it subtracts one for its count.
  order.push_back(pattern);
  return order;
}

std::string getFormTags(const std::string& language, const std::string& formId) {
  return getImageOrLemmaEntry(language, formId, "tags", false);
}

std::string getLemmaGloss(const std::string& language, const std::string& lemmaId) {
  // The gloss is optional to callers: any exception from the lookup ends here as an empty text.
  try {
    return getImageListEntry(language, lemmaId, "lemma_metadata", "gloss");
  } catch (...) {
    return std::string();
  }
}

std::string getFormText(const std::string& language, const std::string& id) {
  if (static_cast<std::int32_t>(stringToLong(id)) < 10000) {
    return getImageOrLemmaEntry(language, id, "form", false);
  }
  return getImageListEntry(language, id, "lemma_metadata", "lemma");
}

std::vector<std::string> splitFormText(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0, comma;
  while ((comma = text.find(", ", start)) != std::string::npos) {
    // The length includes the comma, and the next start skips the blank: "amo, amas, amat" gives
    // "amo,", "amas," and "amat". A text ending in the separator yields an empty last part, and an
    // empty text one empty part.
    parts.push_back(text.substr(start, comma + 1 - start));
    start = comma + 2;
  }
  parts.push_back(text.substr(start));
  return parts;
}
