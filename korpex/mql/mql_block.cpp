/*
 * Represents one element of a block sequence: a gap, an optional gap, a power block, or an object
 * block with or without NOTEXIST. m_kind, fixed at construction, tells which payload pointer is in
 * use, and each compile pass switches on it and hands the call to that payload. A power block has
 * no payload pass of its own and is answered here. A new kind needs a case in each switch, or the
 * pass throws.
 */
#include "mql_block.h"

#include "korpex_exception.h"
#include "mql_block_string.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_gap_block.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object_block.h"

Block::Block(OptGapBlock* pOptGapBlock)
    : ByMonads(nullptr), m_kind(kOptGapBlock), m_pOptGapBlock(pOptGapBlock) {}

Block::Block(GapBlock* pGapBlock) : ByMonads(nullptr), m_kind(kGapBlock), m_pGapBlock(pGapBlock) {}

Block::Block(Power* pPower) : ByMonads(nullptr), m_kind(kPowerBlock), m_pPower(pPower) {}

// pObjectBlock is asked for its NOTEXIST state before it is stored, so it must not be null, and a
// later change of that state would not alter m_kind.
Block::Block(ObjectBlock* pObjectBlock)
    : ByMonads(nullptr),
      m_kind(pObjectBlock->isNotExist() ? kNotExistObjectBlock : kObjectBlock),
      m_pObjectBlock(pObjectBlock) {}

Block::~Block() {}

namespace {

// Being noreturn, this lets the methods with a result end in a default case without a return after
// it.
[[noreturn]] void unknownBlockType() { KORPEX_THROW(KorpexException, "Unknown block type"); }

}  // namespace

// Gives null for the other kinds, so the passes call it only inside the two gap cases.
GapBlock* Block::getAnyGapBlock() const {
  if (m_kind == kOptGapBlock) return m_pOptGapBlock.get();
  if (m_kind == kGapBlock) return m_pGapBlock.get();
  return nullptr;
}

void Block::weed(MQLExecEnv* pEE, bool& bResult, bool is_first, bool is_last,
                 int enclosing_node) {
  switch (m_kind) {
    case kOptGapBlock:
    case kGapBlock:
      getAnyGapBlock()->weed(pEE, bResult, enclosing_node);
      return;
    case kObjectBlock:
    case kNotExistObjectBlock:
      m_pObjectBlock->weed(pEE, bResult, is_first, is_last, enclosing_node);
      return;
    case kPowerBlock:
      // Equal bounds pass: Power(3, 3) is accepted, while Power(5, 3) is refused, as is Power(-1),
      // whose low bound is 0.
      if (m_pPower->getLow() > m_pPower->getHigh()) {
        bResult = false;
        pEE->m_pError->append(
            "Error: Something wrong with a restrictor on a power block (\"..\").\nIf the "
            "restrictor is \"< integer\", the integer must not be 0.\nIf the restrictor is "
            "\"between X and Y\", then X must be less than or\nequal to Y.\n");
        return;
      }
      // This assigns bResult outright and could turn an earlier failure into success;
      // BlockString0::weed therefore calls here only while bResult is still true.
      bResult = !is_first && !is_last;
      if (!bResult) {
        pEE->m_pError->append("Error: The power block cannot appear at the beginning or end.\n");
      }
      return;
    default:
      unknownBlockType();
  }
}

bool Block::symbol(MQLExecEnv* pEE, bool& bResult) {
  switch (m_kind) {
    case kOptGapBlock:
    case kGapBlock:
      return getAnyGapBlock()->symbol(pEE, bResult);
    case kObjectBlock:
    case kNotExistObjectBlock:
      return m_pObjectBlock->symbol(pEE, true, bResult);
    case kPowerBlock:
      bResult = true;
      return true;
    default:
      unknownBlockType();
  }
}

bool Block::symbolObjectReferences(MQLExecEnv* pEE, bool& bResult,
                                   std::set<std::string>& declared) {
  switch (m_kind) {
    case kOptGapBlock:
    case kGapBlock:
      return getAnyGapBlock()->symbolObjectReferences(pEE, bResult, declared);
    case kObjectBlock:
      return m_pObjectBlock->symbolObjectReferences(pEE, bResult, declared);
    case kNotExistObjectBlock: {
      // Names declared inside a NOTEXIST block stay invisible after it.
      std::set<std::string> copy(declared);
      // The inner block can still see the names declared before it; only its additions are dropped
      // with the copy.
      return m_pObjectBlock->symbolObjectReferences(pEE, bResult, copy);
    }
    case kPowerBlock:
      bResult = true;
      return true;
    default:
      unknownBlockType();
  }
}

bool Block::resolveObjectReferences(MQLExecEnv* pEE) {
  switch (m_kind) {
    case kOptGapBlock:
    case kGapBlock:
      return getAnyGapBlock()->resolveObjectReferences(pEE);
    case kObjectBlock:
    case kNotExistObjectBlock:
      return m_pObjectBlock->resolveObjectReferences(pEE);
    case kPowerBlock:
      return true;
    default:
      unknownBlockType();
  }
}

// The context range type has no effect on a single block; BlockString2::type uses it to decide on
// gaps between elements.
bool Block::type(MQLExecEnv* pEE, int /*context_range_type*/, bool& bResult) {
  switch (m_kind) {
    case kOptGapBlock:
    case kGapBlock:
      return getAnyGapBlock()->type(pEE, bResult);
    case kObjectBlock:
    case kNotExistObjectBlock:
      return m_pObjectBlock->type(pEE, bResult);
    case kPowerBlock:
      bResult = true;
      return true;
    default:
      KORPEX_THROW(KorpexException, "Unknown object block type");
  }
}

void Block::collectMonadSetNames(std::set<std::string>& names) const {
  switch (m_kind) {
    case kOptGapBlock:
    case kGapBlock:
    case kPowerBlock:
      return;
    case kObjectBlock:
    case kNotExistObjectBlock:
      // Object blocks with and without NOTEXIST both contribute, and the set absorbs repeated
      // names.
      names.insert(m_pObjectBlock->getMSRC()->getMonadSetName());
      return;
    default:
      unknownBlockType();
  }
}

bool Block::isObjectBlock() const {
  // The range test relies on kOptGapBlock and kPowerBlock being the lowest and highest kinds; a
  // kind numbered outside them would throw here.
  if (m_kind < kOptGapBlock || m_kind > kPowerBlock) unknownBlockType();
  // A NOTEXIST block answers false, so it does not count for BlockString2::hasObjectBlock either.
  return m_kind == kObjectBlock;
}

bool Block::isGapBlock() const { return m_kind == kOptGapBlock || m_kind == kGapBlock; }
