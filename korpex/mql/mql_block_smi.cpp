// Where the elements of a block string can begin: the start-monad iterators
// of blocks.
#include <algorithm>
#include <utility>

#include "inst.h"
#include "korpex_exception.h"
#include "mql_R.h"
#include "mql_block.h"
#include "mql_execution_environment.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object_block.h"
#include "mql_start_monad_iterators.h"

namespace {

// Su within [low, high]; empty where the bounds form no range.
// The ranges of Su clipped to the bounds, in order: the intersection with
// the one range, without building that range as a set first.
SetOfMonads within(const SetOfMonads& Su, monad_m low, monad_m high) {
  SetOfMonads result;
  if (Su.isEmpty() || low > high) return result;
  SOMConstIterator it(&Su);
  while (it.hasNext()) {
    const MonadSetElement& r = it.next();
    if (r.first() > high) break;
    if (r.last() < low) continue;
    result.add(std::max(r.first(), low), std::min(r.last(), high));
  }
  return result;
}

}  // namespace

const SetOfMonads& R_cut_at(const SetOfMonads& som, monad_m e, SetOfMonads& cut) {
  if (som.isEmpty() || som.last() <= e) return som;
  cut = within(som, som.first(), e);
  return cut;
}

const SetOfMonads& R_within_database(const MQLExecEnv* pEE, const SetOfMonads& som,
                                     SetOfMonads& cut) {
  return pEE->m_all_m_1.isEmpty() ? som : R_cut_at(som, pEE->m_all_m_1.last(), cut);
}

bool R_substrate_last(const MQLExecEnv* pEE, const SetOfMonads& Su, monad_m& last) {
  if (Su.isEmpty()) return false;
  const SetOfMonads& M = pEE->m_all_m_1;
  if (M.isEmpty() || Su.last() <= M.last()) {
    last = Su.last();
    return true;
  }
  if (&Su == pEE->m_pSubstrate) {
    last = pEE->m_substrateLast;
    return pEE->m_bSubstrateLast;
  }
  // The last range that begins at or before M's last monad ends the cut.
  bool bFound = false;
  SOMConstIterator it(&Su);
  while (it.hasNext()) {
    const MonadSetElement& r = it.next();
    if (r.first() > M.last()) break;
    last = std::min(r.last(), M.last());
    bFound = true;
  }
  return bFound;
}

StartMonadIterator* Block::getSMI(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                                  monad_m Sm) {
  SetOfMonads cut;
  switch (m_kind) {
    case kOptGapBlock: {
      // U ends where Su does; where Su counts as cut, so does U.
      monad_m last = 0;
      if (!R_substrate_last(pEE, Su, last)) {
        return new MonadSetStartMonadIterator(SetOfMonads(), Sm, false);
      }
      return new MonadSetStartMonadIterator(R_cut_at(U, last, cut), Sm, false);
    }
    case kGapBlock:
      return new MonadSetStartMonadIterator(R_within_database(pEE, Su, cut), Sm, true);
    case kObjectBlock:
    case kNotExistObjectBlock:
      return m_pObjectBlock->getSMI(pEE, U, Su, Sm);
    case kPowerBlock:
      KORPEX_THROW(KorpexException,
                   "We should have handled Block::m_power_block higher up in the hierarchy!");
    default:
      KORPEX_THROW(KorpexException, "Unknown object block type");
  }
}

StartMonadIterator* ObjectBlock::getSMI(MQLExecEnv* pEE, const SetOfMonads& /*U*/,
                                        const SetOfMonads& Su, monad_m Sm) {
  const SetOfMonads& M = pEE->m_all_m_1;
  const monad_m L = getLargestObjectLength();
  const bool named = !m_pClause->isOwnMonads();
  SetOfMonads A;
  monad_m s = 1;
  // The last monad of the retrieval range; by default A's last monad.
  monad_m reachB = 0;
  // Bounds that would make a reversed range give no start monads.
  switch (m_pClause->getOperation()) {
    case kMSROPartOf:
      if (named) {
        A = within(Su, 1, MAX_MONAD);
      } else {
        s = std::max(Sm, M.first());
        A = within(Su, s, std::min(M.last(), Su.last()));
      }
      break;
    case kMSROStartsIn:
      // An object that starts in Su may end after it: the retrieval range
      // reaches as far as such an object can, so that the first candidate is
      // not skipped for lying partly outside Su.
      if (named) {
        A = within(Su, 1, MAX_MONAD);
        reachB = MAX_MONAD;
      } else {
        s = std::max(Sm, M.first());
        const monad_m reach = Su.last() > MAX_MONAD - L ? MAX_MONAD : Su.last() + L;
        reachB = std::min(reach, M.last());
        A = within(Su, s, reachB);
      }
      break;
    case kMSROOverlap: {
      monad_m e = MAX_MONAD;
      if (!named) {
        s = Sm - L > 0 ? Sm - L : 1;
        e = M.last();
      }
      if (Su.isEmpty()) {
        if (s <= e) A.add(s, e);
        break;
      }
      // A substrate (the IN set, or a named set) may reach past the
      // database's last monad, where no object lies: it counts as cut there,
      // or the reach up to e would be reversed and nothing found.
      SetOfMonads cut;
      const SetOfMonads& within_e = R_cut_at(Su, e, cut);
      if (!within_e.isEmpty() && s <= within_e.first()) {
        A = within_e;
        A.add(s, within_e.first());
        A.add(within_e.last(), e);
      }
      break;
    }
    default:
      KORPEX_THROW(KorpexException,
                   "Unknown object block monad set relation operator in Block::getSMI().");
  }
  SetOfMonads B;
  if (!A.isEmpty()) B.add(A.first(), std::max(A.last(), reachB));
  // A NOTEXIST block's search (notExistFinds) walks these monads up to the
  // database's last one, where objects on their own monads end, and reads
  // the objects of named sets past it from its store; where the block
  // stands is not read from here (BlockString0::getSMI).
  if (isNotExist()) {
    SetOfMonads cut;
    return new MonadSetStartMonadIterator(R_within_database(pEE, A, cut), s, false);
  }
  SetOfMonadsWithInst* pStore = R_inst(pEE, B, this, nullptr);
  // The block keeps the store it was given; a frozen Inst stays with it.
  if (pStore == getObjectStore()) pStore->getInst()->setFrozen(true);
  return new InstStartMonadIterator(pStore, std::move(B), std::move(A), s);
}
