// The state shared by everything that runs while one MQL statement is
// parsed, checked and executed.
//
// One environment per engine. The pipeline cleans it before every statement;
// the parser leaves the new statement in it; the statements and the query
// engine read and fill its fields directly. It does not own the database
// object or the output writer (the engine's facade does).
#ifndef MQL_EXECUTION_ENVIRONMENT_H
#define MQL_EXECUTION_ENVIRONMENT_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "arena.h"
#include "monads.h"
#include "mql_query_node.h"

class ErrorText;
class MQLResultCallback;
class MQLScanner;
class ObjectBlockBase;
class OvexDB;
class OvexOutput;
class PreparedAnswer;
class Statement;

// Stage numbers: how far the current statement got.
enum eCompilerStage : int {
  kStageNone = 0,
  kStageParse = 1,
  kStageWeed = 2,
  kStageSymbol = 3,
  kStageType = 4,
  kStageMonads = 5,
  kStageExec = 6
};

// Parse-failure codes.
enum eParseFailure : std::int8_t { kParseOK = 0, kParseSyntaxError = 1, kParseStackOverflow = 2 };

class MQLExecEnv {
 public:
  MQLExecEnv(OvexDB* pDB, OvexOutput* pOut);
  MQLExecEnv(const MQLExecEnv&) = delete;
  MQLExecEnv& operator=(const MQLExecEnv&) = delete;
  ~MQLExecEnv();

  // Readies the environment for the next statement: releases the current
  // statement (with its result when it still owns it) and the scanner,
  // resets the stage, the quit and continue flags, the node table, the
  // object-reference map with its kept-objects flag, and the arena.
  void clean();

  // Reads the database's monad range into m_all_m_1; without a database
  // object it becomes empty and the answer is true.
  bool updateAll_m_1();

  // Numbers the node by its place in the node table.
  void addNode(QueryNode* pNode);
  // Throws KorpexException for a number outside the table.
  QueryNode* getNodeFromNodeNumber(int node_number) const;

  bool m_bContinue;                               // the result callback's last go-on answer
  MQLResultCallback* m_pCallback;                 // set for one run; not owned
  Arena m_arena;                                  // scratch memory of the current statement
  Statement* m_pStatement;                        // owned
  OvexDB* m_pDB;                                  // not owned
  OvexOutput* m_pOut;                             // not owned
  // The compiler-error text; owned by a member, so that an environment
  // whose making runs out of memory leaves nothing behind.
  std::unique_ptr<ErrorText> m_pError;
  int m_nStage;                                   // eCompilerStage
  MQLScanner* m_pScanner;                         // owned: the current statement's scanner
  SetOfMonads m_all_m_1;                          // the database's monads, min_m to max_m
  bool m_bQuit;                                   // set by QUIT: ends the current run
  // Set when memory ran out around a statement and the run stopped there;
  // cleared when the next run begins (not by clean()).
  bool m_bRunStopped;
  // The stop's reason when there was no memory to add it to the database
  // error text: it is added when the caller reads that text. Cleared when
  // the next run begins.
  const char* m_pUntoldStopReason;
  // Why the run's text could not be read, when that stopped it; cleared
  // when the next run begins.
  std::string m_readError;
  std::int8_t m_parseFailure;                     // eParseFailure
  // Where a transaction statement has its printed answer made before its
  // SQL; set for a run that prints results, not owned.
  PreparedAnswer* m_pPreparedAnswer;
  // A COMMIT TRANSACTION whose SQL committed in the current statement: a
  // run that stops from here on says that it went through. Cleared as each
  // statement begins.
  bool m_bCommitWentThrough;
  // The database's counts as the current statement began: of kept writes
  // (OvexDB::writesKept; once it has grown, a transaction of the
  // statement's own committed, and a run that stops from here on says so),
  // of units kept in the user's open transaction, and of the backend's
  // refusals for memory. A statement that fails says whether some of its
  // writes went through.
  unsigned long long m_writesKeptBefore;
  unsigned long long m_unitsKeptBefore;
  unsigned long long m_memoryRefusalsBefore;
  // Whether the current statement, or the last one before the run, succeeded:
  // a run that continues a script and stops before its own first statement
  // reads it.
  bool m_bLastStatementSucceeded;
  // Why the backend refused the current statement's BEGIN TRANSACTION (a
  // lock, memory, an I/O error); null when it did not. The run stops after
  // that statement. Cleared as each statement begins.
  const char* m_pBeginRefusal;
  std::map<std::string, int> m_objectReferences;  // name -> node number
  // Whether an object block of the current query keeps its objects for
  // references (ObjectBlockBase::isKeptForReferences): the matcher then
  // takes them out of the answer's inner sheaves before handing it out.
  bool m_bObjectsKeptForReferences;
  std::vector<QueryNode*> m_nodes;                // not owned
  // The copies of the current topographic query's object blocks, owned
  // while held: the query's MQLResult moves them into its sheaf.
  std::vector<ObjectBlockBase*>* m_pOBBVec;
  // The start monads the matcher tried for the current query, at every
  // level (NOTEXIST searches and the right of a power block too): what a
  // query costs grows with them.
  std::int64_t m_startsTried;
  // The substrate of the blocks being matched and its last monad within the
  // database's monads (R_substrate_last), set by the matcher while it
  // matches them; null outside.
  const SetOfMonads* m_pSubstrate;
  monad_m m_substrateLast;
  bool m_bSubstrateLast;
  // The last monad of the substrate of the blocks being matched, as a part
  // that matches no monad reads it (R_blocks): one past it is the furthest
  // such a part stands with nothing after it; none when m_bNoMonadEnd is
  // false (an IN set wholly past the database's last monad).
  monad_m m_noMonadEnd = 0;
  bool m_bNoMonadEnd = false;

 private:
  static constexpr int kArenaChunkSize = 0x80000;
  static constexpr std::size_t kNodeTableRoom = 256;
};

#endif  // MQL_EXECUTION_ENVIRONMENT_H
