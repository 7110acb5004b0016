// The topographic matcher (see mql_R.h).
#include "mql_R.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "inst.h"
#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_block_string.h"
#include "mql_execution_environment.h"
#include "mql_feature_list_member.h"
#include "mql_matched_object.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object.h"
#include "mql_query.h"
#include "mql_result_callback.h"
#include "mql_sheaf.h"
#include "mql_start_monad_iterators.h"
#include "mql_topograph.h"
#include "ovex_value.h"
#include "ovexdb.h"
#include "query_memory.h"
#include "sheaf_tree.h"

namespace {

Sheaf* innerBlocks(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                   Blocks* pBlocks);
void matchNotExist(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, monad_m Sm,
                   Block* pBlock, ListOfStraws* pResult);

using StrawList = std::unique_ptr<ListOfStraws>;

// A copy of the set without its monads below m.
SetOfMonads fromMonad(const SetOfMonads& som, monad_m m) {
  SetOfMonads result = som;
  if (!som.isEmpty() && som.first() < m) result.removeMSE(som.first(), m - 1);
  return result;
}

// A gap of Su begins at Sm and the range after it at or before the
// database's last monad: past it, Su counts as cut, and a cut set has no
// gap there.
bool gapWithinDatabase(const MQLExecEnv* pEE, const SetOfMonads& Su, monad_m Sm,
                       monad_m& gapLast) {
  if (!Su.gapExists(Sm, gapLast)) return false;
  const SetOfMonads& M = pEE->m_all_m_1;
  return M.isEmpty() || gapLast < M.last();
}

// Whether every entry of the straw is a NIL entry: it consumed no monad.
bool takesNoMonad(const Straw& straw) {
  StrawConstIterator entries(&straw);
  while (entries.hasNext()) {
    if (!entries.next()->isNIL()) return false;
  }
  return true;
}

Straw* nilStraw(monad_m Sm) {
  auto pStraw = std::make_unique<Straw>();
  pStraw->append(new MatchedObject(Sm - 1));
  return pStraw.release();
}

// A new straw of the one entry (taken over) appended to the list.
void appendStrawOf(ListOfStraws* pList, std::unique_ptr<MatchedObject> pEntry) {
  auto pStraw = std::make_unique<Straw>();
  pStraw->append(pEntry.release());
  pList->append(pStraw.release());
}

// Matches the next element of a sequence by the dispatch rule.
ListOfStraws* matchSequence(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                            monad_m Sm, monad_m max_range, BlockString2* pBS2) {
  if (pBS2->getRest() == nullptr) return R_block_string1(pEE, U, Su, Sm, max_range, pBS2->getFirst());
  // BlockString2::nextIsPowerBlock, read in place.
  const Block* pNext = pBS2->getRest()->getFirst()->getBlockString0()->getBlock();
  if (pNext != nullptr && pNext->getKind() == kPowerBlock) {
    return R_block_string2_power_block(pEE, U, Su, Sm, max_range, pBS2);
  }
  return R_block_string2(pEE, U, Su, Sm, max_range, pBS2);
}

// The element matched once at Sm.
ListOfStraws* matchOnce(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, monad_m Sm,
                        monad_m max_range, BlockString0* pBS0) {
  if (pBS0->getBlockString() != nullptr) {
    return R_block_string(pEE, U, Su, Sm, max_range, pBS0->getBlockString());
  }
  return R_block(pEE, U, Su, Sm, pBS0->getBlock());
}

// Copies of the prefix's entries go in front of each straw of pRest, which
// move to pResult; pRest is deleted. The prefix is dropped afterwards, so the
// last straw takes the prefix's own entries instead of copies (equal to
// them), leaving the prefix without entries.
void prependToAll(Straw& prefix, ListOfStraws* pRest) {
  SheafIterator it(pRest);
  while (it.hasNext()) {
    Straw* pStraw = it.next();
    if (it.hasNext()) {
      pStraw->prependCopies(prefix);
    } else {
      pStraw->prependEntriesOf(prefix);
    }
  }
}

void prependAndMoveLast(Straw& prefix, ListOfStraws* pRest, ListOfStraws* pResult) {
  StrawList rest(pRest);
  prependToAll(prefix, pRest);
  pResult->appendList(rest.release());
}

// An optional gap (no STAR, nothing inside) where no gap begins at Sm
// matches with one NIL entry, the only straw of the first element: the rest
// is matched after that entry's last monad and each of its straws gets a
// NIL entry in front, without the working lists of the general path. The
// prefix straw slot stays empty meanwhile: no object reference can name an
// entry of this element. Returns null when the general path applies.
ListOfStraws* restAfterMissingGap(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                                  monad_m Sm, monad_m max_range, BlockString2* pBS2) {
  const BlockString1* pFirst = pBS2->getFirst();
  if (pFirst->getStarSet() != nullptr) return nullptr;
  const Block* pBlock = pFirst->getBlockString0()->getBlock();
  if (pBlock == nullptr || pBlock->getKind() != kOptGapBlock ||
      pBlock->getOptGapBlock()->getInnerBlocks() != nullptr) {
    return nullptr;
  }
  monad_m gapLast = 0;
  if (gapWithinDatabase(pEE, Su, Sm, gapLast)) return nullptr;
  // The last monad a straw holding just the NIL entry would have.
  const monad_m nilLast = std::max<monad_m>(0, MatchedObject(Sm - 1).getLast());
  StrawList pRest(matchSequence(pEE, U, Su, nilLast + 1, max_range, pBS2->getRest()));
  SheafIterator it(pRest.get());
  while (it.hasNext()) it.next()->prependStraw(nilStraw(Sm));
  return pRest.release();
}

}  // namespace

// ---- Blocks --------------------------------------------------------------------

Sheaf* R_topograph(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                   monad_m max_range, Topograph* pTopograph) {
  return R_blocks(pEE, U, Su, pTopograph->getBlocks(), true, max_range);
}

namespace {

// The end of R_blocks: a failed sheaf when nothing was found or the caller
// asked to stop, else a sheaf over the straws. A top-level call with a
// result callback reports the end there and returns no straws.
Sheaf* endBlocks(MQLExecEnv* pEE, bool bCallback, bool bFound, StrawList pResult) {
  const bool bFail = !pEE->m_bContinue || !bFound;
  if (bCallback) {
    pResult.reset();
    pEE->m_pCallback->endSheaf(bFail);
    return new Sheaf(bFail);
  }
  if (bFail) {
    pResult.reset();
    return new Sheaf(true);
  }
  // The list stays ours until the sheaf exists to take it.
  Sheaf* pSheaf = new Sheaf(pResult.get());
  pResult.release();
  return pSheaf;
}

// The retrieval filter of the straws found at one start monad. Inside an
// object or a gap block the objects kept for references stay until the
// answer is complete (dropKeptObjects), so that a RANGE counts the straws
// their RETRIEVE form would count. Returns the number of straws kept.
int64_t filterRetrieved(ListOfStraws& to, StrawList pFound, bool bTopLevel) {
  return bTopLevel ? to.appendRetrieved(pFound.release())
                   : to.appendRetrievedOrKept(pFound.release());
}

// The answer leaves the matcher without the objects kept for references.
void dropKeptObjects(MQLExecEnv* pEE, bool bTopLevel, ListOfStraws& list) {
  if (bTopLevel && pEE->m_bObjectsKeptForReferences) SheafTree::dropKeptForReferences(list);
}

// The RANGE selection of one batch of straws (see R_blocks). Returns the
// selected straws (possibly none); sets bStop once no later start monad can
// add to the selection.
ListOfStraws* selectRange(StrawList pFound, const UsingRange& range, bool bTopLevel,
                          int64_t& count, bool& bStop) {
  auto pFiltered = std::make_unique<ListOfStraws>();
  const int64_t n = filterRetrieved(*pFiltered, std::move(pFound), bTopLevel);
  const int64_t i = range.getStart();
  const int64_t j = range.getEnd();
  if (n == 0) return nullptr;
  if (count > j) {
    bStop = true;
    return nullptr;
  }
  if (count + n < i) {
    count += n;
    return nullptr;
  }
  // Straws numbered i up to, not including, j (from 0, across batches) are
  // selected, so RANGE(n) yields n straws.
  const int64_t skip = count < i ? i - count : 0;
  const int64_t take = std::max<int64_t>(0, std::min(count + n, j) - (count + skip));
  auto pSelected = std::make_unique<ListOfStraws>();
  pSelected->appendRange(pFiltered.release(), skip, take);
  count += n;
  return pSelected.release();
}

Sheaf* R_blocks_unordered(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                          UnorderedGroup* pGroup, bool bTopLevel, bool bCallback) {
  auto pResult = std::make_unique<ListOfStraws>();
  bool bFound = true;
  for (ObjectBlockString* pLink = pGroup->getObjectBlockString(); pLink != nullptr;
       pLink = pLink->getNext()) {
    auto pList = std::make_unique<ListOfStraws>();
    std::unique_ptr<StartMonadIterator> pSMI(
        pLink->getObjectBlock()->getSMI(pEE, U, Su, Su.first()));
    while (pEE->m_bContinue && pSMI->hasNext()) {
      ++pEE->m_startsTried;
      R_object_block(pEE, U, Su, pSMI->next(), pLink->getObjectBlock(), pList.get());
    }
    if (pList->isEmpty()) bFound = false;
    pResult->appendList(pList.release());
  }
  dropKeptObjects(pEE, bTopLevel, *pResult);
  return endBlocks(pEE, bCallback, bFound, std::move(pResult));
}

}  // namespace

namespace {

// Makes Su the substrate whose last monad within the database's monads
// R_substrate_last reads, found here once, for as long as its blocks are
// matched; the enclosing blocks' substrate is back afterwards.
class SubstrateScope {
 public:
  SubstrateScope(MQLExecEnv* pEE, const SetOfMonads& Su) : SubstrateScope(pEE) {
    monad_m last = 0;
    pEE->m_pSubstrate = nullptr;
    const bool bLast = R_substrate_last(pEE, Su, last);
    set(Su, last, bLast);
  }
  // Su whose last monad so cut is known already: `last`, or none.
  SubstrateScope(MQLExecEnv* pEE, const SetOfMonads& Su, monad_m last, bool bLast)
      : SubstrateScope(pEE) {
    set(Su, last, bLast);
  }
  SubstrateScope(const SubstrateScope&) = delete;
  SubstrateScope& operator=(const SubstrateScope&) = delete;
  ~SubstrateScope() {
    m_pEE->m_pSubstrate = m_pSaved;
    m_pEE->m_substrateLast = m_savedLast;
    m_pEE->m_bSubstrateLast = m_bSavedLast;
  }

 private:
  explicit SubstrateScope(MQLExecEnv* pEE)
      : m_pEE(pEE),
        m_pSaved(pEE->m_pSubstrate),
        m_savedLast(pEE->m_substrateLast),
        m_bSavedLast(pEE->m_bSubstrateLast) {}
  void set(const SetOfMonads& Su, monad_m last, bool bLast) {
    m_pEE->m_pSubstrate = &Su;
    m_pEE->m_substrateLast = last;
    m_pEE->m_bSubstrateLast = bLast;
  }

  MQLExecEnv* m_pEE;
  const SetOfMonads* m_pSaved;
  monad_m m_savedLast;
  bool m_bSavedLast;
};

}  // namespace

namespace {

// Makes `end` the substrate's last monad as parts that match no monad read
// it (MQLExecEnv::m_noMonadEnd) for as long as its blocks are matched.
class NoMonadScope {
 public:
  NoMonadScope(MQLExecEnv* pEE, monad_m end, bool bEnd)
      : m_pEE(pEE), m_savedEnd(pEE->m_noMonadEnd), m_bSavedEnd(pEE->m_bNoMonadEnd) {
    pEE->m_noMonadEnd = end;
    pEE->m_bNoMonadEnd = bEnd;
  }
  NoMonadScope(const NoMonadScope&) = delete;
  NoMonadScope& operator=(const NoMonadScope&) = delete;
  ~NoMonadScope() {
    m_pEE->m_noMonadEnd = m_savedEnd;
    m_pEE->m_bNoMonadEnd = m_bSavedEnd;
  }

 private:
  MQLExecEnv* m_pEE;
  monad_m m_savedEnd;
  bool m_bSavedEnd;
};

// Whether a straw found at Sm at the head of blocks places a part that
// matches no monad where none stands: a straw that consumes no monad stands
// at the substrate's first monad only (bStandsHere); the parts that end a
// straw consuming none stand right after what precedes them, or, moved on
// by "..", no further than one monad past the substrate's last (end).
bool misplaced(const Straw& straw, monad_m Sm, bool bStandsHere, monad_m end, bool bEnd) {
  if (!straw.endsWithNIL()) return false;
  bool bTakes = false;
  int64_t taken = 0;
  const MatchedObject* pLast = nullptr;
  StrawConstIterator entries(&straw);
  while (entries.hasNext()) {
    pLast = entries.next();
    if (pLast->isNIL()) continue;
    bTakes = true;
    taken = std::max<int64_t>(taken, pLast->getLast());
  }
  if (!bTakes && !bStandsHere) return true;
  const int64_t stands = int64_t{pLast->getFirst()} + 1;
  const int64_t after = bTakes ? taken + 1 : Sm;
  return stands != after && !(bEnd && stands <= int64_t{end} + 1);
}

}  // namespace

Sheaf* R_blocks(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, Blocks* pBlocks,
                bool bTopLevel, monad_m max_range) {
  SubstrateScope substrate(pEE, Su);
  const bool bCallback = bTopLevel && pEE->m_pCallback != nullptr;
  if (pBlocks->getUnorderedGroup() != nullptr) {
    return R_blocks_unordered(pEE, U, Su, pBlocks->getUnorderedGroup(), bTopLevel, bCallback);
  }
  BlockString* pBS = pBlocks->getBlockString();
  auto pResult = std::make_unique<ListOfStraws>();
  if (bCallback) {
    bool bKeep = true;
    pEE->m_bContinue = pEE->m_pCallback->startSheaf(bKeep);
    if (!pEE->m_bContinue) return endBlocks(pEE, bCallback, false, std::move(pResult));
  }
  // A match that consumes no monad stands at the substrate's first monad,
  // and what a match ends with that consumes none no further than one monad
  // past the substrate's last: the IN set cut at the database's last monad,
  // or the monads of the object or gap the blocks lie in.
  monad_m end = 0;
  bool bEnd = !Su.isEmpty();
  if (bTopLevel) {
    bEnd = R_substrate_last(pEE, Su, end);
  } else if (bEnd) {
    end = Su.last();
  }
  NoMonadScope noMonad(pEE, end, bEnd);
  // (Only a block string that may match no monad at all stands anywhere.)
  SetOfMonads stands;
  if (bEnd && pBS->mayMatchNoMonad()) stands.add(Su.first());
  std::unique_ptr<StartMonadIterator> pSMI(
      pBS->getSMI(pEE, U, Su, Su.first(), max_range, stands));
  bool bFound = false;
  const UsingRange* pRange = pBlocks->getUsingRange();
  int64_t count = 0;
  while (pEE->m_bContinue && pSMI->hasNext()) {
    const monad_m Sm = pSMI->next();
    ++pEE->m_startsTried;
    StrawList pFound(R_block_string(pEE, U, Su, Sm, max_range, pBS));
    const bool bStandsHere = bEnd && Sm == Su.first();
    pFound->dropIf([&](const Straw& straw) { return misplaced(straw, Sm, bStandsHere, end, bEnd); });
    if (pFound->isEmpty()) continue;
    bFound = true;
    bool bStop = false;
    if (pRange != nullptr) {
      pFound.reset(selectRange(std::move(pFound), *pRange, bTopLevel, count, bStop));
      if (bStop) break;
      if (pFound == nullptr) continue;
    }
    if (bCallback) {
      StrawList pBatch;
      if (pRange == nullptr) {
        pBatch = std::make_unique<ListOfStraws>();
        pBatch->appendRetrieved(pFound.release());
      } else {
        pBatch = std::move(pFound);
      }
      dropKeptObjects(pEE, bTopLevel, *pBatch);
      pEE->m_bContinue = pEE->m_pCallback->nextStraws(pBatch.get());
    } else if (pRange != nullptr) {
      pResult->appendList(pFound.release());
    } else {
      filterRetrieved(*pResult, std::move(pFound), bTopLevel);
    }
  }
  dropKeptObjects(pEE, bTopLevel, *pResult);
  return endBlocks(pEE, bCallback, bFound, std::move(pResult));
}

// ---- Block strings -------------------------------------------------------------

ListOfStraws* R_block_string(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                             monad_m Sm, monad_m max_range, BlockString* pBlockString) {
  // One alternative: its straws are the answer as they come.
  if (pBlockString->getOtherAlternatives() == nullptr) {
    return matchSequence(pEE, U, Su, Sm, max_range, pBlockString->getAlternative());
  }
  // Each alternative holds what it finds at Sm to its own blocks' rules, so
  // it answers here what it answers alone.
  auto pResult = std::make_unique<ListOfStraws>();
  for (BlockString* pBS = pBlockString; pBS != nullptr; pBS = pBS->getOtherAlternatives()) {
    pResult->appendList(matchSequence(pEE, U, Su, Sm, max_range, pBS->getAlternative()));
  }
  return pResult.release();
}

namespace {

// The rest after a straw of the first element: the optional gap the type
// step put between two elements lies between their monads, so after an
// element that matched no monad (its straw ends with a NIL entry) none is
// looked for: what follows stands where that element stands.
BlockString2* restAfter(const Straw& prefix, BlockString2* pRest) {
  if (pRest->isImplicitGap() && pRest->getRest() != nullptr && prefix.endsWithNIL()) {
    return pRest->getRest();
  }
  return pRest;
}

}  // namespace

ListOfStraws* R_block_string2(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                              monad_m Sm, monad_m max_range, BlockString2* pBS2) {
  if (ListOfStraws* pAfterNoGap = restAfterMissingGap(pEE, U, Su, Sm, max_range, pBS2)) {
    return pAfterNoGap;
  }
  StrawList pFirst(R_block_string1(pEE, U, Su, Sm, max_range, pBS2->getFirst()));
  // One straw first (the common case): the rest's list is the answer.
  SheafIterator single(pFirst.get());
  if (single.hasNext()) {
    Straw* pPrefix = single.next();
    if (!single.hasNext()) {
      pBS2->setPrefixStraw(pPrefix);
      StrawList pRest(matchSequence(pEE, U, Su, pPrefix->getLast() + 1, max_range,
                                    restAfter(*pPrefix, pBS2->getRest())));
      pBS2->setPrefixStraw(nullptr);
      prependToAll(*pPrefix, pRest.get());
      return pRest.release();
    }
  }
  auto pResult = std::make_unique<ListOfStraws>();
  SheafIterator it(pFirst.get());
  while (it.hasNext()) {
    Straw* pPrefix = it.next();
    pBS2->setPrefixStraw(pPrefix);
    // The prefix is read (by object references) only while the rest is
    // matched, and dropped with pFirst.
    prependAndMoveLast(*pPrefix,
                       matchSequence(pEE, U, Su, pPrefix->getLast() + 1, max_range,
                                     restAfter(*pPrefix, pBS2->getRest())),
                       pResult.get());
  }
  pBS2->setPrefixStraw(nullptr);
  return pResult.release();
}

ListOfStraws* R_block_string2_power_block(MQLExecEnv* pEE, const SetOfMonads& U,
                                          const SetOfMonads& Su, monad_m Sm, monad_m max_range,
                                          BlockString2* pBS2) {
  StrawList pFirst(R_block_string1(pEE, U, Su, Sm, max_range, pBS2->getFirst()));
  auto pResult = std::make_unique<ListOfStraws>();
  if (pFirst->isEmpty()) return pResult.release();
  const Power* pPower = pBS2->getPowerBlock();
  const monad_m hi = std::min(pPower->getHigh(), max_range);
  const monad_m lo = std::min(pPower->getLow(), hi);
  BlockString2* pAfter = pBS2->getRest()->getRest();
  if (pAfter == nullptr) {
    KORPEX_THROW(KorpexException,
                 "R_block_string2_power_block(): We should not have a .. at the end of "
                 "something!");
  }
  // Only what may match no monad at all stands with nothing after it.
  const bool bAfterStands = pAfter->mayMatchNoMonad();
  SheafIterator it(pFirst.get());
  while (it.hasNext()) {
    Straw* pPrefix = it.next();
    pBS2->setPrefixStraw(pPrefix);
    const monad_m last = pPrefix->getLast();
    // 64 bits: a limit near MAX_MONAD must not wrap around.
    const int64_t start64 = int64_t{last} + lo + 1;
    if (start64 > MAX_MONAD) continue;
    const monad_m start = static_cast<monad_m>(start64);
    // The monads skipped lie within U: after a prefix standing before U
    // (where an object overlapping it from below begins) only distance 0.
    const int64_t reach =
        !U.isEmpty() && int64_t{last} + 1 < int64_t{U.first()} ? int64_t{last} + 1 : int64_t{last} + 1 + hi;
    // What follows begins, consuming a monad, no further than Su's last
    // monad; what matches no monad with nothing after it stands no more
    // than one monad past the substrate's last (the monads skipped lie
    // within it), or right after the prefix.
    const int64_t limit = Su.isEmpty() ? start64 - 1 : std::min<int64_t>(reach, Su.last());
    SetOfMonads stands;
    if (bAfterStands && pEE->m_bNoMonadEnd) {
      const int64_t standsLast = std::min<int64_t>(reach, int64_t{pEE->m_noMonadEnd} + 1);
      if (standsLast >= start64) stands.add(start, static_cast<monad_m>(standsLast));
    }
    if (bAfterStands && lo == 0) stands.add(start);
    std::unique_ptr<StartMonadIterator> pSMI(
        pAfter->getSMI(pEE, U, Su, start, max_range, stands));
    // Everything found after this prefix, before the prefix goes in front.
    auto pFound = std::make_unique<ListOfStraws>();
    while (pSMI->hasNext()) {
      const monad_m m = pSMI->next();
      if (m > reach) break;
      // What overlaps the universe may begin before it; after the power
      // block nothing begins before its start.
      if (m < start) continue;
      ++pEE->m_startsTried;
      StrawList pAt(matchSequence(pEE, U, Su, m, max_range, pAfter));
      // Past Su's last monad only what matches no monad stands (and what
      // follows the bracket around it begins).
      if (m > limit) pAt->dropIf([](const Straw& straw) { return !takesNoMonad(straw); });
      pFound->appendList(pAt.release());
    }
    prependAndMoveLast(*pPrefix, pFound.release(), pResult.get());
  }
  pBS2->setPrefixStraw(nullptr);
  return pResult.release();
}

ListOfStraws* R_block_string1(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                              monad_m Sm, monad_m max_range, BlockString1* pBS1) {
  const SetOfMonads* pStar = pBS1->getStarSet();
  if (pStar == nullptr) return matchOnce(pEE, U, Su, Sm, max_range, pBS1->getBlockString0());
  StrawList pOnce(matchOnce(pEE, U, Su, Sm, max_range, pBS1->getBlockString0()));
  auto pResult = std::make_unique<ListOfStraws>();
  SOMConstIterator hint = pStar->constIterator();
  if (pStar->isMemberOf(0)) pResult->append(nilStraw(Sm));
  if (pOnce->isEmpty()) return pResult.release();
  // Each repetition grows from the straws of the one before. A repetition
  // the STAR set admits moves into the result, one it does not is held
  // apart; either way it is read in place, never copied, so that a large
  // answer is not held twice.
  StrawList pHeld;
  std::vector<const Straw*> previous;
  auto keep = [&](StrawList pList, bool bMember) {
    previous.clear();
    SheafIterator it(pList.get());
    while (it.hasNext()) previous.push_back(it.next());
    if (bMember) {
      pResult->appendList(pList.release());
      pHeld.reset();
    } else {
      pHeld = std::move(pList);
    }
  };
  keep(std::move(pOnce), pStar->isMemberOf(1));
  // A repetition that consumed no monad only repeats the straw it grew from
  // (an optional gap finding no gap, say); such straws are dropped, which
  // also ends a STAR over an element that can match without consuming any.
  for (int64_t count = 2; count <= pStar->last(); ++count) {
    auto pGrown = std::make_unique<ListOfStraws>();
    for (const Straw* pFrom : previous) {
      StrawList pNext(matchOnce(pEE, U, Su, pFrom->getLast() + 1, max_range,
                                pBS1->getBlockString0()));
      SheafIterator next(pNext.get());
      while (next.hasNext()) {
        Straw* pStraw = next.next();
        if (pStraw->getLast() <= pFrom->getLast()) continue;
        auto pCopy = std::make_unique<Straw>(*pStraw);
        pCopy->prependCopies(*pFrom);
        pGrown->append(pCopy.release());
      }
    }
    if (pGrown->isEmpty()) break;
    // The straws grown from stay alive until this repetition is kept.
    StrawList pOlder = std::move(pHeld);
    keep(std::move(pGrown), pStar->isMemberOfWithHint(static_cast<monad_m>(count), hint));
  }
  return pResult.release();
}

// ---- Single blocks -------------------------------------------------------------

ListOfStraws* R_block(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, monad_m Sm,
                      Block* pBlock) {
  auto pResult = std::make_unique<ListOfStraws>();
  switch (pBlock->getKind()) {
    case kOptGapBlock:
    case kGapBlock: {
      GapBlock* pGap = pBlock->getKind() == kOptGapBlock ? pBlock->getOptGapBlock()
                                                           : pBlock->getGapBlock();
      std::unique_ptr<MatchedObject> pEntry(
          R_gap_block(pEE, Su, Sm, pGap, pBlock->getKind() == kOptGapBlock ? NIL_mo : EMPTY_mo));
      if (pEntry != nullptr) appendStrawOf(pResult.get(), std::move(pEntry));
      break;
    }
    case kObjectBlock:
      R_object_block(pEE, U, Su, Sm, pBlock->getObjectBlock(), pResult.get());
      break;
    case kNotExistObjectBlock:
      matchNotExist(pEE, U, Su, Sm, pBlock, pResult.get());
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown object block kind");
  }
  return pResult.release();
}

MatchedObject* R_gap_block(MQLExecEnv* pEE, const SetOfMonads& Su, monad_m Sm,
                           GapBlock* pGapBlock, eMOKind mo_kind) {
  monad_m gapLast = 0;
  if (gapWithinDatabase(pEE, Su, Sm, gapLast)) {
    SetOfMonads gap;
    gap.add(Sm, gapLast);
    std::unique_ptr<Sheaf> pInner;
    if (pGapBlock->getInnerBlocks() != nullptr) {
      pInner.reset(innerBlocks(pEE, gap, gap, pGapBlock->getInnerBlocks()));
      if (pInner->isFail()) return nullptr;
    }
    const int retrieval = pGapBlock->getRetrieval();
    // The entry takes the inner sheaf over once it exists.
    auto pEntry = std::make_unique<MatchedObject>(gap, pGapBlock->getObjectBlockBase(),
                                                  retrieval != kRetrievalNoRetrieve,
                                                  retrieval == kRetrievalFocus, nullptr);
    pEntry->setSheaf(pInner.release());
    return pEntry.release();
  }
  if (mo_kind == EMPTY_mo) return nullptr;
  if (mo_kind == NIL_mo) return new MatchedObject(Sm - 1);
  KORPEX_THROW(KorpexException, "mo_kind was neither EMPTY_mo nor NIL_mo");
}

namespace {

// The inner blocks of an object or gap block. A failure in them passes on
// as it is, so that its kind, and with it its text (a PCRE error, the memory
// bound), reaches the statement.
Sheaf* innerBlocks(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                   Blocks* pBlocks) {
  return R_blocks(pEE, U, Su, pBlocks, false, MAX_MONAD);
}

bool firstLastHolds(int firstlast, monad_m Sm, const InstObject& object, const SetOfMonads& Su,
                    bool bHasLast, monad_m last) {
  switch (firstlast) {
    case kFirst:
      return Sm == Su.first();
    case kLast:
      return bHasLast && object.getLast() == last;
    case kFirstAndLast:
      return Sm == Su.first() && bHasLast && object.getLast() == last;
    case kNoFirstLast:
      return true;
    default:
      KORPEX_THROW(KorpexException, "Unknown first/last kind");
  }
}

}  // namespace

void R_object_block(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, monad_m Sm,
                    ObjectBlock* pObjectBlock, ListOfStraws* pResult) {
  // A block without a store lies inside one whose objects were never read
  // (none were found); it has nothing to match.
  if (pObjectBlock->getObjectStore() == nullptr) return;
  const Inst* pInst = pObjectBlock->getObjectStore()->getInst();
  InstIterator it;
  pInst->findObjectsStartingAt(Sm, it);
  MQLObject* pObject = pObjectBlock->getObject();
  const MonadSetRelationClause* pClause = pObjectBlock->getMSRC();
  // An object on its own monads lies within the database's monads: it ends
  // Su, and lies in U, as they read cut at the last monad, where Su reaches
  // past it. An object held by a named set may itself reach past, and is
  // measured against Su and U as written.
  monad_m last = Su.isEmpty() ? 0 : Su.last();
  bool bHasLast = !Su.isEmpty();
  const SetOfMonads* pU = &U;
  SetOfMonads cutU;
  if (bHasLast && !pEE->m_all_m_1.isEmpty() && last > pEE->m_all_m_1.last() &&
      pClause->isOwnMonads()) {
    bHasLast = R_substrate_last(pEE, Su, last);
    if (pClause->getUniverseOrSubstrate() == kMSRUniverse) {
      pU = bHasLast ? &R_cut_at(U, last, cutU) : &cutU;
    }
  }
  const int firstlast = pObjectBlock->getFirstLast();
  while (it.hasNext() && it.currentFirstMonad() == Sm) {
    const InstObject* pCandidate = it.next();
    if (!firstLastHolds(firstlast, Sm, *pCandidate, Su, bHasLast, last)) continue;
    // An object of one range is tested and recorded by its two ends; a set
    // is made only for an object of several ranges or for inner blocks (and
    // for a broken range, whose set refuses it as before).
    const bool bRange =
        pCandidate->getSOM() == nullptr && pCandidate->getFirst() <= pCandidate->getLast();
    SetOfMonads monads;
    if (!bRange) pCandidate->getMonads(monads);
    if (bRange ? !pClause->operation(pCandidate->getFirst(), pCandidate->getLast(), *pU, Su)
               : !pClause->operation(monads, *pU, Su)) {
      continue;
    }
    // The block's own copy of the values is read only through a reference
    // to the block (its AS name); the constraints read the candidate itself.
    if (!pObjectBlock->getObjectReferenceName().empty()) pObject->setValuesFromInstObject(*pCandidate);
    if (!pObjectBlock->storeDecidesConstraints() &&
        !R_feature_constraints(pEE, *pCandidate, pObjectBlock->getFeatureConstraints())) {
      continue;
    }
    std::unique_ptr<Sheaf> pInner;
    if (pObjectBlock->getInnerBlocks() != nullptr) {
      if (bRange) monads.add(pCandidate->getFirst(), pCandidate->getLast());
      SetOfMonads range;
      range.add(Sm, pCandidate->getLast());
      pInner.reset(innerBlocks(pEE, range, monads, pObjectBlock->getInnerBlocks()));
      if (pInner->isFail()) continue;
    }
    const ObjectBlockBase* pDescription = pObjectBlock->getDescriptionCopy();
    if (pDescription == nullptr) KORPEX_THROW(KorpexException, "ObjectBlockBase was 0");
    // The entry takes the inner sheaf over once it exists.
    auto pEntry =
        bRange ? std::make_unique<MatchedObject>(pCandidate->getID_D(), pCandidate->getFirst(),
                                                 pCandidate->getLast(), nullptr, pDescription)
               : std::make_unique<MatchedObject>(pCandidate->getID_D(), monads, nullptr,
                                                 pDescription);
    pEntry->setSheaf(pInner.release());
    // The retrieved values, read where the block's object keeps them.
    for (int i = 0; i < pObjectBlock->getNoOfFeatureRetrievalFeatures(); ++i) {
      const FeatureListMember* pFeature = pObjectBlock->getFeatureRetrievalFeature(i);
      pEntry->addOvexValue(static_cast<unsigned int>(pFeature->getOutputIndex()),
                           new OvexValue(pCandidate->getFeature(pFeature->getMQLObjectIndex())));
    }
    appendStrawOf(pResult, std::move(pEntry));
  }
}

namespace {

bool blocksUseReferences(const Blocks* pBlocks);

// Whether a feature constraint of the block or of a block inside it uses an
// object reference: then the block's answer depends on more than the region
// it is matched in.
bool objectBlockUsesReferences(const ObjectBlock* pObjectBlock) {
  const FFeatures* pConstraints = pObjectBlock->getFeatureConstraints();
  if (pConstraints != nullptr && pConstraints->hasObjectReferenceUsage()) return true;
  return blocksUseReferences(pObjectBlock->getInnerBlocks());
}

bool blockStringUsesReferences(const BlockString* pBS) {
  for (; pBS != nullptr; pBS = pBS->getOtherAlternatives()) {
    for (const BlockString2* pBS2 = pBS->getAlternative(); pBS2 != nullptr;
         pBS2 = pBS2->getRest()) {
      const BlockString0* pBS0 = pBS2->getFirst()->getBlockString0();
      if (pBS0->getBlockString() != nullptr) {
        if (blockStringUsesReferences(pBS0->getBlockString())) return true;
        continue;
      }
      const Block* pBlock = pBS0->getBlock();
      switch (pBlock->getKind()) {
        case kOptGapBlock:
        case kGapBlock:
          if (blocksUseReferences(pBlock->getAnyGapBlock()->getInnerBlocks())) return true;
          break;
        case kObjectBlock:
        case kNotExistObjectBlock:
          if (objectBlockUsesReferences(pBlock->getObjectBlock())) return true;
          break;
        default:
          break;
      }
    }
  }
  return false;
}

bool blocksUseReferences(const Blocks* pBlocks) {
  if (pBlocks == nullptr) return false;
  if (pBlocks->getBlockString() != nullptr) return blockStringUsesReferences(pBlocks->getBlockString());
  if (const UnorderedGroup* pGroup = pBlocks->getUnorderedGroup()) {
    for (const ObjectBlockString* pLink = pGroup->getObjectBlockString(); pLink != nullptr;
         pLink = pLink->getNext()) {
      if (objectBlockUsesReferences(pLink->getObjectBlock())) return true;
    }
  }
  return false;
}

// Whether the NOTEXIST block matches an object that begins at a monad of
// `starts` from `from` on. Only the monads where an object of the block's
// store begins can match, so the walk goes from object to object of the
// store, jumping over the stretches `starts` leaves out, never from monad to
// monad: a search from a start late in a long region costs what lies there.
bool notExistFindsWhereObjectsBegin(MQLExecEnv* pEE, const SetOfMonads& regionU,
                                    const SetOfMonads& regionSu, const SetOfMonads& starts,
                                    monad_m from, ObjectBlock* pObjectBlock) {
  const SetOfMonadsWithInst* pStore = pObjectBlock->getObjectStore();
  if (pStore == nullptr || starts.isEmpty() || from > starts.last()) return false;
  const Inst* pInst = pStore->getInst();
  SOMConstIterator ranges(&starts);
  InstIterator it(&pInst->getSkipList(), pInst->lowerBound(from));
  ListOfStraws scratch;
  while (it.hasNext()) {
    const monad_m m = it.currentFirstMonad();
    while (ranges.hasNext() && ranges.current().last() < m) ranges.next();
    if (!ranges.hasNext()) return false;
    const monad_m rangeFirst = ranges.current().first();
    if (m < rangeFirst) {
      it = InstIterator(&pInst->getSkipList(), pInst->lowerBound(rangeFirst));
      continue;
    }
    ++pEE->m_startsTried;
    R_object_block(pEE, regionU, regionSu, m, pObjectBlock, &scratch);
    if (!scratch.isEmpty()) return true;
    while (it.hasNext() && it.currentFirstMonad() == m) it.next();
  }
  return false;
}

// The block's start monads end at the database's last monad; past it an
// object of a named set may still lie in the region. Tried where the store's
// objects begin there: at the region's monads, as within the database (for
// OVERLAP at every monad from the last monad on, since such an object may
// begin before the region), never at every monad the region reaches.
bool notExistFindsPast(MQLExecEnv* pEE, const SetOfMonads& regionU, const SetOfMonads& regionSu,
                       ObjectBlock* pObjectBlock) {
  const SetOfMonads& M = pEE->m_all_m_1;
  const MonadSetRelationClause* pClause = pObjectBlock->getMSRC();
  if (M.isEmpty() || pClause->isOwnMonads()) return false;
  const monad_m from = M.last() + 1;
  SetOfMonads past;
  if (pClause->getOperation() != kMSROOverlap) {
    if (regionSu.isEmpty() || regionSu.last() < from) return false;
    SOMConstIterator it(&regionSu);
    while (it.hasNext()) {
      const MonadSetElement& r = it.next();
      if (r.last() >= from) past.add(std::max(r.first(), from), r.last());
    }
    return notExistFindsWhereObjectsBegin(pEE, regionU, regionSu, past, past.first(), pObjectBlock);
  }
  const monad_m to = regionU.isEmpty() ? regionSu.last() : std::max(regionU.last(), regionSu.last());
  if (from > to) return false;
  past.add(from, to);
  return notExistFindsWhereObjectsBegin(pEE, regionU, regionSu, past, from, pObjectBlock);
}

// Whether an object the NOTEXIST block describes lies in the region.
bool notExistFinds(MQLExecEnv* pEE, const SetOfMonads& regionU, const SetOfMonads& regionSu,
                   monad_m start, Block* pBlock) {
  ObjectBlock* pObjectBlock = pBlock->getObjectBlock();
  // A store that holds no object (a constraint nothing meets) has nothing
  // to find, wherever the search begins: neither its start monads nor its
  // memo are worth their making.
  const SetOfMonadsWithInst* pStore = pObjectBlock->getObjectStore();
  if (pStore == nullptr || !pStore->getInst()->begin().hasNext()) return false;
  NotExistMemo& memo = pObjectBlock->getNotExistMemo();
  if (memo.reuse == NotExistMemo::kUnknown) {
    memo.reuse = objectBlockUsesReferences(pObjectBlock) ? NotExistMemo::kNotReusable
                                                         : NotExistMemo::kReusable;
  }
  const bool bReusable = memo.reuse == NotExistMemo::kReusable;
  if (bReusable && memo.holds(regionU, regionSu, start)) return memo.found;
  bool bFound = false;
  // The block's start monads: its start-monad set from the first monad its
  // iterator yields on. Only an iterator over a set yields every monad of
  // the set it reports.
  std::unique_ptr<StartMonadIterator> pSMI(pBlock->getSMI(pEE, regionU, regionSu, start));
  if (dynamic_cast<const MonadSetStartMonadIterator*>(pSMI.get()) == nullptr) {
    KORPEX_THROW(KorpexException, "A NOTEXIST block's start monads are not a set of monads");
  }
  if (pSMI->hasNext()) {
    const monad_m from = pSMI->next();
    bFound = notExistFindsWhereObjectsBegin(pEE, regionU, regionSu, pSMI->getMonadSet(), from,
                                            pObjectBlock);
  }
  if (!bFound) bFound = notExistFindsPast(pEE, regionU, regionSu, pObjectBlock);
  if (bReusable) memo.remember(regionU, regionSu, start, bFound);
  return bFound;
}

// NOTEXIST: one straw with a NIL entry when no object the block describes
// lies in the region from Sm on (from the universe's start for the first
// block of its blocks), else nothing.
void matchNotExist(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su, monad_m Sm,
                   Block* pBlock, ListOfStraws* pResult) {
  const bool bFirst = pBlock->getObjectBlock()->isFirst();
  const SetOfMonads regionU = bFirst ? U : fromMonad(U, Sm);
  const SetOfMonads regionSu = bFirst ? Su : fromMonad(Su, Sm);
  const monad_m start = bFirst ? U.first() : Sm;
  // Nothing lies in an empty region.
  if (!regionSu.isEmpty()) {
    // Cut at the last monad, the region (Su, or Su from Sm on) ends where Su
    // so cut does, or holds nothing up to there: its candidates read that
    // end from Su's, not each from a walk of the region.
    monad_m last = 0;
    const bool bLast = R_substrate_last(pEE, Su, last);
    SubstrateScope region(pEE, regionSu, last, bLast && (bFirst || Sm <= last));
    if (notExistFinds(pEE, regionU, regionSu, start, pBlock)) return;
  }
  pResult->append(nilStraw(Sm));
}

}  // namespace

// ---- Feature constraints -------------------------------------------------------

namespace {

// The bindings of one candidate object. Their number is the product of the
// referenced blocks' matches, so they count toward the query's memory
// (query_memory.h) while they live: each binding at its own block and its
// slot in the list, taken twice for the list's room to grow.
class Bindings {
 public:
  Bindings() = default;
  Bindings(const Bindings&) = delete;
  Bindings& operator=(const Bindings&) = delete;
  Bindings(Bindings&& other) noexcept
      : m_list(std::move(other.m_list)), m_bytes(std::exchange(other.m_bytes, 0)) {}
  Bindings& operator=(Bindings&& other) noexcept {
    std::swap(m_list, other.m_list);
    std::swap(m_bytes, other.m_bytes);
    return *this;
  }
  ~Bindings() { query_memory::release(m_bytes); }

  bool empty() const { return m_list.empty(); }
  std::vector<ObjectReferenceBinding>::const_iterator begin() const { return m_list.begin(); }
  std::vector<ObjectReferenceBinding>::const_iterator end() const { return m_list.end(); }

  // Appends x with the slots that y fills put in (x's own slots stay
  // when y has none there).
  void append(const ObjectReferenceBinding& x, const ObjectReferenceBinding* y = nullptr) {
    const std::size_t n = x.size();
    const std::size_t bytes = query_memory::allocatedSize(n * sizeof(MatchedObject*)) +
                              2 * sizeof(ObjectReferenceBinding);
    query_memory::charge(bytes);
    m_bytes += bytes;
    ObjectReferenceBinding binding(x);
    if (y != nullptr) {
      for (std::size_t i = 0; i < n; ++i) {
        if ((*y)[i] != nullptr) binding[i] = (*y)[i];
      }
    }
    m_list.push_back(std::move(binding));
  }
  // Takes over every binding of the other list.
  void appendAll(Bindings&& other) {
    if (m_list.empty()) {
      *this = std::move(other);
      return;
    }
    m_list.insert(m_list.end(), std::make_move_iterator(other.m_list.begin()),
                  std::make_move_iterator(other.m_list.end()));
    m_bytes += std::exchange(other.m_bytes, 0);
  }

 private:
  std::vector<ObjectReferenceBinding> m_list;
  std::size_t m_bytes = 0;
};

// Every binding of P with the slots of every binding of Q filled in. Each
// object goes to the slot of its own block, so the order in which blocks
// and usages are written does not matter.
Bindings product(const Bindings& P, const Bindings& Q) {
  Bindings result;
  for (const ObjectReferenceBinding& x : P) {
    for (const ObjectReferenceBinding& y : Q) result.append(x, &y);
  }
  return result;
}

// P combined with Q; a side without bindings leaves the other as it is.
void combineInto(Bindings& P, Bindings&& Q) {
  if (Q.empty()) return;
  if (P.empty()) {
    P = std::move(Q);
    return;
  }
  P = product(P, Q);
}

// The bindings an entry offers: itself in its block's slot when the block
// is referenced, combined with those of each straw of its inner sheaf. A
// straw is one match of the inner blocks, so the objects of its entries
// are bound together; the straws are alternatives.
Bindings bindingsOf(const MatchedObject* pEntry, const FFeatures& features) {
  Bindings own;
  const ObjectBlockBase* pBlock = pEntry->getObjectBlock();
  const int position =
      pBlock != nullptr ? features.bindingPositionOf(pBlock->getNodeNumber()) : -1;
  if (position >= 0) {
    ObjectReferenceBinding binding(features.getReferencedBlocks().size(), nullptr);
    binding[static_cast<std::size_t>(position)] = const_cast<MatchedObject*>(pEntry);
    own.append(binding);
  }
  const Sheaf* pInner = pEntry->getSheaf();
  if (pInner == nullptr || pInner->isFail() || pInner->getList()->isEmpty()) return own;
  Bindings result;
  SheafConstIterator straws(pInner);
  while (straws.hasNext()) {
    Bindings below;
    StrawConstIterator entries(straws.next());
    while (entries.hasNext()) combineInto(below, bindingsOf(entries.next(), features));
    if (below.empty()) continue;
    result.appendAll(own.empty() ? std::move(below) : product(own, below));
  }
  // Straws that bind nothing below leave the entry bindable on its own.
  return result.empty() ? std::move(own) : std::move(result);
}

// A binding with a slot no object filled cannot make the constraints hold:
// a RANGE may leave an inner sheaf without the referenced block's objects.
bool isComplete(const ObjectReferenceBinding& binding) {
  return std::find(binding.begin(), binding.end(), nullptr) == binding.end();
}

}  // namespace

bool R_feature_constraints(MQLExecEnv*, const InstObject& object, FFeatures* pFeatures) {
  if (pFeatures == nullptr) return true;
  if (pFeatures->getUsages().empty()) return pFeatures->evaluate(object);
  Bindings bindings;
  for (BlockString2* pBS2 : pFeatures->getListedBlockStrings()) {
    const Straw* pPrefix = pBS2->getPrefixStraw();
    if (pPrefix == nullptr) continue;
    StrawConstIterator entries(pPrefix);
    while (entries.hasNext()) combineInto(bindings, bindingsOf(entries.next(), *pFeatures));
  }
  for (const ObjectReferenceBinding& binding : bindings) {
    if (isComplete(binding) && pFeatures->evaluate(object, &binding)) return true;
  }
  return false;
}
