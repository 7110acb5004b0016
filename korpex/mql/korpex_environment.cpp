/*
 * Gives a program one object through which to run MQL and reach the database, the results and the
 * output. init builds a database object, an output object and an execution environment that is
 * handed both, and the methods pass their calls on to these three. The getters read the statement
 * held in the execution environment and leave it there, while the takeOver methods empty that
 * slot, after which the getters answer null until another statement is put there.
 */
#include "korpex_environment.h"

#include <iostream>

#include "absent_ovexdb.h"
#include "korpex_exception.h"
#include "monads.h"
#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "mql_flat_sheaf.h"
#include "mql_result.h"
#include "mql_sheaf.h"
#include "mql_statement.h"
#include "output_form.h"
#include "ovexdb.h"
#include "sqlite3ovexdb.h"

namespace {

// The database object of a backend kind; the backends this engine does not
// carry throw their fixed texts before anything is built.
std::unique_ptr<OvexDB> newDatabaseObject(eBackendKind kind, const std::string& initial_db,
                                          const std::string& password, eOpenMode open_mode) {
  switch (kind) {
    case kPostgreSQL:
      throw KorpexException(
          "PostgreSQL support not compiled in. Cannot make a PostgreSQL connection.");
    case kMySQL:
      throw KorpexException("MySQL support not compiled in. Cannot make a MySQL connection.");
    case kSQLite2:
      throw KorpexException("SQLite 2.X.X is no longer supported.");
    case kSQLite3:
      // Only this backend receives open_mode; the ZRT objects are made without it.
      return std::make_unique<SQLite3OvexDB>(initial_db, password, open_mode);
    case kZRT:
      return std::make_unique<ZRTOvexDB>(initial_db, password);
    case kZRT2:
      return std::make_unique<ZRT2OvexDB>(initial_db, password);
    default:
      KORPEX_THROW(KorpexException, "Unknown backend");
  }
}

}  // namespace

// The host and user arguments are unnamed and never read, in both constructors. An exception from
// init leaves the constructor, so no half-built environment reaches the caller.
KorpexEnv::KorpexEnv(std::ostream* pOutStream, eOutputKind output_kind, eCharsets charset,
                     std::string /*host*/, std::string /*user*/, std::string password,
                     std::string initial_db, eBackendKind backend_kind, eOpenMode open_mode) {
  init(pOutStream, output_kind, charset, password, initial_db, backend_kind, open_mode);
}

KorpexEnv::KorpexEnv(eOutputKind output_kind, eCharsets charset, std::string /*host*/,
                     std::string /*user*/, std::string password, std::string initial_db,
                     eBackendKind backend_kind, eOpenMode open_mode) {
  init(&std::cout, output_kind, charset, password, initial_db, backend_kind, open_mode);
}

void KorpexEnv::init(std::ostream* pOutStream, eOutputKind output_kind, eCharsets charset,
                     const std::string& password, const std::string& initial_db,
                     eBackendKind backend_kind, eOpenMode open_mode) {
  // The database object comes first, so a refused backend throws before any output object exists.
  // The execution environment comes last because it receives plain pointers to the other two.
  m_pDB = newDatabaseObject(backend_kind, initial_db, password, open_mode);
  m_pOut = std::make_unique<OvexOutput>(charset, pOutStream, output_kind, 3);
  m_pEE = std::make_unique<MQLExecEnv>(m_pDB.get(), m_pOut.get());
}

KorpexEnv::~KorpexEnv() = default;

// ---- Running MQL -----------------------------------------------------------------

bool KorpexEnv::executeString(const std::string& text, bool& bCompilerResult, bool bPrintResult,
                              bool bReportError) {
  return runStatementString(m_pEE.get(), text, bCompilerResult, bPrintResult, bReportError,
                            nullptr);
}

bool KorpexEnv::executeString(const std::string& text, bool& bCompilerResult, bool bPrintResult,
                              bool bReportError, MQLResultCallback* pCallback) {
  return runStatementString(m_pEE.get(), text, bCompilerResult, bPrintResult, bReportError,
                            pCallback);
}

bool KorpexEnv::executeFile(const std::string& file_name, bool& bCompilerResult,
                            bool bPrintResult, bool bReportError, MQLResultCallback* pCallback) {
  return runStatementFile(m_pEE.get(), file_name, bCompilerResult, bPrintResult, bReportError,
                          pCallback);
}

bool KorpexEnv::executeStream(std::istream& in, bool& bCompilerResult, bool bPrintResult,
                              bool bReportError, MQLResultCallback* pCallback,
                              bool bContinuesRun) {
  return runStatementStream(m_pEE.get(), in, bCompilerResult, bPrintResult, bReportError,
                            pCallback, bContinuesRun);
}

bool KorpexEnv::lastRunStopped() const { return m_pEE->m_bRunStopped; }

std::string KorpexEnv::lastRunReadError() const { return m_pEE->m_readError; }

// ---- Database operations -----------------------------------------------------------

bool KorpexEnv::connectionOk() { return m_pDB->connectionOk(); }
bool KorpexEnv::vacuum(bool bAnalyze) { return m_pDB->vacuum(bAnalyze); }
bool KorpexEnv::getMin_m(int& min_m) { return m_pDB->getMin_m(min_m); }
bool KorpexEnv::getMax_m(int& max_m) { return m_pDB->getMax_m(max_m); }
bool KorpexEnv::getAll_m_1(SetOfMonads& all_m_1) { return m_pDB->getAll_m_1(all_m_1); }
bool KorpexEnv::beginTransaction() { return m_pDB->beginTransaction(); }
bool KorpexEnv::commitTransaction() { return m_pDB->commitTransaction(); }
bool KorpexEnv::abortTransaction() { return m_pDB->abortTransaction(); }
bool KorpexEnv::commitRefused() { return m_pDB->commitRefused(); }
bool KorpexEnv::endTransactionAsClose() { return m_pDB->endTransactionAsClose(); }

std::string KorpexEnv::getEnumConstNameFromValue(int value, const std::string& enum_name,
                                                 bool& bDBOK) {
  std::string name;
  // The refresh runs first so that the lookup does not answer from caches that another
  // connection's commit has made stale. When it fails, && skips the lookup: bDBOK becomes false
  // and the name returned is empty.
  bDBOK = m_pDB->refreshCachesIfOthersCommitted() &&
          m_pDB->getEnumConstNameFromValue(value, enum_name, name);
  return name;
}

// ---- The last statement and its result ----------------------------------------------

Statement* KorpexEnv::getStatement() { return m_pEE->m_pStatement; }

// Null when no statement is held. The statement keeps the result, so the pointer is good only
// while the statement lives.
MQLResult* KorpexEnv::getResult() {
  return m_pEE->m_pStatement != nullptr ? m_pEE->m_pStatement->getResult() : nullptr;
}

// The result object is itself a Table, so this pointer may be non-null even when the answer is a
// sheaf; isTable tells the two apart.
Table* KorpexEnv::getTable() { return getResult(); }

Sheaf* KorpexEnv::getSheaf() {
  const MQLResult* pResult = getResult();
  return pResult != nullptr ? pResult->getSheaf() : nullptr;
}

FlatSheaf* KorpexEnv::getFlatSheaf() {
  const MQLResult* pResult = getResult();
  return pResult != nullptr ? pResult->getFlatSheaf() : nullptr;
}

bool KorpexEnv::isSheaf() {
  const MQLResult* pResult = getResult();
  return pResult != nullptr && pResult->isSheaf();
}

bool KorpexEnv::isFlatSheaf() {
  const MQLResult* pResult = getResult();
  return pResult != nullptr && pResult->isFlatSheaf();
}

bool KorpexEnv::isTable() {
  const MQLResult* pResult = getResult();
  return pResult != nullptr && pResult->isTable();
}

// The slot is emptied, so the execution environment no longer holds the statement and the caller
// must delete it. A second call returns null.
Statement* KorpexEnv::takeOverStatement() {
  Statement* pStatement = m_pEE->m_pStatement;
  m_pEE->m_pStatement = nullptr;
  return pStatement;
}

MQLResult* KorpexEnv::takeOverResult() {
  std::unique_ptr<Statement> pStatement(takeOverStatement());
  if (!pStatement) return nullptr;
  MQLResult* pResult = pStatement->getResult();
  // The local unique_ptr deletes the statement on return; without this flag the result would go
  // with it and the caller would get a dangling pointer.
  pStatement->setDeleteResult(false);
  return pResult;
}

// Consumes the held statement whatever the outcome. With a table result the isSheaf test fails,
// pResult deletes the table and null is returned, so a later takeOverTable finds nothing. Call
// isSheaf first when the kind is not known.
Sheaf* KorpexEnv::takeOverSheaf() {
  std::unique_ptr<MQLResult> pResult(takeOverResult());
  if (!pResult || !pResult->isSheaf()) return nullptr;
  pResult->setDeleteSheaf(false);
  return pResult->getSheaf();
}

FlatSheaf* KorpexEnv::takeOverFlatSheaf() {
  std::unique_ptr<MQLResult> pResult(takeOverResult());
  if (!pResult || !pResult->isFlatSheaf()) return nullptr;
  // The result object dies at the end of this call; the flag makes it leave the flat sheaf to the
  // caller.
  pResult->setDeleteFlatSheaf(false);
  return pResult->getFlatSheaf();
}

Table* KorpexEnv::takeOverTable() {
  std::unique_ptr<MQLResult> pResult(takeOverResult());
  if (!pResult || !pResult->isTable()) return nullptr;
  // The result object is the table, so it is released whole and no delete flag is needed. Table's
  // virtual destructor lets the caller delete it through this pointer.
  return pResult.release();
}

// ---- Errors and state ------------------------------------------------------------------

const std::string& KorpexEnv::getDBError() {
  // A stop reason waits in the execution environment until the error is asked for. The first call
  // adds it as a line to the database's local error; the next finds the pointer null and does not
  // repeat it.
  if (const char* reason = m_pEE->m_pUntoldStopReason) {
    m_pDB->appendLocalError(std::string(reason) + "\n");
    // Cleared only after the append, so an append that throws leaves the reason for the next call.
    m_pEE->m_pUntoldStopReason = nullptr;
  }
  return m_pDB->errorMessage();
}

const std::string& KorpexEnv::getCompilerError() { return m_pEE->m_pError->get(); }

int KorpexEnv::getLastCompilerStage() { return m_pEE->m_nStage; }

void KorpexEnv::clearErrors() {
  m_pDB->clearLocalError();
  m_pEE->m_pError->clear();
}

void KorpexEnv::clean() { m_pEE->clean(); }

std::string KorpexEnv::getBackendName() {
  if (!m_pEE || !m_pDB) {
    KORPEX_THROW(KorpexException,
                 "KorpexEnv::getBackendName(): Called before initializing KorpexEnv.");
  }
  return m_pDB->getBackendName();
}

// ---- Output ------------------------------------------------------------------------------

void KorpexEnv::out(const std::string& text) { *m_pOut->getOutputStream() << text; }

// The printing overloads dereference their argument, so the caller must catch a null from
// getResult, getSheaf or getFlatSheaf before calling them.
void KorpexEnv::out(MQLResult* pResult) { pResult->out(m_pOut.get()); }

void KorpexEnv::out(Sheaf* pSheaf) { printInOutputForm(*pSheaf, m_pOut.get()); }

void KorpexEnv::out(FlatSheaf* pFlatSheaf) { printInOutputForm(*pFlatSheaf, m_pOut.get()); }

void KorpexEnv::out(Table* pTable) { printInOutputForm(*pTable, m_pOut.get()); }

void KorpexEnv::out(SetOfMonads* pMonads) { printInOutputForm(*pMonads, m_pOut.get()); }

// XML fixes the order of use: the declaration, startDTD with the root element, the printDTD calls
// for the forms the document will hold, then endDTD before the first element.
void KorpexEnv::printXMLDecl() { m_pOut->printXMLDecl(); }
void KorpexEnv::startDTD(const std::string& root_element) { m_pOut->startDTD(root_element); }
void KorpexEnv::endDTD() { m_pOut->endDTD(); }
void KorpexEnv::printDTDMQLResults() { MQLResult::printDTD(m_pOut.get()); }
void KorpexEnv::printDTDTable() { Table::printDTD(m_pOut.get()); }
void KorpexEnv::printDTDSheaf() { Sheaf::printDTD(m_pOut.get()); }
void KorpexEnv::printDTDFlatSheaf() { FlatSheaf::printDTD(m_pOut.get()); }
