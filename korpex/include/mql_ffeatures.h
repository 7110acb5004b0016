// The feature constraints of an object block as a tree: FFeatures (OR of
// FTerms), FTerm (AND of FFactors), FFactor (NOT factor, parenthesised
// FFeatures, or one FeatureComparison). The grammar builds left-deep chains:
// an FFeatures with a prefix is "prefix OR term", an FTerm with a prefix is
// "prefix AND factor".
//
// Every check step visits the tree in source order and stops at the first
// failure; evaluation short-circuits left to right. The root FFeatures is a
// numbered query node: it also keeps what the matcher needs for object
// reference usages of other blocks (the usages, the block strings whose
// prefix straws hold the referenced objects, the referenced blocks and their
// marks) and the SQL restriction the tree turns into, built once.
#ifndef MQL_FFEATURES_H
#define MQL_FFEATURES_H

#include <cstddef>
#include <list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "mql_binding.h"
#include "mql_query_node.h"

class BlockString2;
class FeatureComparison;
class FFeatures;
class InstObject;
class MQLExecEnv;
class MQLObject;
class ObjectReferenceUsage;
class OvexDB;
class OvexFFactor;
class OvexFFeatures;
class OvexFTerm;
class OvexValue;

// The most terms one AND chain or one OR chain may hold; the parser refuses
// a longer chain.
constexpr std::size_t kMaxConstraintChain = 10000;
// The deepest nesting of parentheses the parser admits in feature
// constraints: the steps walk nested constraints by recursion.
constexpr std::size_t kMaxConstraintNesting = 200;

class FFactor {
 public:
  // Each takes its child over: NOT negated, ( features ), or a comparison.
  explicit FFactor(FFactor* pNegated);
  explicit FFactor(FFeatures* pFeatures);
  explicit FFactor(FeatureComparison* pComparison);
  FFactor(const FFactor&) = delete;
  FFactor& operator=(const FFactor&) = delete;
  virtual ~FFactor();

  void weed(MQLExecEnv* pEE, bool& bResult, int ffeatures_node);
  bool symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
              bool& bResult);
  void addFeatureInfos(MQLObject* pObject);
  bool symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                              const std::set<std::string>& visible_names);
  bool resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, bool& bResult);
  bool setFeatureIndices(const std::vector<std::string>& feature_names, bool& bResult);
  void collectFeatureNames(std::set<std::string>& names) const;
  bool hasObjectReferenceUsage() const;
  // With a binding, the values of usages of other blocks come from it.
  bool evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding);
  OvexFFactor* toRestriction(OvexDB* pDB, bool bPositive);
  // No NOT, and every comparison inside is decided by its SQL restriction.
  bool isDecidedBySQL() const;
  void dump(std::ostream& out, int indent) const;

  bool isNot() const { return m_pNegated != nullptr; }
  bool isParenthesised() const { return m_pFeatures != nullptr; }
  bool isComparison() const { return m_pComparison != nullptr; }
  FFactor* getNegated() const { return m_pNegated.get(); }
  FFeatures* getFeatures() const { return m_pFeatures.get(); }
  FeatureComparison* getComparison() const { return m_pComparison.get(); }
  // How many parentheses the factor lies within, counted from inside.
  std::size_t getNesting() const { return m_nesting; }

 private:
  // The end of the NOT chain: the factor holding features or a comparison.
  FFactor* end();
  const FFactor* end() const;

  std::unique_ptr<FFactor> m_pNegated;
  std::unique_ptr<FFeatures> m_pFeatures;
  std::unique_ptr<FeatureComparison> m_pComparison;
  std::size_t m_nesting;
};

class FTerm {
 public:
  explicit FTerm(FFactor* pFactor);
  // prefix AND factor; both taken over.
  FTerm(FTerm* pPrefix, FFactor* pFactor);
  FTerm(const FTerm&) = delete;
  FTerm& operator=(const FTerm&) = delete;
  virtual ~FTerm();

  void weed(MQLExecEnv* pEE, bool& bResult, int ffeatures_node);
  bool symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
              bool& bResult);
  void addFeatureInfos(MQLObject* pObject);
  bool symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                              const std::set<std::string>& visible_names);
  bool resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, bool& bResult);
  bool setFeatureIndices(const std::vector<std::string>& feature_names, bool& bResult);
  void collectFeatureNames(std::set<std::string>& names) const;
  bool hasObjectReferenceUsage() const;
  bool evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding);
  OvexFTerm* toRestriction(OvexDB* pDB, bool bPositive);
  bool isDecidedBySQL() const;
  void dump(std::ostream& out, int indent) const;

  FFactor* getFactor() const { return m_pFactor.get(); }
  FTerm* getPrefix() const { return m_pPrefix.get(); }
  // The number of factors joined by AND in this chain.
  std::size_t getLength() const { return m_length; }
  // The deepest nesting of parentheses among the chain's factors.
  std::size_t getNesting() const { return m_nesting; }

 private:
  // The chain's factors in source order, gathered on first use.
  const std::vector<FFactor*>& factors() const;

  std::unique_ptr<FFactor> m_pFactor;
  std::unique_ptr<FTerm> m_pPrefix;
  std::size_t m_length;
  std::size_t m_nesting;
  mutable std::vector<FFactor*> m_factors;
};

class FFeatures : public QueryNode {
 public:
  explicit FFeatures(FTerm* pTerm);
  // prefix OR term; both taken over.
  FFeatures(FFeatures* pPrefix, FTerm* pTerm);
  FFeatures(const FFeatures&) = delete;
  FFeatures& operator=(const FFeatures&) = delete;
  virtual ~FFeatures();

  // ffeatures_node: the node number of the root, handed to every comparison.
  void weed(MQLExecEnv* pEE, bool& bResult, int ffeatures_node);
  bool symbol(MQLExecEnv* pEE, const std::string& object_type_name, int object_type_id,
              bool& bResult);
  void addFeatureInfos(MQLObject* pObject);
  bool symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                              const std::set<std::string>& visible_names);
  // Fills the listed block strings, the referenced blocks and their marks,
  // and lets every usage prepare its referenced block.
  bool resolveObjectReferences(MQLExecEnv* pEE);
  bool type(MQLExecEnv* pEE, bool& bResult);
  bool setFeatureIndices(const std::vector<std::string>& feature_names, bool& bResult);
  void collectFeatureNames(std::set<std::string>& names) const;
  bool hasObjectReferenceUsage() const;
  // Whether the object row satisfies the tree, with no binding.
  bool evaluate(const InstObject& object);
  // The same; usages of other blocks read their values from the binding.
  bool evaluate(const InstObject& object, const ObjectReferenceBinding* pBinding);

  // A new restriction tree (the caller's), or null where the tree cannot be
  // put into SQL without losing objects.
  OvexFFeatures* toRestriction(OvexDB* pDB, bool bPositive);
  // Whether every object whose row passed the SQL text of the whole tree
  // (getPreQueryString) satisfies the tree: then the rows a read with that
  // text returns need no test here. No NOT (it turns a weakened or NULL
  // case around), and every comparison decided by its SQL; AND and OR of
  // such keep it, and nothing is left out of the restriction.
  bool isDecidedBySQL() const;
  // The kept restriction, built on the first call; null when there is none.
  OvexFFeatures* getRestriction(OvexDB* pDB);
  // Its SQL text, or "" when there is none.
  const std::string& getPreQueryString(OvexDB* pDB);
  // Forgets the kept restriction (one whose SQL could not be built).
  void dropRestriction();
  void dump(std::ostream& out, int indent) const;

  FTerm* getTerm() const { return m_pTerm.get(); }
  FFeatures* getPrefix() const { return m_pPrefix.get(); }
  // The number of terms joined by OR in this chain.
  std::size_t getLength() const { return m_length; }
  // The deepest nesting of parentheses among the chain's terms.
  std::size_t getNesting() const { return m_nesting; }

  // The block string whose first element is the object block owning the
  // tree; -1 until the object block's weed step sets it.
  int getEnclosingBlockString() const { return m_enclosing_block_string; }
  void setEnclosingBlockString(int node) { m_enclosing_block_string = node; }

  // Object reference usages of other blocks, registered by the binding.
  void addUsage(ObjectReferenceUsage* pUsage) { m_usages.push_back(pUsage); }
  const std::vector<ObjectReferenceUsage*>& getUsages() const { return m_usages; }
  const std::list<BlockString2*>& getListedBlockStrings() const { return m_listed_block_strings; }
  const std::vector<int>& getReferencedBlocks() const { return m_referenced_blocks; }
  // True for the node numbers of the referenced object blocks.
  bool isReferenced(int node_number) const { return bindingPositionOf(node_number) >= 0; }
  // Where a referenced block's object stands in a binding (the binding
  // position of its usages); -1 for a block that is not referenced. A
  // lookup by node number: it runs for every matched object of every
  // candidate.
  int bindingPositionOf(int node_number) const {
    return node_number >= 0 && static_cast<std::size_t>(node_number) < m_binding_positions.size()
               ? m_binding_positions[static_cast<std::size_t>(node_number)]
               : -1;
  }

 private:
  // The chain's terms in source order, gathered on first use.
  const std::vector<FTerm*>& terms() const;

  std::unique_ptr<FTerm> m_pTerm;
  std::unique_ptr<FFeatures> m_pPrefix;
  std::size_t m_length;
  std::size_t m_nesting;
  mutable std::vector<FTerm*> m_terms;
  std::unique_ptr<OvexFFeatures> m_pRestriction;
  bool m_bRestrictionBuilt;
  int m_enclosing_block_string;
  std::vector<ObjectReferenceUsage*> m_usages;
  std::list<BlockString2*> m_listed_block_strings;
  std::vector<int> m_referenced_blocks;
  std::vector<int> m_binding_positions;  // by node number; -1 where not referenced
};

#endif  // MQL_FFEATURES_H
