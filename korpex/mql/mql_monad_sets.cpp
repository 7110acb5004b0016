/*
 * Turns monad set literals from a query into SetOfMonads values and combines them with set
 * operators. A literal is a linked chain of first-last ranges, which is first weeded (positive,
 * then monotonic) and afterwards built into a set. ByMonads wraps one literal and uses its set to
 * find objects, so its monads() must run before getObjectsHavingMonadsIn(). MonadSetChainElement
 * links several literals, last written first, and evaluates them in written order.
 */
#include "mql_monad_sets.h"

#include "korpex_exception.h"
#include "mql_chain.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "ovexdb.h"
#include "string_func.h"
#include "table.h"

namespace {

void appendOffendingElement(MQLExecEnv* pEE, const MQLMonadSetElement& mse) {
  pEE->m_pError->append("The offending mse was " + monadToString(mse.getFirst()) + "-" +
                      monadToString(mse.getLast()) + ".\n");
}

}  // namespace

// ---- MQLMonadSetElement ------------------------------------------------------

MQLMonadSetElement::MQLMonadSetElement(monad_m first, monad_m last, MQLMonadSetElement* pNext,
                                       bool bOwnsRest)
    : m_first(first), m_last(last), m_pNext(pNext), m_bOwnsRest(bOwnsRest) {}

MQLMonadSetElement::MQLMonadSetElement(monad_m monad, MQLMonadSetElement* pNext, bool bOwnsRest)
    : MQLMonadSetElement(monad, monad, pNext, bOwnsRest) {}

// Frees the chain in a loop rather than by recursion, so a long literal cannot exhaust the stack.
// Each node's ownership flag is cleared before its deletion; otherwise its own destructor would
// free the nodes this loop still has to visit. A node built without ownership leaves the rest
// alone.
MQLMonadSetElement::~MQLMonadSetElement() {
  if (!m_bOwnsRest) return;
  MQLMonadSetElement* p = m_pNext;
  while (p != nullptr) {
    MQLMonadSetElement* next = p->m_pNext;
    p->m_bOwnsRest = false;  // this loop frees the rest
    delete p;
    p = next;
  }
}

// Stops at the first offender, so one error is reported per chain: 0-5 fails because 0 < 1. A null
// chain leaves bResult as it came in.
void MQLMonadSetElement::weedPositive(const MQLMonadSetElement* pChain, MQLExecEnv* pEE,
                                      bool& bResult) {
  for (const MQLMonadSetElement* p = pChain; p != nullptr; p = p->m_pNext) {
    if (p->m_first < 1 || p->m_last < 1) {
      pEE->m_pError->append(
          "All monads in a monad set must be positive (i.e., greater than or equal to 1).\n");
      appendOffendingElement(pEE, *p);
      bResult = false;
      return;
    }
    bResult = true;
  }
}

void MQLMonadSetElement::weedMonotonic(const MQLMonadSetElement* pChain, MQLExecEnv* pEE,
                                       bool& bResult) {
  for (const MQLMonadSetElement* p = pChain; p != nullptr; p = p->m_pNext) {
    // Equal ends are fine, since a single monad is stored as a range such as 4-4; 7-3 is rejected.
    if (p->m_last < p->m_first) {
      pEE->m_pError->append(
          "Range in monad set must be monotonic (i.e., in 'A - B',\n"
          "B must be greater than or equal to A).\n");
      appendOffendingElement(pEE, *p);
      bResult = false;
      return;
    }
    bResult = true;
  }
}

// Without bPositive, bResult is read before anything here sets it, so the caller must pass it in
// as true to get the monotonic check.
void MQLMonadSetElement::weed(const MQLMonadSetElement* pChain, MQLExecEnv* pEE,
                              bool bPositive, bool& bResult) {
  if (bPositive) weedPositive(pChain, pEE, bResult);
  if (bResult) weedMonotonic(pChain, pEE, bResult);
}

void MQLMonadSetElement::monadsBuildSet(const MQLMonadSetElement* pChain, SetOfMonads& som) {
  for (const MQLMonadSetElement* p = pChain; p != nullptr; p = p->m_pNext) {
    som.add(p->m_first, p->m_last);
  }
}

// ---- ByMonads ------------------------------------------------------------------

ByMonads::ByMonads(MQLMonadSetElement* pChain) : m_pChain(pChain) {}

ByMonads::~ByMonads() {}

void ByMonads::weed(MQLExecEnv* pEE, bool& bResult) {
  MQLMonadSetElement::weedPositive(m_pChain.get(), pEE, bResult);
  // The guard keeps the first verdict: 0-5 fails the positive check but is monotonic, so running
  // the second check anyway would turn bResult back to true.
  if (bResult) MQLMonadSetElement::weedMonotonic(m_pChain.get(), pEE, bResult);
}

void ByMonads::weedMonotonic(MQLExecEnv* pEE, bool& bResult) {
  if (bResult) MQLMonadSetElement::weedMonotonic(m_pChain.get(), pEE, bResult);
}

bool ByMonads::monads(MQLExecEnv*, bool& bResult) {
  MQLMonadSetElement::monadsBuildSet(m_pChain.get(), m_monads);
  bResult = true;
  return true;
}

bool ByMonads::getObjectsHavingMonadsIn(MQLExecEnv* pEE, const std::string& object_type_name,
                                        eObjectRangeType range_type, ID_DList& id_ds) {
  Table objects;
  if (!pEE->m_pDB->getObjectsHavingMonadsInMSEList(object_type_name, m_monads, range_type,
                                                 objects)) {
    return false;
  }
  TableIterator it = objects.iterator();
  while (it.hasNext()) {
    // Column 3 of a fetched row is read as the object's id_d in text form and narrowed to int for
    // the list.
    id_ds.append(static_cast<int>(stringToIdD(objects.getColumn(it, 3))));
    it.next();
  }
  return true;
}

// ---- MonadSetChainElement ------------------------------------------------------

MonadSetChainElement::MonadSetChainElement(MQLMonadSetElement* pSet, eSetOperation op,
                                           MonadSetChainElement* pRest)
    : m_pSet(pSet), m_pRest(pRest), m_op(op) {}

MonadSetChainElement::~MonadSetChainElement() {
  delete m_pSet;
  MonadSetChainElement* p = m_pRest;
  while (p != nullptr) {
    MonadSetChainElement* rest = p->m_pRest;
    // Cutting the link first keeps the deleted element's destructor from freeing the remainder
    // that p is about to move on to.
    p->m_pRest = nullptr;  // this loop frees the rest
    delete p;
    p = rest;
  }
}

namespace {

// The rest pointer leads to the literal written earlier, so following it walks the expression
// backwards; forEachInWrittenOrder() needs this to restore the order.
const MonadSetChainElement* literalBefore(const MonadSetChainElement* p) { return p->getRest(); }

}  // namespace

void MonadSetChainElement::weed(MQLExecEnv* pEE, bool& bResult) {
  const MonadSetChainElement* self = this;
  forEachInWrittenOrder(self, literalBefore, [&](const MonadSetChainElement* p) {
    if (p->m_pSet == nullptr) KORPEX_THROW(KorpexException, "m_set was 0");
    MQLMonadSetElement::weedPositive(p->m_pSet, pEE, bResult);
    if (bResult) MQLMonadSetElement::weedMonotonic(p->m_pSet, pEE, bResult);
    return bResult;
  });
}

// Evaluates strictly left to right without operator precedence; each element's operator joins the
// result so far with its own literal. {1-5} UNION {8-10} INTERSECT {4-8} first gives {1-5, 8-10},
// then {4-5, 8-8}. The result set should come in empty, as the first literal is added to whatever
// it holds.
void MonadSetChainElement::exec(SetOfMonads& result) const {
  bool bFirst = true;
  forEachInWrittenOrder(this, literalBefore, [&](const MonadSetChainElement* p) {
    if (bFirst) {
      // The literal written first goes straight in, whatever its operator.
      MQLMonadSetElement::monadsBuildSet(p->m_pSet, result);
      bFirst = false;
      return true;
    }
    SetOfMonads operand;
    MQLMonadSetElement::monadsBuildSet(p->m_pSet, operand);
    switch (p->m_op) {
      case kSOUnion:
        result.unionWith(operand);
        return true;
      case kSOIntersect:
        result = SetOfMonads::intersect(result, operand);
        return true;
      case kSODifference:
        result.difference(operand);
        return true;
      case kSONone:
        KORPEX_THROW(KorpexException, "kSONone found");
      default:
        KORPEX_THROW(KorpexException, "Unknown operator");
    }
  });
}
