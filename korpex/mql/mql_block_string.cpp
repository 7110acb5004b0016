/*
 * Checks a parsed block string, completes it with implicit gaps and finds the monads where it can
 * begin. A BlockString is one alternative of an OR, its BlockString2 nodes form a sequence, each
 * BlockString1 adds an optional repetition, and a BlockString0 holds a Block or a bracket, where
 * the layers start again. Order matters: weed checks the star chains, symbol builds the star sets
 * from them, and type inserts gap nodes. setFollow copies links that type changes, so it belongs
 * after type, and getSMI depends on both the star sets and those links. Returned iterators belong
 * to the caller.
 */
#include "mql_block_string.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "fast_monads.h"
#include "korpex_exception.h"
#include "mql_R.h"
#include "mql_block.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_gap_block.h"
#include "mql_monad_sets.h"
#include "mql_object_block.h"
#include "mql_start_monad_iterators.h"

namespace {

// Shared by BlockString0::weed and BlockString2::weed, which find the same error at different
// places in a sequence.
const char kTwoGaps[] =
    "Error: You cannot have two gap_blocks or opt_gap_blocks next to each other,\n"
    "       nor can you have an opt_gap_block next to a gap_block.\n";

// Start-monad iterators united; one alone is returned as it is, none gives
// an iterator without monads.
class Starts {
 public:
  // Takes ownership of pPart. The union is created only when a second part arrives, and the first
  // part is then moved into it ahead of the new one.
  void add(StartMonadIterator* pPart) {
    if (m_pUnion == nullptr && m_pFirst == nullptr) {
      m_pFirst.reset(pPart);
      return;
    }
    if (m_pUnion == nullptr) {
      m_pUnion = std::make_unique<UnionStartMonadIterator>();
      // The move empties m_pFirst, which is why the test above also looks at m_pUnion: a third
      // part would otherwise land in m_pFirst, and release, which prefers the union, would drop
      // it.
      m_pUnion->add(std::move(m_pFirst));
    }
    m_pUnion->add(std::unique_ptr<StartMonadIterator>(pPart));
  }
  // The caller owns the result. Sm matters only for the empty iterator that is made when nothing
  // was added.
  StartMonadIterator* release(monad_m Sm) {
    if (m_pUnion != nullptr) return m_pUnion.release();
    if (m_pFirst != nullptr) return m_pFirst.release();
    return new MonadSetStartMonadIterator(SetOfMonads(), Sm, false);
  }

 private:
  // At most one of these two is set between calls.
  std::unique_ptr<StartMonadIterator> m_pFirst;
  std::unique_ptr<UnionStartMonadIterator> m_pUnion;
};

// The alternatives of a bracket that stands after other elements are
// weeded as beginning their blocks, for the FIRST modifier; a NOTEXIST block
// at their head still searches from where it is matched, as with the
// bracket's one alternative alone, not from the blocks' start.
void notFirstAtHeads(BlockString* pBS) {
  for (; pBS != nullptr; pBS = pBS->getOtherAlternatives()) {
    BlockString0* pBS0 = pBS->getAlternative()->getFirst()->getBlockString0();
    // Only the first element of each alternative is of interest; if that is itself a bracket, the
    // search goes down to the heads of its alternatives.
    if (pBS0->getBlockString() != nullptr) {
      notFirstAtHeads(pBS0->getBlockString());
    } else if (pBS0->getBlock()->getKind() == kNotExistObjectBlock) {
      pBS0->getBlock()->getObjectBlock()->setFirst(false);
    }
  }
}

// The aggregateQuery loops treat whatever is not kAggregateOrdinary as innermost first, so other
// values have to be stopped before them.
void checkStrategy(int strategy) {
  if (strategy != kAggregateOrdinary && strategy != kAggregateInnermostFirst) {
    KORPEX_THROW(KorpexException, "Unknown aggregate query strategy");
  }
}

// The elements of a sequence, first to last.
template <class Node>
std::vector<Node*> sequenceOf(Node* pHead) {
  // The nodes are linked forwards only; the vector lets canUseInnermostFirst walk a sequence from
  // its end. A null head gives an empty vector.
  std::vector<Node*> nodes;
  for (Node* p = pHead; p != nullptr; p = p->getRest()) nodes.push_back(p);
  return nodes;
}

// The alternatives of an OR, in the order written.
template <class Node>
std::vector<Node*> alternativesOf(Node* pHead) {
  std::vector<Node*> nodes;
  for (Node* p = pHead; p != nullptr; p = p->getOtherAlternatives()) nodes.push_back(p);
  return nodes;
}

}  // namespace

//////////////////////////////////////////////////////////////////////////////
// Power

Power::Power(int limit) : m_low(0), m_high(limit) {}

// The bounds are inclusive distances in monads, and the constructor with one argument starts them
// at 0. Their order is not checked here but in Block::weed.
Power::Power(int low, int high) : m_low(low), m_high(high) {}

Power::~Power() {}

//////////////////////////////////////////////////////////////////////////////
// BlockString0

BlockString0::BlockString0(Block* pBlock) : m_pBlock(pBlock), m_pBlockString(nullptr) {}

BlockString0::BlockString0(BlockString* pBlockString)
    : m_pBlock(nullptr), m_pBlockString(pBlockString) {}

// Each constructor leaves one of the two pointers null, and deleting null does nothing.
BlockString0::~BlockString0() {
  delete m_pBlock;
  delete m_pBlockString;
}

// A bracket answers false here and in isPowerBlock, even if a gap is all it holds. The neighbour
// rules in weed and the implicit gaps in type thus treat a bracket as an element of its own kind.
bool BlockString0::isGapBlock() const { return m_pBlock != nullptr && m_pBlock->isGapBlock(); }

bool BlockString0::isPowerBlock() const {
  return m_pBlock != nullptr && m_pBlock->getKind() == kPowerBlock;
}

bool BlockString0::isObjectBlock() const {
  return m_pBlock != nullptr && m_pBlock->isObjectBlock();
}

// Unlike isPowerBlock, this looks into a bracket, so a power block hidden at the head of nested
// brackets is found as well.
bool BlockString0::startsWithPowerBlock() const {
  return m_pBlock != nullptr ? isPowerBlock() : m_pBlockString->startsWithPowerBlock();
}

bool BlockString0::hasObjectBlock() const {
  return m_pBlock != nullptr ? isObjectBlock() : m_pBlockString->hasObjectBlock();
}

bool BlockString0::mayMatchNoMonad() const {
  if (m_pBlock == nullptr) return m_pBlockString->mayMatchNoMonad();
  // A power block takes no monad of its own: it moves what follows on.
  if (m_pBlock->getKind() == kPowerBlock) return true;
  // An optional gap may be absent and a NOTEXIST block consumes nothing. A plain gap block and an
  // ordinary object block answer false.
  return m_pBlock->getKind() == kOptGapBlock || m_pBlock->getKind() == kNotExistObjectBlock;
}

void BlockString0::weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last,
                        bool prev_is_gap, bool prev_is_power, int enclosing_node) {
  if (m_pBlockString != nullptr) {
    // A bracket starts afresh: nothing stands before its first element.
    m_pBlockString->weed(pEE, bResult, is_first, is_last, false, false, enclosing_node);
    return;
  }
  // For an element with a successor, BlockString2::weed has already made this test and the next
  // one and stopped on failure. They take effect here for the last element of a sequence, so a
  // message is not written twice.
  if (isGapBlock() && prev_is_gap) {
    pEE->m_pError->append(kTwoGaps);
    bResult = false;
  }
  if (bResult && isPowerBlock() && prev_is_power) {
    pEE->m_pError->append(
        "Error: You cannot have two power blocks (i.e., \"..\") next to each other.\n");
    bResult = false;
  }
  // Must be skipped after a failure, because Block::weed can set bResult back to true for a power
  // block.
  if (bResult) m_pBlock->weed(pEE, bResult, is_first, is_last, enclosing_node);
}

bool BlockString0::symbol(MQLExecEnv* pEE, bool& bResult) {
  return m_pBlock != nullptr ? m_pBlock->symbol(pEE, bResult)
                             : m_pBlockString->symbol(pEE, bResult);
}

void BlockString0::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                          std::set<std::string>& declared) {
  if (m_pBlock != nullptr) {
    m_pBlock->symbolObjectReferences(pEE, bResult, declared);
  } else {
    m_pBlockString->symbolObjectReferences(pEE, bResult, declared);
  }
}

void BlockString0::resolveObjectReferences(MQLExecEnv* pEE) {
  if (m_pBlock != nullptr) {
    m_pBlock->resolveObjectReferences(pEE);
  } else {
    m_pBlockString->resolveObjectReferences(pEE);
  }
}

bool BlockString0::type(MQLExecEnv* pEE, int context_range_type, bool& bResult) {
  return m_pBlock != nullptr ? m_pBlock->type(pEE, context_range_type, bResult)
                             : m_pBlockString->type(pEE, context_range_type, bResult);
}

void BlockString0::collectMonadSetNames(std::set<std::string>& names) const {
  if (m_pBlock != nullptr) {
    m_pBlock->collectMonadSetNames(names);
  } else {
    m_pBlockString->collectMonadSetNames(names);
  }
}

bool BlockString0::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads,
                                  const SetOfMonads& in_set, int strategy,
                                  int largest_object_length, QueryTextMap& texts) {
  if (m_pBlock != nullptr) {
    return m_pBlock->aggregateQuery(pEE, pMonads, in_set, strategy, largest_object_length, texts);
  }
  return m_pBlockString->aggregateQuery(pEE, pMonads, in_set, strategy, largest_object_length,
                                        texts);
}

void BlockString0::makeAggregateQuery(QueryTextMap& texts, const std::string& prefix,
                                      OvexDB* pDB) {
  if (m_pBlock != nullptr) {
    m_pBlock->makeAggregateQuery(texts, prefix, pDB);
  } else {
    m_pBlockString->makeAggregateQuery(texts, prefix, pDB);
  }
}

void BlockString0::makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB) {
  if (m_pBlock != nullptr) {
    m_pBlock->makeInnermostFirstQuery(texts, out, pDB);
  } else {
    m_pBlockString->makeInnermostFirstQuery(texts, out, pDB);
  }
}

void BlockString0::canUseInnermostFirst(bool& bCanUse) {
  if (m_pBlock != nullptr) {
    m_pBlock->canUseInnermostFirst(bCanUse);
  } else {
    m_pBlockString->canUseInnermostFirst(bCanUse);
  }
}

void BlockString0::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  if (m_pBlock != nullptr) {
    m_pBlock->addObjectBlockBases(bases);
  } else {
    m_pBlockString->addObjectBlockBases(bases);
  }
}

// Gives the monads at which this element may begin, looking from Sm on. The caller owns the
// iterator.
StartMonadIterator* BlockString0::getSMI(MQLExecEnv* pEE, const SetOfMonads& U,
                                         const SetOfMonads& Su, monad_m Sm) {
  if (m_pBlockString != nullptr) return m_pBlockString->getSMI(pEE, U, Su, Sm);
  const SetOfMonads& M = pEE->m_all_m_1;
  switch (m_pBlock->getKind()) {
    case kObjectBlock: {
      // Where objects begin from Sm on: over Su from Sm to its end as one
      // range, so that an object the universe holds in a gap of Su right at
      // Sm is found, and no copy of Su is made; R_object_block holds each
      // candidate to the clause against Su itself.
      if (Su.isEmpty() || Su.last() < Sm) {
        return new MonadSetStartMonadIterator(SetOfMonads(), Sm, false);
      }
      // When Su begins at or after Sm there is nothing to cut off, and Su is handed on unchanged.
      if (Sm <= Su.first()) return m_pBlock->getSMI(pEE, U, Su, Sm);
      SetOfMonads from;
      // With Su = {1-3, 8-10} and Sm = 5 the range is 5-10. It covers 5-7, which Su lacks, so a
      // start found here is only a candidate until it has been matched against Su.
      from.add(Sm, Su.last());
      return m_pBlock->getSMI(pEE, U, from, Sm);
    }
    case kNotExistObjectBlock:
      // It consumes no monad: it stands where what follows it begins.
      return new MonadSetStartMonadIterator(SetOfMonads(), Sm, false);
    case kGapBlock:
    case kOptGapBlock:
      // A gap is matched whole, where it begins; past the database's last
      // monad Su counts as cut, and a cut set has no gap there.
      return new GapStartMonadIterator(Su, Sm, M.isEmpty() ? MAX_MONAD : M.last());
    // What is left is a power block, for which Block::getSMI throws. startsOfNext steps over a
    // power block before it asks for start monads.
    default:
      return m_pBlock->getSMI(pEE, U, Su, Sm);
  }
}

//////////////////////////////////////////////////////////////////////////////
// BlockString1

BlockString1::BlockString1(BlockString0* pBlockString0)
    : m_pBlockString0(pBlockString0), m_pStarSet(nullptr), m_pStarChain(nullptr) {}

// m_pStarSet stays null until symbol builds it from the chain, so a permitted repetition of zero
// is not visible to mayMatchNoMonad before that pass.
BlockString1::BlockString1(BlockString0* pBlockString0, MQLMonadSetElement* pStarChain)
    : m_pBlockString0(pBlockString0), m_pStarSet(nullptr), m_pStarChain(pStarChain) {}

BlockString1::~BlockString1() {
  delete m_pBlockString0;
  delete m_pStarSet;
  delete m_pStarChain;
}

bool BlockString1::startsWithPowerBlock() const { return m_pBlockString0->startsWithPowerBlock(); }

bool BlockString1::hasObjectBlock() const { return m_pBlockString0->hasObjectBlock(); }

// True if the star set contains 0, as {0-3} does, or if the element itself can match without a
// monad. A null star set means the element is not repeated.
bool BlockString1::mayMatchNoMonad() const {
  return (m_pStarSet != nullptr && m_pStarSet->isMemberOf(0)) ||
         m_pBlockString0->mayMatchNoMonad();
}

void BlockString1::weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last,
                        bool prev_is_gap, bool prev_is_power, int enclosing_node) {
  m_pBlockString0->weed(pEE, bResult, is_first, is_last, prev_is_gap, prev_is_power,
                        enclosing_node);
  if (!bResult || m_pStarChain == nullptr) return;
  // Zero repetitions are allowed, so only the order of each range is checked.
  MQLMonadSetElement::weed(m_pStarChain, pEE, false, bResult);
  if (!bResult) {
    pEE->m_pError->append(
        "An error occurred in weeding the monad set related to a * (STAR) construct.");
    return;
  }
  // The two rules below concern a star written directly on an object block. A bracket has no Block
  // and leaves here, whatever it holds, and so does a block without an object block.
  Block* pBlock = m_pBlockString0->getBlock();
  ObjectBlock* pObjectBlock = pBlock != nullptr ? pBlock->getObjectBlock() : nullptr;
  if (pObjectBlock == nullptr) return;
  if (!pObjectBlock->getObjectReferenceName().empty()) {
    pEE->m_pError->append(
        "You may not have an object reference on an object block with a * operator.\n");
    bResult = false;
  } else if (pObjectBlock->isNotExist()) {
    pEE->m_pError->append("You may not have a NOTEXIST on an object block with a * operator.\n");
    bResult = false;
  }
}

bool BlockString1::symbol(MQLExecEnv* pEE, bool& bResult) {
  if (m_pStarChain != nullptr) {
    // The set is replaced, not extended, so running the pass again neither leaks the old set nor
    // mixes it with the new one. The chain is kept as the source.
    delete m_pStarSet;
    m_pStarSet = new SetOfMonads();
    MQLMonadSetElement::monadsBuildSet(m_pStarChain, *m_pStarSet);
  }
  return m_pBlockString0->symbol(pEE, bResult);
}

void BlockString1::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                          std::set<std::string>& declared) {
  if (m_pStarChain != nullptr) {
    // What a repeated element declares does not leave it.
    std::set<std::string> inside(declared);
    // The copy starts with the names declared earlier, so the repeated element can refer to those.
    m_pBlockString0->symbolObjectReferences(pEE, bResult, inside);
  } else {
    m_pBlockString0->symbolObjectReferences(pEE, bResult, declared);
  }
}

void BlockString1::resolveObjectReferences(MQLExecEnv* pEE) {
  m_pBlockString0->resolveObjectReferences(pEE);
}

bool BlockString1::type(MQLExecEnv* pEE, int context_range_type, bool& bResult) {
  return m_pBlockString0->type(pEE, context_range_type, bResult);
}

void BlockString1::collectMonadSetNames(std::set<std::string>& names) const {
  m_pBlockString0->collectMonadSetNames(names);
}

bool BlockString1::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads,
                                  const SetOfMonads& in_set, int strategy,
                                  int largest_object_length, QueryTextMap& texts) {
  return m_pBlockString0->aggregateQuery(pEE, pMonads, in_set, strategy, largest_object_length,
                                         texts);
}

void BlockString1::makeAggregateQuery(QueryTextMap& texts, const std::string& prefix,
                                      OvexDB* pDB) {
  m_pBlockString0->makeAggregateQuery(texts, prefix, pDB);
}

void BlockString1::makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB) {
  m_pBlockString0->makeInnermostFirstQuery(texts, out, pDB);
}

void BlockString1::canUseInnermostFirst(bool& bCanUse) {
  m_pBlockString0->canUseInnermostFirst(bCanUse);
}

void BlockString1::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  m_pBlockString0->addObjectBlockBases(bases);
}

// A repeated element begins where its first repetition begins, so the starts of the plain element
// are enough. The case of zero repetitions is handled in BlockString2::getSMI by way of
// mayMatchNoMonad.
StartMonadIterator* BlockString1::getSMI(MQLExecEnv* pEE, const SetOfMonads& U,
                                         const SetOfMonads& Su, monad_m Sm) {
  if (m_pStarChain == nullptr) return m_pBlockString0->getSMI(pEE, U, Su, Sm);
  // The end of a repeated bracket's alternatives asks where the next
  // repetition begins (BlockString2::getRepeats): while these very starts
  // are being found, that adds nothing more.
  if (m_bFindingStarts) return new MonadSetStartMonadIterator(SetOfMonads(), Sm, false);
  // Clears the flag on every way out, including an exception from the search below. Were it left
  // set, later calls would find no starts at all.
  struct Finding {
    bool& flag;
    ~Finding() { flag = false; }
  } finding{m_bFindingStarts};
  // If the last element of the bracket may match no monad, BlockString2::getSMI asks this same
  // BlockString1 for its starts again. The flag ends that second call at once, where it would
  // otherwise recurse without end.
  m_bFindingStarts = true;
  return m_pBlockString0->getSMI(pEE, U, Su, Sm);
}

//////////////////////////////////////////////////////////////////////////////
// BlockString2

BlockString2::BlockString2(BlockString1* pFirst) : BlockString2(pFirst, nullptr, false) {}

// Takes ownership of pFirst and pRest. bAdjacent concerns the join between this element and the
// next and keeps type from putting an implicit gap there. The enclosing node is -1 until weed sets
// it.
BlockString2::BlockString2(BlockString1* pFirst, BlockString2* pRest, bool bAdjacent)
    : QueryNode(kQNBlockString2),
      m_pFirst(pFirst),
      m_pRest(pRest),
      m_bAdjacent(bAdjacent),
      m_enclosing_node(-1),
      m_pPrefixStraw(nullptr) {}

// Frees the element and the rest of the sequence. m_pFollow and m_repeats only point to nodes
// owned elsewhere and are left alone.
BlockString2::~BlockString2() {
  delete m_pFirst;
  BlockString2* pRest = m_pRest;
  while (pRest != nullptr) {
    BlockString2* pNext = pRest->m_pRest;
    // Each node is detached before it is deleted, so its destructor has no rest to free and the
    // loop keeps sole charge of the chain.
    pRest->m_pRest = nullptr;
    delete pRest;
    pRest = pNext;
  }
}

// Asks about the element after this one, not about this one, and throws if there is none.
bool BlockString2::nextIsPowerBlock() const {
  if (m_pRest == nullptr) {
    KORPEX_THROW(KorpexException,
                 "BlockString2::nextIsPowerBlock() should not be called if this is not a "
                 "sequence!");
  }
  return m_pRest->m_pFirst->getBlockString0()->isPowerBlock();
}

// Also looks at the element after this one. It throws if there is no such element, if it is a
// bracket, or if it is another kind of block, so nextIsPowerBlock has to be true first. The Power
// still belongs to its block.
const Power* BlockString2::getPowerBlock() const {
  if (m_pRest == nullptr) {
    KORPEX_THROW(KorpexException,
                 "BlockString2::getPowerBlock() should not be called if this is not a sequence!");
  }
  const Block* pBlock = m_pRest->m_pFirst->getBlockString0()->getBlock();
  if (pBlock == nullptr) {
    KORPEX_THROW(KorpexException,
                 "BlockString2::getPowerBlock() should not be called if this is not a "
                 "sequence\nwith a power block at the beginning.");
  }
  if (pBlock->getPower() == nullptr) {
    KORPEX_THROW(KorpexException, "BlockString2::getPowerBlock(): block should be a power block!");
  }
  return pBlock->getPower();
}

bool BlockString2::startsWithPowerBlock() const { return m_pFirst->startsWithPowerBlock(); }

bool BlockString2::hasObjectBlock() const {
  for (const BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    if (p->m_pFirst->hasObjectBlock()) return true;
  }
  return false;
}

// Every element has to be able to match nothing: one ordinary object block without a zero
// repetition makes the whole sequence consume monads.
bool BlockString2::mayMatchNoMonad() const {
  for (const BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    if (!p->m_pFirst->mayMatchNoMonad()) return false;
  }
  return true;
}

// The sequence is walked in a loop rather than by recursion, so that a long
// sequence costs no stack; the flags each element receives are the ones the
// recursive rule gives it.
void BlockString2::weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last,
                        bool prev_is_gap, bool prev_is_power, int enclosing_node) {
  BlockString2* p = this;
  while (p != nullptr) {
    // The node is registered before its number is read below. That number becomes the enclosing
    // node of the element, while the node itself records the one passed in by the caller.
    pEE->addNode(p);
    p->m_enclosing_node = enclosing_node;
    BlockString0* pElement = p->m_pFirst->getBlockString0();
    const bool gap = pElement->isGapBlock();
    const bool power = pElement->isPowerBlock();
    if (p->m_pRest == nullptr) {
      p->m_pFirst->weed(pEE, bResult, is_first, is_last, prev_is_gap, prev_is_power,
                        p->getNodeNumber());
      // Block::weed refuses a power block only at the ends it is told about. In a bracket followed
      // by another element is_last is false, so a power block closing that bracket, after some
      // other element, would pass without this test.
      if (bResult && power) {
        pEE->m_pError->append("Error: You cannot have a power block (i.e., \"..\") at the end!\n");
        bResult = false;
      }
      return;
    }
    if (gap && prev_is_gap) {
      pEE->m_pError->append(kTwoGaps);
      bResult = false;
    }
    if (power && prev_is_power) {
      pEE->m_pError->append(
          "Error: You cannot have two power blocks (i.e., \"..\") next to each other!\n");
      bResult = false;
    }
    // The element must not be weeded after a neighbour error, since that could overwrite bResult.
    if (!bResult) return;
    // Something follows this element, so it is not last, whatever the caller said about the
    // sequence as a whole.
    p->m_pFirst->weed(pEE, bResult, is_first, false, prev_is_gap, prev_is_power,
                      p->getNodeNumber());
    if (!bResult) return;
    // The caller's flags hold for the first element alone; from here on each element is judged by
    // the one just before it.
    is_first = false;
    prev_is_gap = gap;
    prev_is_power = power;
    p = p->m_pRest;
  }
}

bool BlockString2::symbol(MQLExecEnv* pEE, bool& bResult) {
  for (BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    if (!p->m_pFirst->symbol(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  return true;
}

void BlockString2::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                          std::set<std::string>& declared) {
  // The walk goes from first to last with one shared set, so an element can refer to names
  // declared before it, but not to those declared after it.
  for (BlockString2* p = this; p != nullptr && bResult; p = p->m_pRest) {
    p->m_pFirst->symbolObjectReferences(pEE, bResult, declared);
  }
}

void BlockString2::resolveObjectReferences(MQLExecEnv* pEE) {
  for (BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    p->m_pFirst->resolveObjectReferences(pEE);
  }
}

namespace {

// Whether an element is a single gap, optional gap or power block.
bool isGapOrPower(const BlockString1* pElement) {
  const BlockString0* p = pElement->getBlockString0();
  return p->isGapBlock() || p->isPowerBlock();
}

}  // namespace

// Types each element and links implicit optional gaps into the sequence where the context allows
// them. A second run adds no further gaps, because the inserted ones then count as neighbours that
// are gaps.
bool BlockString2::type(MQLExecEnv* pEE, int context_range_type, bool& bResult) {
  for (BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    if (!p->m_pFirst->type(pEE, context_range_type, bResult)) return false;
    if (!bResult) return true;
    BlockString2* pRest = p->m_pRest;
    if (pRest == nullptr) break;
    // Where the context's objects may have gaps, two elements written one
    // after the other (without "!") may have one whole gap between them.
    if (context_range_type == 0 && !isGapOrPower(p->m_pFirst) && !isGapOrPower(pRest->m_pFirst) &&
        !p->m_bAdjacent) {
      Block* pGap = new Block(new OptGapBlock(kRetrievalNoRetrieve, new std::string(), nullptr));
      // The new node takes over pRest: a sequence A, B becomes A, gap, B. No adjacency is recorded
      // between the gap and B.
      BlockString2* pImplicit = new BlockString2(new BlockString1(new BlockString0(pGap)), pRest,
                                                 false);
      // weed does not visit this node, so the enclosing node it would have set is copied from the
      // neighbour.
      pImplicit->m_enclosing_node = p->m_enclosing_node;
      pImplicit->m_bImplicitGap = true;
      // pRest already hangs from the new node, so overwriting the link loses nothing.
      p->m_pRest = pImplicit;
      p = pImplicit;  // the loop goes on with the old rest
    }
  }
  return true;
}

void BlockString2::collectMonadSetNames(std::set<std::string>& names) const {
  for (const BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    p->m_pFirst->collectMonadSetNames(names);
  }
}

// Runs the elements one after the other and stops at the first that returns false. What they find
// is united in pMonads, which may be null if no monads are wanted.
bool BlockString2::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads,
                                  const SetOfMonads& in_set, int strategy,
                                  int largest_object_length, QueryTextMap& texts) {
  checkStrategy(strategy);
  for (BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    if (strategy == kAggregateOrdinary) {
      if (!p->m_pFirst->aggregateQuery(pEE, pMonads, in_set, strategy, largest_object_length,
                                       texts)) {
        return false;
      }
    } else {
      // A fresh set for each element, so that under this strategy an element does not see the
      // monads collected from those before it. With the ordinary strategy all elements share the
      // caller's set.
      FastSetOfMonads found;
      if (!p->m_pFirst->aggregateQuery(pEE, pMonads != nullptr ? &found : nullptr, in_set, strategy, largest_object_length,
                                       texts)) {
        return false;
      }
      if (pMonads != nullptr) pMonads->unionWith(std::move(found));
    }
  }
  return true;
}

void BlockString2::makeAggregateQuery(QueryTextMap& texts, const std::string& prefix,
                                      OvexDB* pDB) {
  for (BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    p->m_pFirst->makeAggregateQuery(texts, prefix, pDB);
  }
}

// Replaces whatever out held with the texts of the elements joined by semicolons. An element with
// an empty text still leaves its separator: a, nothing and c give "a;;c".
void BlockString2::makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB) {
  out.clear();
  for (BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    std::string text;
    p->m_pFirst->makeInnermostFirstQuery(texts, text, pDB);
    if (p != this) out += ";";
    out += text;
  }
}

// Can only lower bCanUse; if it comes in as false, the elements are not asked.
void BlockString2::canUseInnermostFirst(bool& bCanUse) {
  const std::vector<BlockString2*> elements = sequenceOf(this);
  // Every sequence must end with an element that holds an object block.
  std::size_t last_with_object_block = elements.size();
  // The index is tested before it is decremented, so the unsigned counter visits 2, 1, 0 for three
  // elements and the loop ends without using a wrapped index.
  for (std::size_t i = elements.size(); i-- > 0;) {
    if (elements[i]->m_pFirst->hasObjectBlock()) {
      last_with_object_block = i;
      break;
    }
  }
  for (std::size_t i = 0; i < elements.size() && bCanUse; ++i) {
    // The size of the sequence stands for no object block found. For an object block followed by a
    // gap the last one is at index 0, so the gap at index 1 rules the strategy out.
    if (last_with_object_block == elements.size() || i > last_with_object_block) {
      bCanUse = false;
    } else if (elements[i]->m_pFirst->hasStar()) {
      bCanUse = false;
    } else {
      elements[i]->m_pFirst->canUseInnermostFirst(bCanUse);
    }
  }
}

void BlockString2::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  for (BlockString2* p = this; p != nullptr; p = p->m_pRest) {
    p->m_pFirst->addObjectBlockBases(bases);
  }
}

namespace {

// Where a sequence begins that may begin with a power block (what follows
// a bracket may): past the power block, each distance before where what
// follows it begins; else the sequence's own start monads.
StartMonadIterator* startsOfNext(MQLExecEnv* pEE, const SetOfMonads& U, const SetOfMonads& Su,
                                 monad_m Sm, monad_m max_range, const SetOfMonads& stands,
                                 BlockString2* pNext) {
  const BlockString0* pHead = pNext->getFirst()->getBlockString0();
  // A power block with nothing behind it has no element to measure back from, so this case is left
  // to the ordinary search.
  if (!pHead->isPowerBlock() || pNext->getRest() == nullptr) {
    return pNext->getSMI(pEE, U, Su, Sm, max_range, stands);
  }
  // The monads skipped lie after Sm.
  const Power* pPower = pHead->getBlock()->getPower();
  // max_range caps the distance. With a power block of 2 to 5 and a max_range of 3, hi is 3 and lo
  // is 2; if the next element begins at 20, this one can stand at 17 to 18.
  const int64_t hi = std::min(pPower->getHigh(), max_range);
  // Held to hi, so that the two distances cannot form a reversed range.
  const int64_t lo = std::min<int64_t>(pPower->getLow(), hi);
  // Added in 64 bits, because Sm close to MAX_MONAD plus a large distance may not fit in a
  // monad_m. Past MAX_MONAD nothing can follow, and pairs stays empty.
  const int64_t from64 = int64_t{Sm} + lo;
  std::vector<monad_m> pairs;
  if (from64 <= MAX_MONAD) {
    // The rest is asked with an empty stands set: those monads are added further down as they are,
    // not moved back by the distance.
    std::unique_ptr<StartMonadIterator> pAfter(pNext->getRest()->getSMI(
        pEE, U, Su, static_cast<monad_m>(from64), max_range, SetOfMonads()));
    // Ranges [m - hi, m - lo] come in ascending order: merged as they come.
    while (pAfter->hasNext()) {
      const int64_t m = pAfter->next();
      // What follows may begin before Sm (an object overlapping the
      // substrate from below): at distance 0 the element stands there too,
      // as with "!"; no other distance, the monads skipped lying after Sm.
      if (m < Sm) {
        if (lo == 0) {
          // pairs holds first and last monads alternately, so a single monad is written twice.
          pairs.push_back(static_cast<monad_m>(m));
          pairs.push_back(static_cast<monad_m>(m));
        }
        continue;
      }
      // Monads before Sm are cut off. With Sm = 10, distances 2 to 3 and a follower at 12, the
      // range 9-10 becomes 10-10.
      const int64_t first = std::max<int64_t>(Sm, m - hi);
      const int64_t last = m - lo;
      // A follower closer than the smallest distance leaves nothing: with Sm = 10, lo = 2 and m =
      // 11, the range would run from 10 to 9.
      if (last < first) continue;
      // Ranges that touch are joined as well as those that overlap, so 17-18 followed by 19-20
      // becomes 17-20. This works only because the followers arrive in ascending order. The
      // addition is done in 64 bits so that it cannot overflow.
      if (!pairs.empty() && first <= int64_t{pairs.back()} + 1) {
        pairs.back() = std::max<monad_m>(pairs.back(), static_cast<monad_m>(last));
      } else {
        pairs.push_back(static_cast<monad_m>(first));
        pairs.push_back(static_cast<monad_m>(last));
      }
    }
  }
  Starts starts;
  // Two entries make one range. The lower bound is taken from the first range where that lies
  // before Sm, which can happen at distance 0.
  starts.add(new MonadSetStartMonadIterator(
      SetOfMonads(static_cast<int>(pairs.size() / 2), pairs.data()),
      pairs.empty() ? Sm : std::min(Sm, pairs.front()), false));
  // Where everything from here on matches no monad.
  if (!stands.isEmpty()) starts.add(new MonadSetStartMonadIterator(stands, Sm, false));
  return starts.release(Sm);
}

}  // namespace

// Unites the starts of the first element with those of whatever can take its place when it matches
// no monad. max_range caps the distances of power blocks crossed on the way, and stands lists the
// monads where a match of nothing at all is allowed.
StartMonadIterator* BlockString2::getSMI(MQLExecEnv* pEE, const SetOfMonads& U,
                                         const SetOfMonads& Su, monad_m Sm, monad_m max_range,
                                         const SetOfMonads& stands) {
  // A first element that matches no monad stands where what follows it
  // begins: the rest, or at the end what follows the bracket around it, or
  // with nothing after it where the caller says. A bracket's alternatives
  // reach what follows the bracket themselves (each across its own power
  // blocks, and to where the caller says), unless none of the bracket may
  // stand there.
  const SetOfMonads* pStar = m_pFirst->getStarSet();
  BlockString* pBracket = m_pFirst->getBlockString0()->getBlockString();
  // True for a bracket that has to occur at least once. Its alternatives follow m_pFollow to what
  // comes after the bracket, so that part need not be added again below.
  const bool bReached = pBracket != nullptr && (pStar == nullptr || !pStar->isMemberOf(0));
  Starts starts;
  if (bReached && !stands.isEmpty()) {
    // The overload with max_range and stands is needed here, since the shorter one gives its
    // alternatives an empty stands set.
    starts.add(pBracket->getSMI(pEE, U, Su, Sm, max_range, stands));
  } else {
    starts.add(m_pFirst->getSMI(pEE, U, Su, Sm));
  }
  // An element that has to take a monad fixes where the sequence begins, so later elements cannot
  // add a start.
  if (!m_pFirst->mayMatchNoMonad()) return starts.release(Sm);
  // Within a sequence the next element decides; m_pFollow matters only at its end, where it leads
  // out of the bracket.
  BlockString2* pNext = m_pRest != nullptr ? m_pRest : m_pFollow;
  if (pNext != nullptr) {
    // The next element may be a power block, whose distances startsOfNext takes into account.
    if (!bReached) starts.add(startsOfNext(pEE, U, Su, Sm, max_range, stands, pNext));
  } else if (!stands.isEmpty()) {
    starts.add(new MonadSetStartMonadIterator(stands, Sm, false));
  }
  // The next repetition of a repeated bracket around it begins where that
  // element begins.
  if (m_pRest == nullptr) {
    // Only the end of a sequence can be followed directly by another repetition. A repeated
    // element whose starts are already being sought answers with an empty iterator, which ends the
    // circle.
    for (BlockString1* pRepeated : m_repeats) starts.add(pRepeated->getSMI(pEE, U, Su, Sm));
  }
  return starts.release(Sm);
}

//////////////////////////////////////////////////////////////////////////////
// BlockString

BlockString::BlockString(BlockString2* pAlternative) : BlockString(pAlternative, nullptr) {}

BlockString::BlockString(BlockString2* pAlternative, BlockString* pOtherAlternatives)
    : m_pAlternative(pAlternative), m_pOtherAlternatives(pOtherAlternatives) {}

// Frees this alternative, then detaches and deletes the others one by one, so a long OR does not
// nest destructor calls.
BlockString::~BlockString() {
  delete m_pAlternative;
  BlockString* pOther = m_pOtherAlternatives;
  while (pOther != nullptr) {
    BlockString* pNext = pOther->m_pOtherAlternatives;
    pOther->m_pOtherAlternatives = nullptr;
    delete pOther;
    pOther = pNext;
  }
}

bool BlockString::startsWithPowerBlock() const {
  for (const BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    if (p->m_pAlternative->startsWithPowerBlock()) return true;
  }
  return false;
}

bool BlockString::hasObjectBlock() const {
  for (const BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    if (p->m_pAlternative->hasObjectBlock()) return true;
  }
  return false;
}

// One alternative that can match nothing is enough, whereas within a sequence all elements must be
// able to.
bool BlockString::mayMatchNoMonad() const {
  for (const BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    if (p->m_pAlternative->mayMatchNoMonad()) return true;
  }
  return false;
}

void BlockString::weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last,
                       bool prev_is_gap, bool prev_is_power, int enclosing_node) {
  // Tested before anything else and for all alternatives, including heads hidden in nested
  // brackets, so a power block in this place is reported with this message.
  if (startsWithPowerBlock()) {
    pEE->m_pError->append(
        "The first block in a context cannot be a power block (i.e., \"..\").\n");
    bResult = false;
    return;
  }
  if (m_pOtherAlternatives == nullptr) {
    // A single alternative is an ordinary part of its surroundings and keeps the position flags it
    // was given.
    m_pAlternative->weed(pEE, bResult, is_first, is_last, prev_is_gap, prev_is_power,
                         enclosing_node);
    return;
  }
  // Each alternative of an OR stands alone in its context.
  for (BlockString* p = this; p != nullptr && bResult; p = p->m_pOtherAlternatives) {
    // Each alternative is told that it is both first and last, so a power block at either of its
    // ends is refused even if the bracket stands in the middle of a sequence.
    p->m_pAlternative->weed(pEE, bResult, true, true, false, false, enclosing_node);
  }
  // Has to come after the loop, which weeded the heads as first blocks.
  if (!is_first) notFirstAtHeads(this);
}

bool BlockString::symbol(MQLExecEnv* pEE, bool& bResult) {
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    if (!p->m_pAlternative->symbol(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  return true;
}

void BlockString::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                         std::set<std::string>& declared) {
  if (m_pOtherAlternatives == nullptr) {
    m_pAlternative->symbolObjectReferences(pEE, bResult, declared);
    return;
  }
  // An OR is an export barrier: each alternative sees the names declared
  // before it, and nothing declared inside leaves it.
  for (BlockString* p = this; p != nullptr && bResult; p = p->m_pOtherAlternatives) {
    std::set<std::string> inside(declared);
    p->m_pAlternative->symbolObjectReferences(pEE, bResult, inside);
  }
}

void BlockString::resolveObjectReferences(MQLExecEnv* pEE) {
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    p->m_pAlternative->resolveObjectReferences(pEE);
  }
}

bool BlockString::type(MQLExecEnv* pEE, int context_range_type, bool& bResult) {
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    if (!p->m_pAlternative->type(pEE, context_range_type, bResult)) return false;
    if (!bResult) return true;
  }
  return true;
}

void BlockString::collectMonadSetNames(std::set<std::string>& names) const {
  for (const BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    p->m_pAlternative->collectMonadSetNames(names);
  }
}

// Alternatives are handled like the elements of a sequence: one shared set with the ordinary
// strategy, a separate set for each otherwise, and their monads united.
bool BlockString::aggregateQuery(MQLExecEnv* pEE, FastSetOfMonads* pMonads,
                                 const SetOfMonads& in_set, int strategy,
                                 int largest_object_length, QueryTextMap& texts) {
  checkStrategy(strategy);
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    if (strategy == kAggregateOrdinary) {
      if (!p->m_pAlternative->aggregateQuery(pEE, pMonads, in_set, strategy,
                                             largest_object_length, texts)) {
        return false;
      }
    } else {
      FastSetOfMonads found;
      if (!p->m_pAlternative->aggregateQuery(pEE, pMonads != nullptr ? &found : nullptr, in_set, strategy,
                                             largest_object_length, texts)) {
        return false;
      }
      if (pMonads != nullptr) pMonads->unionWith(std::move(found));
    }
  }
  return true;
}

void BlockString::makeAggregateQuery(QueryTextMap& texts, const std::string& prefix,
                                     OvexDB* pDB) {
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    p->m_pAlternative->makeAggregateQuery(texts, prefix, pDB);
  }
}

void BlockString::makeInnermostFirstQuery(QueryTextMap& texts, std::string& out, OvexDB* pDB) {
  out.clear();
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    std::string text;
    p->m_pAlternative->makeInnermostFirstQuery(texts, text, pDB);
    // The separator is the same as between the elements of a sequence, so the text does not show
    // which of the two it came from.
    if (p != this) out += ";";
    out += text;
  }
}

// All alternatives have to qualify, and the walk ends at the first that does not.
void BlockString::canUseInnermostFirst(bool& bCanUse) {
  for (BlockString* p = this; p != nullptr && bCanUse; p = p->m_pOtherAlternatives) {
    p->m_pAlternative->canUseInnermostFirst(bCanUse);
  }
}

void BlockString::addObjectBlockBases(std::vector<ObjectBlockBase*>& bases) {
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    p->m_pAlternative->addObjectBlockBases(bases);
  }
}

StartMonadIterator* BlockString::getSMI(MQLExecEnv* pEE, const SetOfMonads& U,
                                        const SetOfMonads& Su, monad_m Sm) {
  // Inside a bracket: each alternative reaches what follows the bracket
  // (BlockString2::getFollow); what stands with nothing after the bracket
  // is the sequence around's to add.
  Starts starts;
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    // MAX_MONAD leaves the distances of power blocks limited by their own bounds only.
    starts.add(p->m_pAlternative->getSMI(pEE, U, Su, Sm, MAX_MONAD, SetOfMonads()));
  }
  return starts.release(Sm);
}

// Differs from the shorter overload in handing the caller's max_range and stands to each
// alternative, so these reach the end of the bracket.
StartMonadIterator* BlockString::getSMI(MQLExecEnv* pEE, const SetOfMonads& U,
                                        const SetOfMonads& Su, monad_m Sm, monad_m max_range,
                                        const SetOfMonads& stands) {
  Starts starts;
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    starts.add(p->m_pAlternative->getSMI(pEE, U, Su, Sm, max_range, stands));
  }
  return starts.release(Sm);
}

// Tells each node what comes after the sequence it belongs to, going down through nested brackets.
// In X, [A]*, Y the nodes inside the bracket get Y as their follower and the starred element as a
// possible repetition. The pointers are borrowed, so the links have to be set again if the
// sequences change.
void BlockString::setFollow(BlockString2* pFollow, const std::vector<BlockString1*>& repeats) {
  for (BlockString* p = this; p != nullptr; p = p->m_pOtherAlternatives) {
    for (BlockString2* q = p->m_pAlternative; q != nullptr; q = q->m_pRest) {
      // Set on each node of the sequence, though getSMI uses it and m_repeats only at nodes
      // without a rest.
      q->m_pFollow = pFollow;
      q->m_repeats = repeats;
      BlockString* pBracket = q->m_pFirst->getBlockString0()->getBlockString();
      if (pBracket == nullptr) continue;
      // After the bracket: the rest of this sequence, or what follows the
      // sequence; and its own next repetition when it has a STAR.
      std::vector<BlockString1*> after;
      // Repetitions of brackets further out come directly after this bracket only if it ends its
      // sequence; otherwise the rest of the sequence lies between.
      if (q->m_pRest == nullptr) after = repeats;
      if (q->m_pFirst->hasStar()) after.push_back(q->m_pFirst);
      // A bracket at the end of its sequence inherits the follower from outside, so nested
      // brackets that close together all lead to the same element.
      pBracket->setFollow(q->m_pRest != nullptr ? q->m_pRest : pFollow, after);
    }
  }
}
