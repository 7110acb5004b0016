/*
 * Appends a fixed "Not implemented yet." line to the environment's error text.
 */
#include "mql_query_object_statements.h"

#include "mql_error_text.h"
#include "mql_execution_environment.h"

void appendNotImplemented(MQLExecEnv* pEE) { pEE->m_pError->append("Not implemented yet.\n"); }
