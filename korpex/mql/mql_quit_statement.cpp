/*
 * Raises the environment's quit flag and reports success, nothing more.
 */
#include "mql_quit_statement.h"

#include "mql_execution_environment.h"

bool QuitStatement::exec() {
  m_pExecEnv->m_bQuit = true;
  return true;
}
