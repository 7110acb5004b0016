#include "mql_R.h"

#include <memory>

#include "inst.h"
#include "korpex_exception.h"
#include "mql_execution_environment.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object.h"
#include "mql_object_block.h"
#include "ovexdb.h"

SetOfMonadsWithInst* R_inst(MQLExecEnv* pEE, const SetOfMonads& monads, ObjectBlock* pObjectBlock,
                            const MonadSetRelationClause* pOverride) {
  if (pObjectBlock->getObjectStore() != nullptr) return pObjectBlock->getObjectStore();

  MQLObject* pObject = pObjectBlock->getObject();
  std::unique_ptr<SetOfMonadsWithInst> pStore(
      new SetOfMonadsWithInst(pObject->getHumanReadableFeatureNames()));
  OvexDB* pDB = pEE->m_pDB;
  OvexFFeatures* pRestriction =
      pObjectBlock->calculatesPreQuery() ? pObjectBlock->getPreQueryConstraint(pDB) : nullptr;
  const MonadSetRelationClause* pClause = pObjectBlock->getMSRC();

  // A block related to the universe may find objects anywhere between the
  // first and the last monad. Other blocks search the set as given (it can
  // hold thousands of ranges, so it is not copied).
  SetOfMonads hull;
  const bool bHull = pClause->getUniverseOrSubstrate() == kMSRUniverse && !monads.isEmpty();
  if (bHull) hull.add(monads.first(), monads.last());
  const SetOfMonads& search = bHull ? hull : monads;

  const int operation = pOverride != nullptr ? pOverride->getOperation() : pClause->getOperation();
  // Read inside out, a block around others is read where they found
  // objects. Those related to the universe may lie in a gap of its object's
  // set (its named set, or its own ranges), so every object whose first to
  // last monad reaches there is taken; the clause is applied at match time.
  const bool byExtent = pOverride != nullptr && pObjectBlock->getInnerBlocks() != nullptr;
  auto read = [&]() {
    switch (operation) {
      case kMSROPartOf:
      case kMSROStartsIn:
        return pDB->getInst(pObjectBlock->getObjectTypeName(), pObjectBlock->getObjectTypeId(),
                            search, pEE->m_all_m_1, pObjectBlock->getPreQueryString(),
                            pRestriction, pObject->getFeatureInfos(), pClause->getMonadSetName(),
                            operation, *pStore);
      case kMSROOverlap:
        return pDB->getObjectsHavingMonadsIn(
            pObjectBlock->getObjectTypeName(), pObjectBlock->getObjectTypeId(),
            pObjectBlock->getRangeType(), search, pEE->m_all_m_1,
            pObjectBlock->getPreQueryString(), pRestriction, pObject->getFeatureInfos(),
            pClause->getMonadSetName(), *pStore, byExtent);
      default:
        KORPEX_THROW(KorpexException, "Unknown MSRC operation in R_inst.");
    }
  };
  bool bOK = read();
  // A condition too deep for the backend is dropped; the matcher checks the
  // constraints of every object itself, so the answer stays the same.
  if (!bOK && !pObjectBlock->getPreQueryString().empty() && pDB->conditionTooDeep()) {
    pDB->clearLocalError();
    pObjectBlock->dropPreQuery();
    pRestriction = nullptr;
    pStore.reset(new SetOfMonadsWithInst(pObject->getHumanReadableFeatureNames()));
    bOK = read();
  }
  if (!bOK) throw OvexDBDBError("A OvexDBDBError occurred.");
  // The text read with (empty when it was dropped above).
  pObjectBlock->setObjectStore(pStore.release(), pObjectBlock->getPreQueryString());
  return pObjectBlock->getObjectStore();
}
