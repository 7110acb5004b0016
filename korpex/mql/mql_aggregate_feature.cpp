/*
 * Computes minimum, maximum, sum and two kinds of count over rows of objects. Aggregates form a
 * chain through m_pNext, and a call to weed, symbol, type or exec on the head walks the chain from
 * there. The first three check the query and stop at the first aggregate that fails; exec then
 * takes one row per call and folds it into each m_result. Rows are read through m_feature_index,
 * which the constructors leave at -1, so a real index must be in place before exec reads a
 * feature.
 */
#include "mql_aggregate_feature.h"

#include <memory>

#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_feature_comparison.h"
#include "mql_feature_list_member.h"
#include "ovex_value.h"
#include "string_func.h"

namespace {

// Where an accumulator starts: the neutral value of its function.
std::int32_t startValue(eAggregateFunction func) {
  // With these limits the first row needs no special case: for a minimum, a first value of 7 is
  // below INT32_MAX and replaces it. Without rows the start value itself remains as the result.
  switch (func) {
    case kAggrMin:
      return INT32_MAX;
    case kAggrMax:
      return INT32_MIN;
    default:
      return 0;
  }
}

// The low 32 bits of a number as a signed 32-bit integer, computed without
// signed overflow and without the implementation-defined narrowing cast.
std::int32_t low32(std::int64_t value) {
  // The conversion to unsigned is modulo 2^32. For -1 it gives 0xffffffff, which is above
  // 0x7fffffff, so 2^32 is subtracted and -1 comes back; 4294967298 gives 2.
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  return bits <= 0x7fffffffu
             ? static_cast<std::int32_t>(bits)
             : static_cast<std::int32_t>(static_cast<std::int64_t>(bits) - 0x100000000LL);
}

// Sums and counts wrap around in 32 bits; the 64-bit sum of two 32-bit
// numbers cannot overflow.
std::int32_t addWrapping(std::int32_t a, std::int32_t b) {
  // For example, 2147483647 + 1 is 2147483648 in 64 bits, and low32 turns that into -2147483648.
  return low32(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b));
}

std::string funcText(eAggregateFunction func) { return intToString(static_cast<int>(func)); }

}  // namespace

// Takes ownership of pFeatureName and accepts only the functions that read a feature's value.
AggregateFeature::AggregateFeature(eAggregateFunction func, std::string* pFeatureName)
    : m_function(func),
      m_result(startValue(func)),
      m_pFeature(nullptr),
      m_pComparison(nullptr),
      m_object_type_id(0),
      m_pNext(nullptr),
      m_feature_index(-1) {
  if (pFeatureName == nullptr) {
    KORPEX_THROW(KorpexException,
                 "AggregateFeature(eAggregateFunction, "
                 "std::string *) called with illegal "
                 "std::string * == 0");
  }
  // A constructor that throws does not run the object's own destructor, so this local has to free
  // the name when func is refused below.
  std::unique_ptr<std::string> name(pFeatureName);
  if (func != kAggrMin && func != kAggrMax && func != kAggrSum) {
    KORPEX_THROW(KorpexException,
                 "AggregateFeature(eAggregateFunction, "
                 "std::string *) called with illegal func = " +
                     funcText(func));
  }
  m_pFeature = new FeatureListMember(name.release(), nullptr, nullptr);
}

// Neither a feature nor a comparison is set here, so symbol and type have nothing to look up or
// check for this aggregate.
AggregateFeature::AggregateFeature(eAggregateFunction func)
    : m_function(func),
      m_result(0),
      m_pFeature(nullptr),
      m_pComparison(nullptr),
      m_object_type_id(0),
      m_pNext(nullptr),
      m_feature_index(-1) {
  if (func != kAggrCountAll) {
    KORPEX_THROW(
        KorpexException,
        "AggregateFeature(eAggregateFunction) called with illegal func = " + funcText(func));
  }
}

AggregateFeature::AggregateFeature(eAggregateFunction func, FeatureComparison* pComparison)
    : m_function(func),
      m_result(0),
      m_pFeature(nullptr),
      m_pComparison(nullptr),
      m_object_type_id(0),
      m_pNext(nullptr),
      m_feature_index(-1) {
  // Ownership is taken before either check, so the comparison is freed whichever of them throws; a
  // null pointer is harmless to hold.
  std::unique_ptr<FeatureComparison> comparison(pComparison);
  if (func != kAggrCountFeatureComparison) {
    KORPEX_THROW(KorpexException,
                 "AggregateFeature(eAggregateFunction, "
                 "FeatureComparison *) called with illegal "
                 "func = " +
                     funcText(func));
  }
  if (pComparison == nullptr) {
    KORPEX_THROW(KorpexException,
                 "AggregateFeature(eAggregateFunction, "
                 "FeatureComparison *) called with illegal "
                 "FeatureComparison * == 0");
  }
  m_pComparison = comparison.release();
}

AggregateFeature::~AggregateFeature() {
  delete m_pFeature;
  delete m_pComparison;
  // The rest of the chain is freed in a loop, so a long list costs no stack.
  AggregateFeature* p = m_pNext;
  while (p != nullptr) {
    AggregateFeature* after = p->m_pNext;
    // Cutting the link first makes the nested destructor find an empty chain. Otherwise it would
    // free the nodes that this loop still has to visit.
    p->m_pNext = nullptr;
    delete p;
    p = after;
  }
}

// Each constructor sets at most one of the two pointers, so the order of the tests does not
// matter. The name is empty for kAggrCountAll.
std::string AggregateFeature::getFeatureName() const {
  if (m_pFeature != nullptr) return m_pFeature->getFeatureName();
  if (m_pComparison != nullptr) return m_pComparison->getFeatureName();
  return "";
}

void AggregateFeature::weed(MQLExecEnv* pEE, bool& bResult) {
  for (AggregateFeature* p = this; p != nullptr; p = p->m_pNext) {
    // Reset for each aggregate, which is why the loop must return at the first failure: the next
    // round would overwrite it with true.
    bResult = true;
    // No constraint tree encloses the comparison.
    if (p->m_pComparison != nullptr) p->m_pComparison->weedFeatureConstraints(pEE, bResult, -1);
    if (!bResult) return;
  }
}

// A return of false is passed up from a callee that returned false, while a refused query returns
// true with bResult false. Callers have to look at both.
bool AggregateFeature::symbol(MQLExecEnv* pEE, const std::string& object_type_name,
                              int object_type_id, bool& bResult) {
  for (AggregateFeature* p = this; p != nullptr; p = p->m_pNext) {
    bResult = true;
    p->m_object_type_name = object_type_name;
    p->m_object_type_id = object_type_id;
    if (p->m_pFeature != nullptr && !p->m_pFeature->symbol(pEE, object_type_id, bResult)) {
      return false;
    }
    // The test of bResult keeps the comparison from running after the feature has failed, so that
    // failure cannot be overwritten.
    if (bResult && p->m_pComparison != nullptr &&
        !p->m_pComparison->symbol(pEE, object_type_name, object_type_id, bResult)) {
      return false;
    }
    if (!bResult) return true;
  }
  return true;
}

bool AggregateFeature::type(MQLExecEnv* pEE, bool& bResult) {
  for (AggregateFeature* p = this; p != nullptr; p = p->m_pNext) {
    bResult = true;
    if (p->m_pFeature != nullptr) {
      if (!p->m_pFeature->type(pEE, bResult)) return false;
      // The value type is asked for only after the feature's own type pass has succeeded.
      if (!bResult) return true;
      // Integers, with or without an index, and the computed integers such
      // as first_monad: the arithmetic is on 32-bit integers.
      if ((p->m_pFeature->getValueType() & FEATURE_TYPE_TYPE_MASK) != FEATURE_TYPE_INTEGER) {
        pEE->m_pError->append("Error in aggregate function: feature with name " +
                              p->m_pFeature->getFeatureName() +
                              "\ndoes not have feature type INTEGER.\nThis is required by the "
                              "aggregate function used.");
        bResult = false;
        return true;
      }
    }
    if (p->m_pComparison != nullptr && !p->m_pComparison->type(pEE, bResult)) return false;
    if (!bResult) return true;
  }
  return true;
}

// Call once per row. The method never resets m_result, so a second run over the same chain would
// go on from the earlier values. pRow must not be null where a feature is read.
void AggregateFeature::exec(MQLExecEnv* pEE, const InstObject* pRow) {
  (void)pEE;
  for (AggregateFeature* p = this; p != nullptr; p = p->m_pNext) {
    switch (p->m_function) {
      case kAggrMin: {
        const std::int32_t v = low32(pRow->getFeature(p->m_feature_index).getInt());
        if (v < p->m_result) p->m_result = v;
        break;
      }
      case kAggrMax: {
        const std::int32_t v = low32(pRow->getFeature(p->m_feature_index).getInt());
        if (v > p->m_result) p->m_result = v;
        break;
      }
      case kAggrSum:
        p->m_result =
            addWrapping(p->m_result, low32(pRow->getFeature(p->m_feature_index).getInt()));
        break;
      case kAggrCountAll:
        p->m_result = addWrapping(p->m_result, 1);
        break;
      case kAggrCountFeatureComparison:
        // m_pComparison cannot be null here, as the one constructor that accepts this function
        // throws on a null comparison.
        if (p->m_pComparison->compare(pRow->getFeature(p->m_feature_index), nullptr)) {
          p->m_result = addWrapping(p->m_result, 1);
        }
        break;
    }
  }
}
