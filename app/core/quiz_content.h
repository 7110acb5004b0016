// The quiz unit's reading of the content: the tree of quiz categories of a
// language, its exercises, the forms an exercise asks and in which order,
// the quiz statistics, and small lookups of forms and lemmas.
//
// The quizzes of a language ("quizzes" in its content) hold the top-level
// category list under the language key itself and, optionally, "stats" with
// the integers "total_quizzes", "total_exercises" and "total_categories". A
// category node has "type" ("exercise_container" for a node whose "content"
// is exercises), "content", "anchor", "description" and
// "accumulated_description"; an exercise has "exercise" (a regular
// expression over the forms' "quiz_name"), "pattern" (a tag pattern) and
// "description". Expressions here match whole texts ("^" + expression + "$").
//
// Returned JSON values belong to VRMEnv.
#ifndef APP_QUIZ_CONTENT_H
#define APP_QUIZ_CONTENT_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "json_value.h"
#include "tags.h"

// Exercise name to its patterns, both in ascending order.
typedef std::map<std::string, std::set<std::string>> ExerciseMap;

// "Latin", "Greek", ... for the six language keys; "Unknown Language" else.
std::string getLanguageDisplayName(const std::string& language);

// The language's quizzes object. Throws TagsException "VRMEnv not
// initialized." or "Quizzes not found for Language '<language>'.".
const JSONValue* getLanguageQuizzes(const std::string& language);
// Its top-level category list. Throws as above or "Quizze categories list not
// found for Language '<language>'.".
const JSONValue* getQuizCategories(const std::string& language);

// Depth-first search (a node before its children, lists in order; exercise
// containers are not searched inside) for the node with that anchor.
// findCategoryContent gives its "content" (the list itself for an empty
// anchor), findCategoryNode the node (null for an empty anchor); null when
// absent.
const JSONValue* findCategoryContent(const std::string& anchor, const JSONValue* list);
const JSONValue* findCategoryNode(const std::string& anchor, const JSONValue* list);

// Adds the exercises of a node's subtree / one exercise to the map.
void collectExercises(const JSONValue* node, ExerciseMap& exercises);
void collectExercise(const JSONValue* exercise, ExerciseMap& exercises);

// Sets all four to 0, then reads "total_quizzes", "total_exercises" and
// "total_categories" of the quizzes' "stats" (0 where absent or not an
// integer) and counts the distinct forms some exercise can ask.
void computeQuizStats(const std::string& language, std::int32_t& totalQuizzes,
                      std::int32_t& totalExercises, std::int32_t& totalCategories,
                      std::int32_t& quizzableForms);

// The forms (ascending key order) whose "quiz_name" the exercise name matches
// and one of whose analyses the pattern matches.
TagList findQuizForms(const std::string& language, const std::string& pattern,
                      const std::string& exerciseName);
// Those forms in random order, followed by the pattern.
TagList makeQuestionOrder(const std::string& language, const std::string& pattern,
                          const std::string& exerciseName);

// rand() % n.
int quizRandom(int n);
// The generator the question order draws from; holds quizRandom.
extern int (*questionOrderRandom)(int n);

// The form's "tags" text.
std::string getFormTags(const std::string& language, const std::string& formId);
// The lemma's "gloss" in "lemma_metadata", or "" on any failure.
std::string getLemmaGloss(const std::string& language, const std::string& lemmaId);
// The written form (ids below 10000) or lemma (10000 and above).
std::string getFormText(const std::string& language, const std::string& id);
// The parts of a written form that are separated by ", ", each but the last
// with its comma: the parts joined with blanks are the text again. A form
// without that separator is one part.
std::vector<std::string> splitFormText(const std::string& text);

#endif  // APP_QUIZ_CONTENT_H
