// Hand-made query results: block descriptions with typed retrieved
// features, and entries filled with values the way the matcher fills them.
#ifndef TESTS_RESULTS_RESULTS_FIXTURE_H
#define TESTS_RESULTS_RESULTS_FIXTURE_H

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "infos.h"
#include "mql_feature_list_member.h"
#include "mql_object_block_base.h"
#include "mql_sheaf.h"
#include "ovex_output.h"
#include "ovex_value.h"
#include "string_list.h"

// One retrieved feature: its name and parameter as written, the stored type
// id the catalogue gives, and for enumerations their name and constants.
struct FeatureSpec {
  std::string name;
  int type;
  std::string parameter = "";
  std::string enumName = "";
  std::map<int, std::string> constants = {};
};

// A block description as the symbol and type steps leave it.
inline ObjectBlockBase* makeBlock(const std::string& objectType, int objectTypeId,
                                  int retrieval, const std::string& mark = "",
                                  const std::vector<FeatureSpec>& features = {}) {
  FeatureListMember* chain = nullptr;
  for (auto it = features.rbegin(); it != features.rend(); ++it) {
    chain = new FeatureListMember(it->name, it->parameter, chain);
  }
  ObjectBlockBase* block = new ObjectBlockBase(objectType, mark, retrieval, chain, false);
  block->setObjectTypeId(objectTypeId);
  for (size_t i = 0; i < features.size(); ++i) {
    FeatureListMember* member = block->getFeatureRetrievalFeature(static_cast<unsigned>(i));
    member->setTypeFromCatalogue(features[i].type, "");
    member->setEnumName(features[i].enumName);
    for (const auto& c : features[i].constants) member->addEnumConst(c.first, c.second);
  }
  return block;
}

inline SetOfMonads som(std::initializer_list<std::pair<int, int>> ranges) {
  SetOfMonads s;
  for (const auto& r : ranges) s.add(r.first, r.second);
  return s;
}

inline OvexValue* intValue(long v) { return new OvexValue(kEVInteger, int64_t(v)); }
inline OvexValue* enumValue(long v) { return new OvexValue(kEVEnum, int64_t(v)); }
inline OvexValue* idValue(int v) { return new OvexValue(kEVID_D, v); }
inline OvexValue* stringValue(const std::string& s) { return new OvexValue(s); }
inline OvexValue* listValue(eEVkind kind, std::initializer_list<long> elements) {
  IntegerList* list = new IntegerList();
  for (long e : elements) list->append(e);
  return new OvexValue(kind, list);
}

// Descriptions owned by the test, as a result sheaf would own them.
class Blocks {
 public:
  ObjectBlockBase* add(ObjectBlockBase* block) {
    m_blocks.emplace_back(block);
    return block;
  }
  // Hands the descriptions to a sheaf or flat sheaf.
  std::vector<ObjectBlockBase*>* release() {
    auto* vec = new std::vector<ObjectBlockBase*>();
    for (auto& b : m_blocks) vec->push_back(b.release());
    m_blocks.clear();
    return vec;
  }

 private:
  std::vector<std::unique_ptr<ObjectBlockBase>> m_blocks;
};

inline Straw* strawOf(std::initializer_list<MatchedObject*> entries) {
  Straw* straw = new Straw();
  for (MatchedObject* mo : entries) straw->append(mo);
  return straw;
}

inline Sheaf* sheafOf(std::initializer_list<Straw*> straws) {
  ListOfStraws* list = new ListOfStraws();
  for (Straw* s : straws) list->append(s);
  return new Sheaf(list);
}

// What a writer puts out in one output kind.
template <class F>
std::string written(eOutputKind kind, F write) {
  std::ostringstream os;
  {
    OvexOutput out(3, &os, kind, 3);
    write(&out);
  }
  return os.str();
}

#endif  // TESTS_RESULTS_RESULTS_FIXTURE_H
