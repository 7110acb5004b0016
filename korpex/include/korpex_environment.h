// KorpexEnv: the engine's one front door.
//
// Its constructor chooses the database object by backend kind, builds the
// output writer over a stream and the execution environment that ties the
// two together. Afterwards it only forwards: MQL text to the statement
// pipeline, reads and take-overs of the last statement's result, a handful
// of database operations, and writes through the output writer.
//
// A database that cannot be used does not make the constructor throw: the
// statements' database errors (and connectionOk, for backends that can tell)
// report it. The engine never switches off the standard library's
// synchronisation with C stdio: several engines may live side by side, and
// a process-wide switch is not an engine's to make.
//
// One thread per engine; nothing here is locked.
#ifndef KORPEX_ENVIRONMENT_H
#define KORPEX_ENVIRONMENT_H

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "open_mode.h"
#include "ovex_output.h"
#include "string_func.h"

class FlatSheaf;
class MQLExecEnv;
class MQLResult;
class MQLResultCallback;
class OvexDB;
class SetOfMonads;
class Sheaf;
class Statement;
class Table;

class KorpexEnv {
 public:
  // Backend kinds: 4 SQLite3 (the password is the database key, the initial
  // database the file path; "" opens no database), 5 and 6 the absent
  // backends. Kinds 1, 2 and 3 throw KorpexException with their plain
  // messages, every other kind "Unknown backend"; nothing is left
  // allocated then. Host and user are accepted and ignored. The open mode
  // (SQLite only) holds for every database the engine opens: read-only for a
  // user that must never change its file.
  KorpexEnv(std::ostream* pOutStream, eOutputKind output_kind, eCharsets charset,
            std::string host, std::string user, std::string password,
            std::string initial_db, eBackendKind backend_kind,
            eOpenMode open_mode = kOpenReadWrite);
  // The same, writing to standard output.
  KorpexEnv(eOutputKind output_kind, eCharsets charset, std::string host, std::string user,
            std::string password, std::string initial_db, eBackendKind backend_kind,
            eOpenMode open_mode = kOpenReadWrite);
  KorpexEnv(const KorpexEnv&) = delete;
  KorpexEnv& operator=(const KorpexEnv&) = delete;
  virtual ~KorpexEnv();

  // ---- Running MQL -----------------------------------------------------------
  // Answer the database flag (false when some statement failed because of
  // the database); the compiler flag comes back in bCompilerResult. See
  // mql_execute.h for printing and error reports.
  bool executeString(const std::string& text, bool& bCompilerResult, bool bPrintResult,
                     bool bReportError);
  bool executeString(const std::string& text, bool& bCompilerResult, bool bPrintResult,
                     bool bReportError, MQLResultCallback* pCallback);
  bool executeFile(const std::string& file_name, bool& bCompilerResult, bool bPrintResult,
                   bool bReportError, MQLResultCallback* pCallback);
  // `bContinuesRun`: the stream continues the last run's script (the next of
  // several files run as one), and a stop before its first statement speaks
  // of the last statement run before it.
  bool executeStream(std::istream& in, bool& bCompilerResult, bool bPrintResult,
                     bool bReportError, MQLResultCallback* pCallback, bool bContinuesRun = false);
  // Whether the last run stopped before the end of its text because memory
  // ran out around a statement (see mql_execute.h). The flags cannot tell:
  // a run whose statements failed also answers false, but went on to the
  // end. A caller that runs several texts as one script ends there.
  bool lastRunStopped() const;
  // Why the last run could not read its text (the system's reason, as
  // "Input/output error"); empty when it read the text to its end. Such a
  // run stopped there (see mql_execute.h).
  std::string lastRunReadError() const;

  // ---- Database operations, passed to the database object ----------------------
  bool connectionOk();
  bool vacuum(bool bAnalyze);
  bool getMin_m(int& min_m);
  bool getMax_m(int& max_m);
  bool getAll_m_1(SetOfMonads& all_m_1);
  bool beginTransaction();
  bool commitTransaction();
  bool abortTransaction();
  // Whether the open transaction is the one whose COMMIT TRANSACTION (or
  // commitTransaction) was refused for another connection's lock and left
  // open; a later COMMIT or ABORT, or a switch of database, ends that.
  bool commitRefused();
  // Ends the open transaction now as the close would (committed; rolled back
  // when the commit does not go through or a rollback is owed) and answers
  // whether what it held is stored (true when none was open), so that a
  // caller can say what became of it; the close then has nothing to end.
  bool endTransactionAsClose();
  // The constant's name; whether the lookup worked comes back in bDBOK.
  virtual std::string getEnumConstNameFromValue(int value, const std::string& enum_name,
                                                bool& bDBOK);

  // ---- The last statement and its result ----------------------------------------
  // Readers leave ownership where it is.
  Statement* getStatement();
  MQLResult* getResult();
  Table* getTable();
  Sheaf* getSheaf();
  FlatSheaf* getFlatSheaf();
  bool isSheaf();
  bool isFlatSheaf();
  bool isTable();

  // Take-overs detach the current statement from the environment whatever
  // they return; the caller deletes what it gets (which may be null).
  Statement* takeOverStatement();
  MQLResult* takeOverResult();
  // The result's sheaf (or flat sheaf), which carries the copies of the
  // query's object blocks with it; the rest of the result is deleted. Null
  // when the result holds none.
  Sheaf* takeOverSheaf();
  FlatSheaf* takeOverFlatSheaf();
  // The result when it is a table result; any other result is deleted and
  // the answer is null.
  Table* takeOverTable();

  // ---- Errors and state ------------------------------------------------------------
  // Both are made before the write a transaction statement reports, so that
  // asking for them afterwards takes no memory when the statement had
  // nothing to add. The reason a run stopped for memory stands in the
  // database error text even when there was no memory to add it then.
  const std::string& getDBError();
  const std::string& getCompilerError();
  // The stage the last statement reached: 0 none, 1 parse, ... 6 exec.
  int getLastCompilerStage();
  void clearErrors();
  void clean();
  // "SQLite3", "zrt", ...
  std::string getBackendName();

  // ---- Output through the engine's writer ------------------------------------------
  // The typed writers throw "Unknown eOutputKind" for a kind outside 0 to 4.
  void out(const std::string& text);
  void out(MQLResult* pResult);
  void out(Sheaf* pSheaf);
  void out(FlatSheaf* pFlatSheaf);
  void out(Table* pTable);
  void out(SetOfMonads* pMonads);
  void printXMLDecl();
  void startDTD(const std::string& root_element);
  void endDTD();
  void printDTDMQLResults();
  void printDTDTable();
  void printDTDSheaf();
  void printDTDFlatSheaf();

 private:
  void init(std::ostream* pOutStream, eOutputKind output_kind, eCharsets charset,
            const std::string& password, const std::string& initial_db,
            eBackendKind backend_kind, eOpenMode open_mode);

  // Destroyed in reverse order: the writer (flushing), the database object
  // (closing the database), then the environment. A subclass may reach the
  // environment (tests place a statement there that MQL cannot build yet).
 protected:
  std::unique_ptr<MQLExecEnv> m_pEE;

 private:
  std::unique_ptr<OvexDB> m_pDB;
  std::unique_ptr<OvexOutput> m_pOut;
};

#endif  // KORPEX_ENVIRONMENT_H
