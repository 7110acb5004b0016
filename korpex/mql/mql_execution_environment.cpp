/*
 * Holds the state that the stages of one MQL query share: the database, the output, the error
 * text, the statement with its scanner, and a table of numbered query nodes. clean() readies the
 * environment for another query while the database, output and error text stay, and the destructor
 * runs clean() before it frees the object blocks. A node gets its number from addNode() and can be
 * found by it until the next clean().
 */
#include "mql_execution_environment.h"

#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_object_block_base.h"
#include "mql_result_callback.h"
#include "mql_scanner.h"
#include "mql_statement.h"
#include "ovexdb.h"
#include "thread_stores.h"

MQLExecEnv::MQLExecEnv(OvexDB* pDB, OvexOutput* pOut)
    : m_bContinue(true),
      m_pCallback(nullptr),
      m_arena(kArenaChunkSize),
      m_pStatement(nullptr),
      m_pDB(pDB),
      m_pOut(pOut),
      m_pError(new ErrorText()),
      m_nStage(kStageNone),
      m_pScanner(nullptr),
      m_bQuit(false),
      m_bRunStopped(false),
      m_pUntoldStopReason(nullptr),
      m_parseFailure(kParseOK),
      m_pPreparedAnswer(nullptr),
      m_bCommitWentThrough(false),
      m_writesKeptBefore(0),
      m_unitsKeptBefore(0),
      m_memoryRefusalsBefore(0),
      m_bLastStatementSucceeded(true),
      m_pBeginRefusal(nullptr),
      m_bObjectsKeptForReferences(false),
      m_pOBBVec(nullptr),
      m_startsTried(0),
      m_pSubstrate(nullptr),
      m_substrateLast(0),
      m_bSubstrateLast(false) {
  // The environment may be made on another thread than its database
  // object (thread_stores.h).
  thread_stores::ready();
  m_nodes.reserve(kNodeTableRoom);
}

MQLExecEnv::~MQLExecEnv() {
  clean();
  if (m_pOBBVec != nullptr) {
    for (ObjectBlockBase* pBlock : *m_pOBBVec) delete pBlock;
    delete m_pOBBVec;
  }
}

// The object blocks in m_pOBBVec are left alone here; the destructor deletes them. Clearing
// m_nodes drops bare pointers and deletes no node.
void MQLExecEnv::clean() {
  m_bContinue = true;
  if (m_pCallback != nullptr) m_pCallback->reset();
  delete m_pScanner;
  m_pScanner = nullptr;
  delete m_pStatement;
  m_pStatement = nullptr;
  m_nStage = kStageNone;
  m_bQuit = false;
  m_nodes.clear();
  if (m_nodes.capacity() < kNodeTableRoom) m_nodes.reserve(kNodeTableRoom);
  m_objectReferences.clear();
  m_bObjectsKeptForReferences = false;
  m_arena.reset();
}

bool MQLExecEnv::updateAll_m_1() {
  if (m_pDB == nullptr) {
    m_all_m_1 = SetOfMonads();
    return true;
  }
  return m_pDB->getAll_m_1(m_all_m_1);
}

void MQLExecEnv::addNode(QueryNode* pNode) {
  // The number is the node's place in m_nodes before it is appended: the first node gets 0, the
  // third 2. getNodeFromNodeNumber() relies on this and indexes directly.
  pNode->m_node_number = static_cast<int>(m_nodes.size());
  m_nodes.push_back(pNode);
}

QueryNode* MQLExecEnv::getNodeFromNodeNumber(int node_number) const {
  if (node_number < 0 || static_cast<std::size_t>(node_number) >= m_nodes.size()) {
    KORPEX_THROW(KorpexException,
                 "MQLExecEnv::getNodeFromNodeNumber() called with node_number out of range.");
  }
  return m_nodes[static_cast<std::size_t>(node_number)];
}
