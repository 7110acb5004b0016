// Monad-set literals as MQL writes them ({ 1, 3-5, 10- }), the holder of a
// literal with the set built from it, and chains of literals joined by UNION,
// INTERSECT and DIFFERENCE.
//
// The parser builds every list newest first, so a literal's elements form a
// chain whose head is the element written last, and a calculation's chain has
// the literal written last at its head. The checks report the first offending
// element met from the head, which is the offending element written last.
//
// Chains are walked and freed in loops, never by recursion: a literal may have
// as many elements as its text has room for.
#ifndef MQL_MONAD_SETS_H
#define MQL_MONAD_SETS_H

#include <memory>
#include <string>

#include "infos.h"
#include "monads.h"

class MQLExecEnv;

// One element of a literal: a single monad, a range m-n (not yet checked to
// ascend), or an open range m- (up to MAX_MONAD).
class MQLMonadSetElement {
 public:
  MQLMonadSetElement(monad_m first, monad_m last, MQLMonadSetElement* pNext, bool bOwnsRest);
  MQLMonadSetElement(monad_m monad, MQLMonadSetElement* pNext, bool bOwnsRest);
  MQLMonadSetElement(const MQLMonadSetElement&) = delete;
  MQLMonadSetElement& operator=(const MQLMonadSetElement&) = delete;
  // Frees the rest of the chain when this element owns it.
  virtual ~MQLMonadSetElement();

  monad_m getFirst() const { return m_first; }
  monad_m getLast() const { return m_last; }
  MQLMonadSetElement* getNext() const { return m_pNext; }
  // The parser links an element to the ones written before it.
  void setNext(MQLMonadSetElement* pNext) { m_pNext = pNext; }
  // The literal's rule makes its head own the rest, so deleting the head
  // deletes the literal.
  void setOwnsRest(bool bOwnsRest) { m_bOwnsRest = bOwnsRest; }

  // Each check stops at the first element that fails, appends the check's
  // sentence and "The offending mse was F-L.\n", and clears bResult; when
  // every element passes bResult becomes true; an empty chain leaves it.
  static void weedPositive(const MQLMonadSetElement* pChain, MQLExecEnv* pEE, bool& bResult);
  static void weedMonotonic(const MQLMonadSetElement* pChain, MQLExecEnv* pEE, bool& bResult);
  // The positive check when asked for, then the monotonic one while bResult
  // is true.
  static void weed(const MQLMonadSetElement* pChain, MQLExecEnv* pEE, bool bPositive,
                   bool& bResult);

  // Adds every element's range to the set (which is not emptied first).
  static void monadsBuildSet(const MQLMonadSetElement* pChain, SetOfMonads& som);

 private:
  monad_m m_first;
  monad_m m_last;
  MQLMonadSetElement* m_pNext;
  bool m_bOwnsRest;
};

// A literal and the set built from it. Base of the query engine's blocks,
// of object specifications and of the statements that work BY MONADS.
class ByMonads {
 public:
  // Takes the chain over; it may be null.
  explicit ByMonads(MQLMonadSetElement* pChain);
  ByMonads(const ByMonads&) = delete;
  ByMonads& operator=(const ByMonads&) = delete;
  virtual ~ByMonads();

  // The positive check, then the monotonic one.
  virtual void weed(MQLExecEnv* pEE, bool& bResult);
  // The monotonic check only, and only while bResult is true.
  virtual void weedMonotonic(MQLExecEnv* pEE, bool& bResult);
  // Builds the held set from the chain; always passes.
  virtual bool monads(MQLExecEnv* pEE, bool& bResult);

  // Appends to the list the id_d of every object of the type that has a
  // monad in the held set (built by monads() first); false on a database
  // failure.
  bool getObjectsHavingMonadsIn(MQLExecEnv* pEE, const std::string& object_type_name,
                                eObjectRangeType range_type, ID_DList& id_ds);

  const SetOfMonads& getMonads() const { return m_monads; }
  const MQLMonadSetElement* getChain() const { return m_pChain.get(); }

 protected:
  std::unique_ptr<MQLMonadSetElement> m_pChain;
  SetOfMonads m_monads;
};

enum eSetOperation {
  kSOUnion = 0,
  kSOIntersect = 1,
  kSODifference = 2,
  kSONone = 3,    // the first literal of a calculation
  kSOReplace = 4  // UPDATE MONAD SET ... REPLACE; never part of a chain
};

// One literal of a MONAD SET CALCULATION and the operator that joins it to
// the literals written before it (its rest).
class MonadSetChainElement {
 public:
  // Takes the literal and the rest over.
  MonadSetChainElement(MQLMonadSetElement* pSet, eSetOperation op, MonadSetChainElement* pRest);
  MonadSetChainElement(const MonadSetChainElement&) = delete;
  MonadSetChainElement& operator=(const MonadSetChainElement&) = delete;
  virtual ~MonadSetChainElement();

  // Checks every literal in the order written (positive, then monotonic),
  // stopping at the first that fails.
  void weed(MQLExecEnv* pEE, bool& bResult);

  // Evaluates the calculation strictly from left to right into the result:
  // the first literal is added, each further one combined by its operator.
  void exec(SetOfMonads& result) const;

  eSetOperation getOperation() const { return m_op; }
  const MonadSetChainElement* getRest() const { return m_pRest; }

 private:
  MQLMonadSetElement* m_pSet;
  MonadSetChainElement* m_pRest;
  eSetOperation m_op;
};

#endif  // MQL_MONAD_SETS_H
