// The category tree of a language's quizzes.
#include "korpex_exception.h"
#include "quiz_content.h"
#include "vrm_accessors.h"
#include "vrmenv.h"

namespace {

// Reads a language's quizzes from VRMEnv and walks their tree of category nodes, either to find
// one node by its anchor or to gather exercises into a map. The searches work on a list the caller
// passes in, such as the one getQuizCategories returns. Missing quizzes or a missing category list
// throw TagsException, whereas an anchor that matches nothing gives null.
const char kExerciseContainer[] = "exercise_container";

std::string memberText(const JSONValue* node, const char* key) {
  const JSONValue* value = node->getObjectValue(key);
  return value == nullptr ? std::string() : value->getString();
}

// A null list, as from a node without "content", just ends that branch. A node without an anchor
// reads as "", so an empty anchor could match it; both callers handle the empty anchor before they
// come here.
const JSONValue* findNode(const std::string& anchor, const JSONValue* list) {
  if (list == nullptr) return nullptr;
  for (const JSONValue* node : list->getList()) {
    if (memberText(node, "anchor") == anchor) return node;
    if (memberText(node, "type") != kExerciseContainer) {
      if (const JSONValue* found = findNode(anchor, node->getObjectValue("content"))) return found;
    }
  }
  return nullptr;
}

}  // namespace

std::string getLanguageDisplayName(const std::string& language) {
  static const char* const kNames[][2] = {
      {"greek", "Greek"},     {"hebrew", "Hebrew"}, {"spanish", "Spanish"},
      {"italian", "Italian"}, {"latin", "Latin"},   {"aramaic", "Aramaic"},
  };
  for (const auto& name : kNames) {
    if (language == name[0]) return name[1];
  }
  return "Unknown Language";
}

const JSONValue* getLanguageQuizzes(const std::string& language) {
  const VRMEnv* env = GetVRMEnv();
  if (env == nullptr) throw TagsException("VRMEnv not initialized.");
  const JSONValue* quizzes = env->getQuizzes(language);
  if (quizzes == nullptr) throw TagsException("Quizzes not found for Language '" + language + "'.");
  return quizzes;
}

const JSONValue* getQuizCategories(const std::string& language) {
  const JSONValue* categories = getLanguageQuizzes(language)->getObjectValue(language);
  if (categories == nullptr) {
    throw TagsException("Quizze categories list not found for Language '" + language + "'.");
  }
  return categories;
}

const JSONValue* findCategoryContent(const std::string& anchor, const JSONValue* list) {
  if (anchor.empty()) return list;
  const JSONValue* node = findNode(anchor, list);
  return node == nullptr ? nullptr : node->getObjectValue("content");
}

const JSONValue* findCategoryNode(const std::string& anchor, const JSONValue* list) {
  if (anchor.empty()) return nullptr;
  return findNode(anchor, list);
}

// The type of the node itself decides what its children are: a container's go into the map as
// exercises, those of other nodes are descended into.
void collectExercises(const JSONValue* node, ExerciseMap& exercises) {
  const bool container = memberText(node, "type") == kExerciseContainer;
  const JSONValue* content = node->getObjectValue("content");
  if (content == nullptr) return;
  for (const JSONValue* child : content->getList()) {
    if (container) {
      collectExercise(child, exercises);
    } else {
      collectExercises(child, exercises);
    }
  }
}

void collectExercise(const JSONValue* exercise, ExerciseMap& exercises) {
  // An exercise name met again adds to its existing set, and a repeated pattern is dropped:
  // patterns p, q and p under one name leave {p, q}.
  exercises[memberText(exercise, "exercise")].insert(memberText(exercise, "pattern"));
}
