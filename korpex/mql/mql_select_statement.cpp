/*
 * Runs a query over a set of monads and leaves the answer as a sheaf, flattened if asked for. The
 * stages run in the order weed, symbol, type, monads, exec and share the search set m_in: symbol
 * loads it for a named set, monads builds it from written elements and narrows it, exec searches
 * it. A fault of the query is mostly reported through bResult, while a false return means that the
 * stage itself failed. exec first runs the aggregate query and then the matcher. SelectStatement
 * supplies the environment and keeps the result.
 */
#include "mql_select_statement.h"

#include "mql_feature_comparison.h"
#include "mql_object_block_base.h"

#include <memory>
#include <set>
#include <vector>

#include "fast_monads.h"
#include "korpex_exception.h"
#include "mql_R.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_max_range.h"
#include "mql_monad_sets.h"
#include "mql_parser_records.h"
#include "mql_query_texts.h"
#include "mql_result.h"
#include "mql_sheaf.h"
#include "mql_topograph.h"
#include "ovexdb.h"
#include "query_memory.h"
#include "string_func.h"

//////////////////////////////////////////////////////////////////////////////
// QueryBase

QueryBase::QueryBase(int query_kind, MQLMonadSetElement* pMonadSetElements, MaxRange* pMaxRange,
                     ReturningClause* pReturning, Topograph* pTopograph)
    : m_queryKind(query_kind),
      m_pMonadSetElements(pMonadSetElements),
      m_pMaxRange(pMaxRange),
      m_pReturning(pReturning),
      m_pTopograph(pTopograph),
      m_pMonadSetName(nullptr) {}

// Each constructor leaves one of m_pMonadSetElements and m_pMonadSetName null, and the later
// stages tell the two forms of query apart by testing for that.
QueryBase::QueryBase(int query_kind, std::string* pMonadSetName, MaxRange* pMaxRange,
                     ReturningClause* pReturning, Topograph* pTopograph)
    : m_queryKind(query_kind),
      m_pMonadSetElements(nullptr),
      m_pMaxRange(pMaxRange),
      m_pReturning(pReturning),
      m_pTopograph(pTopograph),
      m_pMonadSetName(pMonadSetName) {}

QueryBase::~QueryBase() {
  delete m_pMonadSetElements;
  delete m_pMaxRange;
  delete m_pReturning;
  delete m_pTopograph;
  delete m_pMonadSetName;
}

void QueryBase::weed(MQLExecEnv* pEE, bool& bResult) {
  if (m_pMonadSetElements != nullptr) {
    MQLMonadSetElement::weed(m_pMonadSetElements, pEE, true, bResult);
    if (!bResult) return;
  }
  m_pMaxRange->weed(pEE, bResult);
  if (bResult) m_pTopograph->weed(pEE, bResult);
}

bool QueryBase::symbol(MQLExecEnv* pEE, bool& bResult) {
  bResult = true;
  if (!m_pMaxRange->symbol(pEE, bResult)) return false;
  if (!bResult) return true;

  if (m_pMonadSetName != nullptr) {
    bool bExists = false;
    m_in.clear();
    // The look-up also fills m_in, so a named set is loaded in this stage and monads has only to
    // narrow it.
    if (!pEE->m_pDB->monadSetExists(*m_pMonadSetName, bExists, m_in)) {
      pEE->m_pError->append("Database error getting arbitrary monad set '" + *m_pMonadSetName +
                            "'.");
      return false;
    }
    if (!bExists) {
      pEE->m_pError->append("Arbitrary monad set '" + *m_pMonadSetName + "' does not exist.");
      bResult = false;
      return true;
    }
  }

  // Cleared so that a second run of symbol does not list the types twice. It stays empty when the
  // clause names no types, and exec then flattens with an empty list.
  m_flatSheafTypes.clear();
  if (m_pReturning->sheafKind == 1 && m_pReturning->objectTypeNames != nullptr) {
    ParserListConstIterator<std::string> it = m_pReturning->objectTypeNames->const_iterator();
    while (it.hasNext()) {
      const std::string name = it.next();
      bool bExists = false;
      int object_type_id = 0;
      // Starting values for the reference arguments; of the four answers only bExists and
      // object_type_id are used.
      eObjectRangeType range_type = kWithMultipleRangeObjects;
      eMonadUniquenessType uniqueness = kWithoutUniqueMonads;
      if (!pEE->m_pDB->objectTypeExists(name, bExists, object_type_id, range_type, uniqueness)) {
        pEE->m_pError->append("DB error checking existence of object type name '" + name +
                              "' in flat sheaf list.\n");
        return false;
      }
      if (!bExists) {
        // A database error, as the statement has always reported it.
        pEE->m_pError->append("Object type name '" + name +
                              "' in flat sheaf list does not exist.\n");
        return false;
      }
      m_flatSheafTypes.push_back(std::make_pair(object_type_id, name));
    }
  }

  return m_pTopograph->symbol(pEE, bResult);
}

bool QueryBase::type(MQLExecEnv* pEE, bool& bResult) {
  if (!m_pMaxRange->type(pEE, bResult)) return false;
  if (!bResult) return true;
  return m_pTopograph->type(pEE, 0, bResult);
}

bool QueryBase::monads(MQLExecEnv* pEE, bool& bResult) {
  if (m_pMonadSetElements != nullptr) {
    MQLMonadSetElement::monadsBuildSet(m_pMonadSetElements, m_in);
  }
  bool bBounds = true;
  // Bad bounds count as no bounds: the exception leads to the empty search set below, whereas a
  // false return ends the stage as a failure.
  try {
    if (!pEE->updateAll_m_1()) return false;
  } catch (const BadMonadsException&) {
    bBounds = false;
  }
  if (!bBounds || pEE->m_all_m_1.isEmpty()) {
    // A database without objects (or without sound bounds) has nothing to
    // search.
    m_in.clear();
  } else {
    std::set<std::string> names;
    m_pTopograph->collectMonadSetNames(names);
    // Objects' own monads all lie within the database's monads; a named
    // monad-set feature may lie anywhere.
    if (names.empty() || (names.size() == 1 && compareNoCase(*names.begin(), "monads") == 0)) {
      // Cuts away monads that no object can have: an IN set of 1-1000 in a database of 1-400
      // becomes 1-400. If nothing is left, exec takes its branch for an empty set.
      m_in = SetOfMonads::intersect(m_in, pEE->m_all_m_1);
    }
  }
  return m_pMaxRange->monads(pEE, bResult);
}

bool QueryBase::exec(MQLExecEnv* pEE, MQLResult** ppResult) {
  if (!m_pMaxRange->exec(pEE)) return false;

  // With nothing to search, the answer is a new sheaf, without an aggregate query or matching.
  // m_pOBBVec is set to null first, so the result's constructor finds no descriptions to hand
  // over.
  if (m_in.isEmpty()) {
    delete pEE->m_pOBBVec;
    pEE->m_pOBBVec = nullptr;
    *ppResult = new MQLResult(new Sheaf(true), pEE);
  } else {
    delete pEE->m_pOBBVec;
    pEE->m_pOBBVec = new std::vector<ObjectBlockBase*>();

    // The topograph can turn innermost-first down by clearing this. makeAggregateQuery and
    // aggregateQuery must be given the same strategy, hence the one constant.
    bool bInnermostFirst = true;
    m_pTopograph->canUseInnermostFirst(bInnermostFirst);
    const int strategy = bInnermostFirst ? kAggregateInnermostFirst : kAggregateOrdinary;
    m_pTopograph->makeAggregateQuery(pEE->m_pDB, strategy);

    // Everything the query reads and builds counts: the objects read into
    // its blocks' stores, the matcher's working lists and the answer.
    QueryMemoryLimit limit(queryMemoryBound());

    // Outside in starts from the whole IN set; inside out gathers what the
    // blocks find, which at the top nobody reads, so it is not gathered.
    FastSetOfMonads accumulated(m_in);
    try {
      if (!m_pTopograph->aggregateQuery(
              pEE, strategy == kAggregateOrdinary ? &accumulated : nullptr, m_in, strategy)) {
        return false;
      }
    } catch (const QueryMemoryError& e) {
      pEE->m_pDB->appendLocalError(std::string(e.what()) + "\n");
      return false;
    }

    // No result will own the descriptions copied for a query that fails.
    const std::size_t copiesBefore = pEE->m_pOBBVec->size();
    // Only entries added after copiesBefore was taken are deleted, and the vector is cut back to
    // that size: with 2 before and 5 now, indexes 2 to 4 go.
    auto dropCopies = [&] {
      std::vector<ObjectBlockBase*>& copies = *pEE->m_pOBBVec;
      for (std::size_t i = copiesBefore; i < copies.size(); ++i) delete copies[i];
      copies.resize(copiesBefore);
    };
    // span is the single range around m_in: for 1-3 and 7-9 it is 1-9. m_in holds monads in this
    // branch, so first and last exist.
    SetOfMonads span;
    span.add(m_in.first(), m_in.last());
    std::unique_ptr<Sheaf> pSheaf;
    try {
      m_pTopograph->addObjectBlockBases(*pEE->m_pOBBVec);
      pEE->m_startsTried = 0;
      pSheaf.reset(R_topograph(pEE, span, m_in, m_pMaxRange->getMaxRange(), m_pTopograph));
      if (pSheaf == nullptr) return false;
      // The result takes the sheaf and the descriptions over.
      *ppResult = new MQLResult(pSheaf.get(), pEE);
      // The result now holds the sheaf, and its constructor has set pEE->m_pOBBVec to null. Add no
      // step that can throw after it inside this try, because dropCopies dereferences that
      // pointer.
      pSheaf.release();
    } catch (const OvexDBException& e) {
      // A pattern PCRE cannot run and an answer too large say why; other
      // database errors have already left their text with the database
      // object.
      if (dynamic_cast<const PCREMatchError*>(&e) != nullptr) {
        pEE->m_pDB->appendLocalError(e.what());
      } else if (dynamic_cast<const QueryMemoryError*>(&e) != nullptr) {
        pEE->m_pDB->appendLocalError(std::string(e.what()) + "\n");
      }
      dropCopies();
      return false;
    } catch (...) {
      dropCopies();
      throw;
    }
  }

  // Placed after both branches, so that an empty answer is flattened too when a flat sheaf was
  // asked for.
  if (m_pReturning->sheafKind == 1) (*ppResult)->flatten(m_flatSheafTypes);
  return true;
}

//////////////////////////////////////////////////////////////////////////////
// SelectStatement

SelectStatement::SelectStatement(MQLExecEnv* pEE, int query_kind,
                                 MQLMonadSetElement* pMonadSetElements, MaxRange* pMaxRange,
                                 ReturningClause* pReturning, Topograph* pTopograph)
    : Statement(pEE),
      QueryBase(query_kind, pMonadSetElements, pMaxRange, pReturning, pTopograph) {}

SelectStatement::SelectStatement(MQLExecEnv* pEE, int query_kind, std::string* pMonadSetName,
                                 MaxRange* pMaxRange, ReturningClause* pReturning,
                                 Topograph* pTopograph)
    : Statement(pEE), QueryBase(query_kind, pMonadSetName, pMaxRange, pReturning, pTopograph) {}

SelectStatement::~SelectStatement() {}

void SelectStatement::weed(bool& bResult) { QueryBase::weed(m_pExecEnv, bResult); }

bool SelectStatement::symbol(bool& bResult) { return QueryBase::symbol(m_pExecEnv, bResult); }

bool SelectStatement::type(bool& bResult) { return QueryBase::type(m_pExecEnv, bResult); }

bool SelectStatement::monads(bool& bResult) { return QueryBase::monads(m_pExecEnv, bResult); }

bool SelectStatement::exec() { return QueryBase::exec(m_pExecEnv, &m_pResult); }
