// SELECT statements parsed from MQL text and driven step by step on a fresh
// database with a few object types, and a one-line description of the query
// tree they hold, for tests of the tree's shape and checks.
#ifndef QUERY_FIXTURE_H
#define QUERY_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "../mqltypes/mql_env_fixture.h"
#include "mql_block.h"
#include "mql_block_string.h"
#include "mql_execution_environment.h"
#include "mql_ffeatures.h"
#include "mql_gap_block.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_monad_sets.h"
#include "mql_object_block.h"
#include "mql_parser.h"
#include "mql_scanner.h"
#include "mql_select_statement.h"
#include "mql_topograph.h"
#include "mql_using_range.h"

namespace querytest {

std::string describe(const Blocks& blocks);

inline std::string describe(const BlockString& bs);

inline std::string describeInner(const Blocks* pInner) {
  return pInner == nullptr ? "" : " " + describe(*pInner);
}

// {type rRETRIEVAL fFIRSTLAST CLAUSE [`mark`] [as REF] [where] [getN] [inner]}
inline std::string describe(const ObjectBlock& ob) {
  std::string text = "{" + ob.getObjectTypeName();
  if (!ob.getMark().empty()) text += " " + ob.getMark();
  if (!ob.getObjectReferenceName().empty()) text += " as " + ob.getObjectReferenceName();
  text += " r" + std::to_string(ob.getRetrieval()) + " f" + std::to_string(ob.getFirstLast()) +
          " " + ob.getMSRC()->toShortString();
  if (ob.getFeatureConstraints() != nullptr) text += " where";
  if (ob.getNoOfFeatureRetrievalFeatures() > 0) {
    text += " get" + std::to_string(ob.getNoOfFeatureRetrievalFeatures());
  }
  return text + describeInner(ob.getInnerBlocks()) + "}";
}

inline std::string describe(const Block& block) {
  switch (block.getKind()) {
    case kOptGapBlock:
    case kGapBlock: {
      const GapBlock* gap = block.getAnyGapBlock();
      std::string text = block.getKind() == kOptGapBlock ? "gap?" : "gap";
      if (!gap->getMark().empty()) text += " " + gap->getMark();
      return text + " r" + std::to_string(gap->getRetrieval()) +
             describeInner(gap->getInnerBlocks());
    }
    case kObjectBlock:
      return describe(*block.getObjectBlock());
    case kNotExistObjectBlock:
      return "notexist " + describe(*block.getObjectBlock());
    case kPowerBlock:
      return ".." + std::to_string(block.getPower()->getLow()) + "-" +
             std::to_string(block.getPower()->getHigh());
  }
  return "?";
}

inline std::string describe(const BlockString1& element) {
  const BlockString0* p = element.getBlockString0();
  std::string text =
      p->getBlock() != nullptr ? describe(*p->getBlock()) : "[" + describe(*p->getBlockString()) + "]";
  if (element.hasStar()) {
    SetOfMonads star;
    MQLMonadSetElement::monadsBuildSet(element.getStarChain(), star);
    const std::string written = star.toString();  // " { 2-3 } "
    text += "*" + written.substr(3, written.size() - 6);
  }
  return text;
}

inline std::string describe(const BlockString2& sequence) {
  std::string text;
  for (const BlockString2* p = &sequence; p != nullptr; p = p->getRest()) {
    text += describe(*p->getFirst());
    if (p->getRest() != nullptr) text += p->isAdjacent() ? " ! " : " ";
  }
  return text;
}

inline std::string describe(const BlockString& bs) {
  std::string text;
  for (const BlockString* p = &bs; p != nullptr; p = p->getOtherAlternatives()) {
    if (p != &bs) text += " OR ";
    text += describe(*p->getAlternative());
  }
  return text;
}

inline std::string describe(const Blocks& blocks) {
  std::string text;
  if (blocks.getUsingRange() != nullptr) {
    text += "range(" + std::to_string(blocks.getUsingRange()->getStart()) + "," +
            std::to_string(blocks.getUsingRange()->getEnd()) + ") ";
  }
  if (blocks.getBlockString() != nullptr) return text + describe(*blocks.getBlockString());
  // The group's chain holds the block written last first.
  std::string members;
  for (const ObjectBlockString* p = blocks.getUnorderedGroup()->getObjectBlockString();
       p != nullptr; p = p->getNext()) {
    members = describe(*p->getObjectBlock()) + (members.empty() ? "" : " ") + members;
  }
  return text + "group(" + members + ")";
}

// An engine database with the object types word (lemma, pos, span),
// phrase (one range per object) and clause.
class QueryFixture : public ::testing::Test {
 protected:
  QueryFixture() {
    fixture.createType("word",
                       {FeatureInfo("lemma", "", FEATURE_TYPE_STRING, ""),
                        FeatureInfo("pos", "", FEATURE_TYPE_INTEGER, "0"),
                        FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, "")},
                       kWithMultipleRangeObjects);
    fixture.createType("phrase", {FeatureInfo("function", "", FEATURE_TYPE_INTEGER, "0")},
                       kWithSingleRangeObjects);
    fixture.createType("clause", {}, kWithMultipleRangeObjects);
  }

  // Parses "SELECT ALL OBJECTS WHERE " + query + " GO" (or the whole text
  // when it begins with SELECT) into the environment's statement.
  bool parse(const std::string& query) {
    MQLExecEnv* env = fixture.env();
    env->clean();
    env->m_pError->clear();
    m_text = query.compare(0, 6, "SELECT") == 0 ? query + " GO"
                                                : "SELECT ALL OBJECTS WHERE " + query + " GO";
    env->m_pScanner = new MQLScanner(m_text);
    return parseStatementText(env) == 0 && env->m_pStatement != nullptr;
  }

  SelectStatement* statement() {
    return dynamic_cast<SelectStatement*>(fixture.env()->m_pStatement);
  }
  std::string tree() { return describe(*statement()->getTopograph()->getBlocks()); }

  // Runs the steps of the parsed statement up to and including `last`
  // ("weed", "symbol", "type", "monads", "exec"); the first that does not
  // pass, or "passed".
  std::string runTo(const std::string& last) {
    Statement* s = fixture.env()->m_pStatement;
    bool bResult = true;
    s->weed(bResult);
    if (!bResult) return "weed";
    if (last == "weed") return "passed";
    if (!s->symbol(bResult)) return "symbol: database";
    if (!bResult) return "symbol";
    if (last == "symbol") return "passed";
    if (!s->type(bResult)) return "type: database";
    if (!bResult) return "type";
    if (last == "type") return "passed";
    if (!s->monads(bResult)) return "monads: database";
    if (!bResult) return "monads";
    if (last == "monads") return "passed";
    return s->exec() ? "passed" : "exec: database";
  }

  std::string errors() { return fixture.takeErrors(); }

  void addObject(const std::string& type, const SetOfMonads& monads,
                 const std::list<FeatureInfo>& values) {
    OvexDB& db = fixture.db();
    bool exists = false;
    int type_id = 0;
    eObjectRangeType range_type = kWithMultipleRangeObjects;
    eMonadUniquenessType uniqueness = kWithoutUniqueMonads;
    ASSERT_TRUE(db.objectTypeExists(type, exists, type_id, range_type, uniqueness));
    int id_d = 0;
    ASSERT_TRUE(db.getNextObjectID_D(id_d));
    ASSERT_TRUE(db.createObject(id_d, type, type_id, monads, range_type, values))
        << db.errorMessage();
  }

  // A word at each monad m from first to last: lemma "wm", pos m % 3,
  // span { m }.
  void addWords(int first, int last) {
    for (int m = first; m <= last; ++m) {
      SetOfMonads monads;
      monads.add(m, m);
      addObject("word", monads,
                {FeatureInfo("lemma", "", FEATURE_TYPE_STRING, "w" + std::to_string(m)),
                 FeatureInfo("pos", "", FEATURE_TYPE_INTEGER, std::to_string(m % 3)),
                 FeatureInfo("span", "", FEATURE_TYPE_SET_OF_MONADS, monads.toString())});
    }
  }

  mqltest::EnvOnFreshDatabase fixture;
  std::string m_text;
};

}  // namespace querytest

#endif  // QUERY_FIXTURE_H
