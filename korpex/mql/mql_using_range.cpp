/*
 * Checks a RANGE clause's bounds; bResult is only ever cleared here, so its starting value must
 * come from the caller.
 */
#include "mql_using_range.h"

#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "string_func.h"

void UsingRange::weed(MQLExecEnv* pEE, bool& bResult) {
  const std::string clause = "The RANGE(" + intToString(m_start) + "," + intToString(m_end) + ")";
  if (m_start < 0 || m_end < 0) {
    pEE->m_pError->append(clause + " cannot use negative numbers.\n");
    bResult = false;
  }
  // Tested independently of the sign check: RANGE(5,-1) gets both messages, RANGE(3,3) neither.
  if (m_end < m_start) {
    pEE->m_pError->append(clause + " cannot have start > end.\n");
    bResult = false;
  }
}
