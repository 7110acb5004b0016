// A fresh database with an object type "word" carrying one feature of every
// kind, an execution environment on it, and helpers that build and check
// the nodes of object blocks by hand.
#ifndef WORD_DATABASE_H
#define WORD_DATABASE_H

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "../mqltypes/mql_env_fixture.h"
#include "infos.h"
#include "mql_feature_comparison.h"
#include "mql_value.h"
#include "ovexdb.h"
#include "string_list.h"

namespace querytest {

// pos: noun 1, verb 2, adj 3; cases: nom 1, acc 2, gen 3.
class WordDatabase : public mqltest::EnvOnFreshDatabase {
 public:
  WordDatabase() {
    m_pos = createEnum("pos_t", {{"noun", 1}, {"verb", 2}, {"adj", 3}});
    m_case = createEnum("case_t", {{"nom", 1}, {"acc", 2}, {"gen", 3}});
    m_word = createType("word", features(), kWithSingleRangeObjects);
  }

  std::list<FeatureInfo> features() const {
    return {FeatureInfo("surface", "", FEATURE_TYPE_STRING, ""),
            FeatureInfo("lemma", "", FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET, ""),
            FeatureInfo("pos", "", FEATURE_TYPE_ENUM | m_pos, "1"),
            FeatureInfo("num", "", FEATURE_TYPE_INTEGER, "0"),
            FeatureInfo("parent", "", FEATURE_TYPE_ID_D, "0"),
            FeatureInfo("tags", "", FEATURE_TYPE_LIST_OF_INTEGER, ""),
            FeatureInfo("cases", "", FEATURE_TYPE_LIST_OF_ENUM | m_case, ""),
            FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, " { 1 } ")};
  }

  int wordType() const { return m_word; }
  int posEnum() const { return m_pos; }

  // Weed, symbol and type of a comparison on word, as a constraint tree
  // would run them; the compiler errors are returned and emptied.
  bool check(FeatureComparison& c, std::string& errors) {
    bool bResult = true;
    c.weedFeatureConstraints(env(), bResult, -1);
    if (bResult) {
      EXPECT_TRUE(c.symbol(env(), "word", m_word, bResult)) << db().errorMessage();
    }
    if (bResult) {
      EXPECT_TRUE(c.type(env(), bResult));
    }
    errors = takeErrors();
    return bResult;
  }

 private:
  int m_pos = 0;
  int m_case = 0;
  int m_word = 0;
};

inline std::string* str(const char* text) { return new std::string(text); }

inline FeatureComparison* cmpEnum(const char* feature, eComparisonOp op, const char* name) {
  return new FeatureComparison(str(feature), nullptr, op, new Value(str(name), kValEnumConst));
}
inline FeatureComparison* cmpInt(const char* feature, eComparisonOp op, int value) {
  return new FeatureComparison(str(feature), nullptr, op, new Value(value));
}
inline FeatureComparison* cmpStr(const char* feature, eComparisonOp op, const char* text) {
  return new FeatureComparison(str(feature), nullptr, op, new Value(str(text), kValString));
}
inline FeatureComparison* cmpNames(const char* feature, eComparisonOp op,
                                   std::initializer_list<const char*> names) {
  StringList* list = new StringList();
  for (const char* n : names) list->append(n);
  return new FeatureComparison(str(feature), nullptr, op, list);
}
inline FeatureComparison* cmpInts(const char* feature, eComparisonOp op,
                                  std::initializer_list<long> values) {
  IntegerList* list = new IntegerList();
  for (long v : values) list->append(v);
  return new FeatureComparison(str(feature), nullptr, op, list);
}

inline OvexValue listValue(eEVkind kind, std::initializer_list<long> values) {
  IntegerList* list = new IntegerList();
  for (long v : values) list->append(v);
  return OvexValue(kind, list);
}

}  // namespace querytest

#endif  // WORD_DATABASE_H
