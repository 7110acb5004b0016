// MonadSetRelationClause: where the objects of an object block may lie
// relative to the context it is matched in: PART_OF, OVERLAP or STARTS_IN,
// against the substrate Su or the universe U, measured on the objects' own
// monads or on a named set-of-monads feature.
//
// Every parsed object block has one; a block written without a clause gets
// PART_OF on "monads" with SUBSTRATE.
#ifndef MQL_MONAD_SET_RELATION_CLAUSE_H
#define MQL_MONAD_SET_RELATION_CLAUSE_H

#include <string>

#include "monads.h"

class MQLExecEnv;
class SetOfMonads;

enum eMonadSetRelationOperation {
  kMSROPartOf = 0,
  kMSROOverlap = 1,
  kMSROStartsIn = 2
};

enum eUniverseOrSubstrate {
  kMSRSubstrate = 0,
  kMSRUniverse = 1
};

class MonadSetRelationClause {
 public:
  // Keeps a lower-cased copy of the name and deletes the string.
  MonadSetRelationClause(int operation, std::string* pMonadSetName, int universe_or_substrate);
  MonadSetRelationClause(int operation, const std::string& monad_set_name,
                         int universe_or_substrate);
  MonadSetRelationClause(const MonadSetRelationClause& other) = default;
  MonadSetRelationClause& operator=(const MonadSetRelationClause&) = delete;

  // A named feature must exist on the object type; its type is kept.
  // False on a database error.
  bool symbol(MQLExecEnv* pEE, int object_type_id, bool& bResult);
  // A named feature must be a set of monads.
  bool type(MQLExecEnv* pEE, bool& bResult);

  // Whether an object whose (clause-selected) monads are `object_monads`
  // satisfies the clause within universe U and substrate Su.
  bool operation(const SetOfMonads& object_monads, const SetOfMonads& U,
                 const SetOfMonads& Su) const;
  // The same for an object whose monads are the one range first .. last.
  bool operation(monad_m first, monad_m last, const SetOfMonads& U, const SetOfMonads& Su) const;

  // "PO(monads,Su)", "OL(name,U)", "SI(...)": part of the aggregate query keys.
  std::string toShortString() const;

  int getOperation() const { return m_operation; }
  // The Innermost First pass reads through a copy whose operation is OVERLAP.
  void setOperation(int operation) { m_operation = operation; }
  int getUniverseOrSubstrate() const { return m_universe_or_substrate; }
  const std::string& getMonadSetName() const { return m_monad_set_name; }
  // True when the clause measures on the objects' own monads.
  bool isOwnMonads() const;
  int getFeatureType() const { return m_feature_type; }

 private:
  // The set the clause names: the substrate or the universe.
  const SetOfMonads& context(const SetOfMonads& U, const SetOfMonads& Su) const;

  int m_operation;
  int m_universe_or_substrate;
  std::string m_monad_set_name;  // lower-cased
  int m_feature_type;            // set by symbol(); 0 before
};

#endif  // MQL_MONAD_SET_RELATION_CLAUSE_H
