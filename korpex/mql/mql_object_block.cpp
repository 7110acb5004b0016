/*
 * Takes an object block from the parser's raw pointers through the stages weed, symbol and type,
 * and turns its feature constraints into a pre-query for the database. Those three stages run the
 * base class part first, then the constraints, then the inner blocks, and stop early on failure.
 * In symbol and type a false return means a database error, while a false bResult means the query
 * itself is wrong. Weed has to come first because it registers nodes and sets the position flags;
 * symbol then fills in the object type id and the pre-query that later steps read.
 */
#include "mql_object_block.h"

#include "korpex_exception.h"
#include "mql_block_string.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_list_member.h"
#include "mql_ffeatures.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object.h"
#include "mql_parser_records.h"
#include "mql_topograph.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

// An absent name becomes an empty string, so later code tests for a missing reference name with
// empty() and needs no pointer.
std::string textOf(const std::unique_ptr<std::string>& text) {
  return text ? *text : std::string();
}

}  // namespace

// Anything the block is made with may run out of memory; what it was given
// is freed then, whatever it had taken over so far.
struct ObjectBlock::Parts {
  std::unique_ptr<std::string> objectTypeName;
  std::unique_ptr<std::string> mark;
  std::unique_ptr<std::string> objectReferenceName;
  std::unique_ptr<MonadSetRelationClause> clause;
  std::unique_ptr<FFeatures> featureConstraints;
  // The two GET forms exclude each other: a public constructor fills either getRecords or getList,
  // and the private constructor turns records into getList.
  std::unique_ptr<FeatureListRecord> getRecords;
  std::unique_ptr<FeatureListMember> getList;
  std::unique_ptr<Blocks> innerBlocks;
};

// Wrapping a raw pointer in a unique_ptr cannot throw, so everything passed in is owned before the
// delegated constructor starts allocating.
ObjectBlock::ObjectBlock(std::string* pObjectTypeName, std::string* pMark,
                         std::string* pObjectReferenceName, int retrieval, int firstlast,
                         MonadSetRelationClause* pClause, FFeatures* pFeatureConstraints,
                         FeatureListRecord* pGetList, Blocks* pInnerBlocks, bool bNotExist)
    : ObjectBlock(Parts{std::unique_ptr<std::string>(pObjectTypeName),
                        std::unique_ptr<std::string>(pMark),
                        std::unique_ptr<std::string>(pObjectReferenceName),
                        std::unique_ptr<MonadSetRelationClause>(pClause),
                        std::unique_ptr<FFeatures>(pFeatureConstraints),
                        std::unique_ptr<FeatureListRecord>(pGetList), nullptr,
                        std::unique_ptr<Blocks>(pInnerBlocks)},
                  retrieval, firstlast, bNotExist) {}

// Same scheme for a GET list that is already a chain of members: getRecords stays null, so the
// private constructor uses getList unchanged.
ObjectBlock::ObjectBlock(std::string* pObjectTypeName, std::string* pMark,
                         std::string* pObjectReferenceName, int retrieval, int firstlast,
                         MonadSetRelationClause* pClause, FFeatures* pFeatureConstraints,
                         FeatureListMember* pGetList, Blocks* pInnerBlocks, bool bNotExist)
    : ObjectBlock(Parts{std::unique_ptr<std::string>(pObjectTypeName),
                        std::unique_ptr<std::string>(pMark),
                        std::unique_ptr<std::string>(pObjectReferenceName),
                        std::unique_ptr<MonadSetRelationClause>(pClause),
                        std::unique_ptr<FFeatures>(pFeatureConstraints), nullptr,
                        std::unique_ptr<FeatureListMember>(pGetList),
                        std::unique_ptr<Blocks>(pInnerBlocks)},
                  retrieval, firstlast, bNotExist) {}

// The base gets a null GET list because the real one is set in the body. The object type name is
// lower-cased for good, while the reference name is kept twice: as written for messages,
// lower-cased as the lookup key. The key is computed from the name member, so the name has to stay
// declared ahead of it in the class.
ObjectBlock::ObjectBlock(Parts&& parts, int retrieval, int firstlast, bool bNotExist)
    : ObjectBlockBase(lowerCased(textOf(parts.objectTypeName)), textOf(parts.mark), retrieval,
                      nullptr, bNotExist),
      m_pDescriptionCopy(nullptr),
      m_object_reference_name(textOf(parts.objectReferenceName)),
      m_firstlast(firstlast),
      m_pFeatureConstraints(std::move(parts.featureConstraints)),
      m_pInnerBlocks(std::move(parts.innerBlocks)),
      m_pObject(new MQLObject()),
      m_bCalculatePreQuery(false),
      m_bIsFirst(false),
      m_bIsLast(false),
      m_object_reference_lower(lowerCased(m_object_reference_name)),
      m_pClause(std::move(parts.clause)) {
  // The GET list in the order written; the parser's records go with parts.
  if (parts.getRecords) {
    parts.getList.reset(FeatureListMember::fromParserList(parts.getRecords.get()));
  }
  // Ownership passes with the call: setFeatureRetrievalList() wraps the chain before doing
  // anything else.
  setFeatureRetrievalList(parts.getList.release());
}

ObjectBlock::~ObjectBlock() {}

// ---- Weed -------------------------------------------------------------------

void ObjectBlock::weedFirstLast(MQLExecEnv* pEE, bool& bResult) const {
  // The position flags must be set before this runs. A block marked 'first' that stands second has
  // m_bIsFirst false, so bResult becomes false and a message is added. A block alone in its
  // sequence is both first and last and passes with any of the modifiers.
  switch (m_firstlast) {
    case kFirst:
      bResult = m_bIsFirst;
      if (!bResult) {
        pEE->m_pError->append(
            "The 'first' modifier must only be used for the first object block in a blocks.\n");
      }
      break;
    case kLast:
      bResult = m_bIsLast;
      if (!bResult) {
        pEE->m_pError->append(
            "The 'last' modifier must only be used for the last object block in a blocks.\n");
      }
      break;
    case kFirstAndLast:
      bResult = m_bIsFirst && m_bIsLast;
      if (!bResult) {
        pEE->m_pError->append(
            "The 'first and last' modifier must only be used object blocks that are both first "
            "and last in their blocks.\n");
      }
      break;
    case kNoFirstLast:
      bResult = true;
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown first/last kind");
  }
}

// The caller supplies is_first and is_last because a block does not know its neighbours.
// enclosing_node is the node number of the block string around it, which symbolObjectReferences()
// later follows outwards.
void ObjectBlock::weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last,
                       int enclosing_node) {
  ObjectBlockBase::weed(pEE, bResult);
  setEnclosingNodeNumber(enclosing_node);
  m_bIsFirst = is_first;
  m_bIsLast = is_last;
  weedFirstLast(pEE, bResult);
  // A NOTEXIST block has no object to deliver, so whatever retrieval was written is overridden.
  if (isNotExist()) setRetrieval(kRetrievalNoRetrieve);
  if (!bResult) return;
  if (m_pFeatureConstraints) {
    // The constraints are registered before they are weeded because their own node number is
    // passed down to their parts.
    pEE->addNode(m_pFeatureConstraints.get());
    // ObjectReferenceUsage::symbol() reads this number back as the starting point of its outward
    // walk.
    m_pFeatureConstraints->setEnclosingBlockString(enclosing_node);
    m_pFeatureConstraints->weed(pEE, bResult, m_pFeatureConstraints->getNodeNumber());
    if (!bResult) return;
  }
  if (m_pInnerBlocks) m_pInnerBlocks->weed(pEE, bResult, enclosing_node);
}

// ---- Symbol -----------------------------------------------------------------

bool ObjectBlock::symbol(MQLExecEnv* pEE, bool bCalculatePreQuery, bool& bResult) {
  // Stored because computePreQueryString(), getPreQueryConstraint() and setObjectStore() consult
  // it after this argument is gone.
  m_bCalculatePreQuery = bCalculatePreQuery;
  if (!ObjectBlockBase::symbol(pEE, bResult)) return false;
  if (!bResult) return true;
  if (!m_object_reference_name.empty()) {
    // The lookup uses the lower-cased name, so "W1" after "w1" counts as a second declaration; the
    // message shows the spelling the user wrote.
    if (pEE->m_objectReferences.count(m_object_reference_lower) != 0) {
      pEE->m_pError->append("Object reference " + m_object_reference_name +
                            " has already been declared once.  An object reference must not be "
                            "declared more than once.\n");
      bResult = false;
      return true;
    }
    // Registered before the constraints and inner blocks are checked, so that a usage inside them
    // can find this block. The base symbol() has already set the object type id that such a usage
    // asks for.
    pEE->m_objectReferences[m_object_reference_lower] = getNodeNumber();
  }
  if (m_pFeatureConstraints) {
    if (!m_pFeatureConstraints->symbol(pEE, getObjectTypeName(), getObjectTypeId(), bResult)) {
      return false;
    }
    if (!bResult) return true;
  }
  if (m_bCalculatePreQuery && !computePreQueryString(pEE->m_pDB)) {
    pEE->m_pError->append("Database error while calculating pre-query string.\n");
    return false;
  }
  if (m_pFeatureConstraints) m_pFeatureConstraints->addFeatureInfos(m_pObject.get());
  // Unlike the constraints and inner blocks, the clause is not optional: symbol() and type() use
  // it without a null test, so the constructor must be given one.
  if (!m_pClause->symbol(pEE, getObjectTypeId(), bResult)) return false;
  if (!bResult) return true;
  if (m_pInnerBlocks) {
    if (!m_pInnerBlocks->symbol(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  bResult = true;
  return true;
}

// ---- Object references ----------------------------------------------------------

bool ObjectBlock::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                         std::set<std::string>& declared) {
  // The name goes into the running set and into the set of every enclosing block string. With the
  // block in string 5 and string 5 inside string 2, both 5 and 2 receive it, and the walk ends at
  // -1. The cast relies on enclosing numbers naming BlockString2 nodes.
  if (!m_object_reference_name.empty()) {
    declared.insert(m_object_reference_lower);
    for (int node = getEnclosingNodeNumber(); node != -1;) {
      BlockString2* pString = static_cast<BlockString2*>(pEE->getNodeFromNodeNumber(node));
      pString->getDeclaredReferences().insert(m_object_reference_lower);
      node = pString->getEnclosingNodeNumber();
    }
  }
  // The block's own name is in the set by now, so its constraints may refer to the block itself.
  if (m_pFeatureConstraints) {
    m_pFeatureConstraints->symbolObjectReferences(pEE, bResult, declared);
    if (!bResult) return true;
  }
  if (m_pInnerBlocks) m_pInnerBlocks->symbolObjectReferences(pEE, bResult, declared);
  return true;
}

bool ObjectBlock::resolveObjectReferences(MQLExecEnv* pEE) {
  bool ok = true;
  if (m_pFeatureConstraints) ok = m_pFeatureConstraints->resolveObjectReferences(pEE);
  if (m_pInnerBlocks) m_pInnerBlocks->resolveObjectReferences(pEE);
  return ok;
}

// ---- Type -------------------------------------------------------------------

bool ObjectBlock::type(MQLExecEnv* pEE, bool& bResult) {
  if (!ObjectBlockBase::type(pEE, bResult)) return false;
  if (!bResult) return true;
  if (m_pFeatureConstraints) {
    if (!m_pFeatureConstraints->type(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  m_pClause->type(pEE, bResult);
  if (!bResult) return true;
  if (m_pInnerBlocks) {
    // The inner blocks are typed against this block's range type, which the base symbol() read
    // from the database.
    if (!m_pInnerBlocks->type(pEE, getRangeType(), bResult)) return false;
    if (!bResult) return true;
  }
  // The base type() has typed the members by now. The index is the position in the GET list, so
  // three features get 0, 1 and 2.
  for (int i = 0; i < getNoOfFeatureRetrievalFeatures(); ++i) {
    FeatureListMember* member = getFeatureRetrievalFeature(static_cast<unsigned>(i));
    member->assignIndices(i);
    member->addToMQLObject(*m_pObject);
  }
  bResult = true;
  return true;
}

// ---- Pre-query --------------------------------------------------------------------
//
// The restriction is built at most once per constraint tree. Building it or
// its SQL may meet a database error (a FROM SET string's id), which fails the
// step; anything else the restriction cannot express leaves the block
// without a pre-query: the in-memory check then decides alone.

bool ObjectBlock::computePreQueryString(OvexDB* pDB) {
  // Having no pre-query is a success, not an error; the string is cleared so that no earlier one
  // lingers.
  if (!m_pFeatureConstraints || !m_bCalculatePreQuery) {
    m_pre_query_string.clear();
    return true;
  }
  try {
    m_pre_query_string = m_pFeatureConstraints->getPreQueryString(pDB);
  } catch (const OvexDBDBError&) {
    return false;
  } catch (const KorpexException&) {
    // The restriction is dropped together with the string, so the two cannot disagree about
    // whether a pre-query exists.
    m_pFeatureConstraints->dropRestriction();
    m_pre_query_string.clear();
  }
  return true;
}

// Null stands for "no restriction to use", including after a database error, which is not reported
// from here. Do not hold the pointer across dropPreQuery(), which drops the restriction.
OvexFFeatures* ObjectBlock::getPreQueryConstraint(OvexDB* pDB) {
  if (!m_pFeatureConstraints || !m_bCalculatePreQuery) return nullptr;
  try {
    return m_pFeatureConstraints->getRestriction(pDB);
  } catch (const OvexDBDBError&) {
    return nullptr;
  } catch (const KorpexException&) {
    m_pFeatureConstraints->dropRestriction();
    return nullptr;
  }
}

// Takes ownership of pStore and frees the previous store.
void ObjectBlock::setObjectStore(SetOfMonadsWithInst* pStore, const std::string& applied_pre_query) {
  m_pStore.reset(pStore);
  m_store_pre_query = applied_pre_query;
  // The store settles the constraints if it was fetched with exactly the current pre-query and SQL
  // can decide them completely. Two empty strings are equal too, hence the separate empty() test:
  // a store fetched without a filter settles nothing.
  m_bStoreDecidesConstraints = m_pFeatureConstraints && m_bCalculatePreQuery &&
                               !applied_pre_query.empty() &&
                               applied_pre_query == m_pre_query_string &&
                               m_pFeatureConstraints->isDecidedBySQL();
}

// Flag, string and restriction go together. Afterwards m_pre_query_string is empty, so a later
// setObjectStore() cannot set the flag until a pre-query is computed again.
void ObjectBlock::dropPreQuery() {
  m_bStoreDecidesConstraints = false;
  m_pre_query_string.clear();
  if (m_pFeatureConstraints) m_pFeatureConstraints->dropRestriction();
}
