/*
 * Tests how an object's monads relate to one of two context sets: contained in it, overlapping it
 * or starting in it. symbol() looks the named feature up on the object type and stores its type,
 * which type() then checks, so they must run in that order. The name "monads" stands for the
 * object's own monads and passes both stages without a lookup. operation() does the actual test,
 * either on a full monad set or on a single first-last range.
 */
#include "mql_monad_set_relation_clause.h"

#include <memory>

#include "korpex_exception.h"
#include "monads.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "ovexdb.h"
#include "string_func.h"

// The temporary unique_ptr lives until the delegated constructor has finished, so the string is
// still valid while it is copied and is freed right after. The pointer must not be null.
MonadSetRelationClause::MonadSetRelationClause(int operation, std::string* pMonadSetName,
                                               int universe_or_substrate)
    : MonadSetRelationClause(operation, *std::unique_ptr<std::string>(pMonadSetName),
                             universe_or_substrate) {}

MonadSetRelationClause::MonadSetRelationClause(int operation, const std::string& monad_set_name,
                                               int universe_or_substrate)
    : m_operation(operation),
      m_universe_or_substrate(universe_or_substrate),
      m_monad_set_name(lowerCased(monad_set_name)),
      m_feature_type(0) {}

bool MonadSetRelationClause::isOwnMonads() const {
  return compareNoCase(m_monad_set_name, "monads") == 0;
}

bool MonadSetRelationClause::symbol(MQLExecEnv* pEE, int object_type_id, bool& bResult) {
  if (isOwnMonads()) {
    bResult = true;
    return true;
  }
  bool exists = false;
  std::string default_value;
  bool is_computed = false;
  // The default value and the computed flag are outputs the call requires; this stage goes on to
  // use just the existence flag and m_feature_type.
  if (!pEE->m_pDB->featureExists(m_monad_set_name, object_type_id, exists, m_feature_type,
                                 default_value, is_computed)) {
    return false;
  }
  if (exists) {
    bResult = true;
  } else {
    bResult = false;
    pEE->m_pError->append("The feature " + m_monad_set_name +
                          " does not exist\non the object type of the object block with a "
                          "monad set relation clause.\n");
  }
  return true;
}

bool MonadSetRelationClause::type(MQLExecEnv* pEE, bool& bResult) {
  // The name has to be tested here as well, because symbol() leaves m_feature_type at 0 for
  // "monads".
  if (isOwnMonads() || featureTypeIdBasicType(m_feature_type) == FEATURE_TYPE_SET_OF_MONADS) {
    bResult = true;
  } else {
    bResult = false;
    pEE->m_pError->append(
        "Although the feature " + m_monad_set_name +
        " exists\non the object type of the object block with a monad set relation clause,\n"
        "it is not of the type SET OF MONADS and therefore cannot be used in the\n"
        "monad set relation clause.\n");
  }
  return true;
}

const SetOfMonads& MonadSetRelationClause::context(const SetOfMonads& U,
                                                   const SetOfMonads& Su) const {
  if (m_universe_or_substrate == kMSRSubstrate) return Su;
  if (m_universe_or_substrate == kMSRUniverse) return U;
  KORPEX_THROW(KorpexException, "Unknown monad set name in MonadSetRelationClause::operation()");
}

bool MonadSetRelationClause::operation(const SetOfMonads& object_monads, const SetOfMonads& U,
                                       const SetOfMonads& Su) const {
  const SetOfMonads* pContext = &context(U, Su);
  switch (m_operation) {
    case kMSROPartOf:
      return object_monads.isPartOf(*pContext);
    case kMSROOverlap:
      return object_monads.overlap(*pContext);
    case kMSROStartsIn:
      return object_monads.startsIn(*pContext);
    default:
      KORPEX_THROW(KorpexException, "Unknown operation in MonadSetRelationClause::operation()");
  }
}

bool MonadSetRelationClause::operation(monad_m first, monad_m last, const SetOfMonads& U,
                                       const SetOfMonads& Su) const {
  const SetOfMonads* pContext = &context(U, Su);
  switch (m_operation) {
    case kMSROPartOf: {
      // Part of the context: wholly inside one of its ranges.
      if (first < pContext->first() || last > pContext->last()) return false;
      // Relies on ranges coming in ascending order: the first one ending at or after first is the
      // sole candidate. With context {1-5, 8-12}, 9-10 skips 1-5 and fits in 8-12, so the result
      // is true. 4-9 passes the outer bounds test above but stops at 1-5, where 9 > 5 gives false.
      SOMConstIterator it(pContext);
      while (it.hasNext()) {
        const MonadSetElement& r = it.next();
        if (r.last() >= first) return r.first() <= first && last <= r.last();
      }
      return false;
    }
    case kMSROOverlap:
      return pContext->overlap(first, last);
    case kMSROStartsIn:
      // Where the range ends is irrelevant here; last is deliberately left out of the test.
      return pContext->isMemberOf(first);
    default:
      KORPEX_THROW(KorpexException, "Unknown operation in MonadSetRelationClause::operation()");
  }
}

// Builds a compact text such as "PO(monads,Su)"; the name appears in lower case because the
// constructor stored it that way.
std::string MonadSetRelationClause::toShortString() const {
  std::string text;
  switch (m_operation) {
    case kMSROPartOf:
      text = "PO";
      break;
    case kMSROOverlap:
      text = "OL";
      break;
    case kMSROStartsIn:
      text = "SI";
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown m_operation");
  }
  text += "(" + m_monad_set_name + ",";
  if (m_universe_or_substrate == kMSRSubstrate) {
    text += "Su)";
  } else if (m_universe_or_substrate == kMSRUniverse) {
    text += "U)";
  } else {
    KORPEX_THROW(KorpexException, "Unknown m_universe_or_substrate");
  }
  return text;
}
