// The statement pipeline: MQL text in, executed statements out.
//
// The text is cut into statements at GO; each is scanned and parsed into a
// statement object in the execution environment, whose steps then run in
// order (weed, symbol, type, monads, exec), stopping at the first that
// fails. The environment records the stage each statement reached and the
// compiler-error text; the database object keeps its own error text.
//
// Every run answers with two flags: the database flag (returned; false when
// some statement failed because of the database) and the compiler flag (out;
// false when some statement was rejected by the parser or a check). A failed
// statement does not end the run.
//
// With `bPrintResult` the results of a run are written through the
// environment's output writer, wrapped in the mql_results envelope of the XML
// and JSON kinds (the console kind has none). Each run's envelope is a whole
// document of its own, begun afresh whatever the writer wrote before, so
// that several runs on one stream give a sequence of documents (in JSON, no
// comma between them). With `bReportError`, and in
// the console kind only, a failed statement is reported on standard error
// with its text between two rules of hyphens.
//
// No exception leaves a run. One thrown while a statement is parsed, checked
// or executed (an internal inconsistency: a KorpexException, say) fails that
// statement as a database failure, with "The statement failed on an
// internal error: TEXT" in the database error text ("... after some of its
// writes went through: TEXT" when some were kept); a transaction the
// statement began for itself is rolled back, the catalogue caches are
// emptied, and the run goes on. In a transaction statement, and around a
// statement (while a status or result is written, or the text is read),
// it ends the run as memory does below, with "An internal error stopped
// the run: TEXT" (or what went through before it, as below). Two kinds
// are handled apart. BadMonadsException (monad
// bounds that no longer form a range): a step that meets it fails as a
// database failure of its statement, with the reason in the compiler-error
// text, and the run goes on. std::bad_alloc anywhere from parsing to
// executing: the statement fails as a database failure with "The statement
// ran out of memory." in the database error text, a transaction it began
// for itself is rolled back, and the run goes on. A statement some of whose
// units were kept by then (committed outside BEGIN TRANSACTION, ended in the
// user's open transaction inside it) says "The statement ran out of memory
// after some of its writes went through." instead, and so does one whose
// later unit the backend refused for want of memory (SQLITE_NOMEM), after
// the backend's own text: the plain sentence always means that nothing of
// the statement is stored. BEGIN, COMMIT and ABORT
// TRANSACTION are the exception to that: memory that runs out in one of them
// (their SQL comes last, so before it is sent) ends the run as below.
//
// Memory that runs out around a statement (while the text is read or split,
// or while a status, a result or a failure report is written) ends the run
// there instead: nothing more of the text runs, an open transaction (the
// user's too) is rolled back, the output may be cut off, "The statement ran
// out of memory." is added to the database error text and, with
// `bReportError`, written to standard error in every output kind, the run
// answers false and the environment's m_bRunStopped is set (until the next
// run begins). A transaction statement has its printed answer made before
// its SQL (PreparedAnswer), so nothing between a COMMIT that went through and
// its answer can run out of memory; a stop after such a COMMIT says that it
// went through instead of "The statement ran out of memory.". A stop after a
// statement that committed writes of its own says "The statement went
// through; ..." when the statement succeeded, and "The statement failed
// after some of its writes went through; ..." when it failed part-way, each
// ending "its answer could not be printed." or, its answer printed whole,
// "then memory ran out.".
//
// A BEGIN TRANSACTION that the database refuses by itself (a lock, memory,
// an I/O error) ends the run after its answer in the same way, with "BEGIN
// TRANSACTION was refused by the database: CAUSE." in the database error
// text and, with `bReportError`, on standard error.
//
// A read of the text that fails (the stream's bad bit) ends the run in the
// same way: the statement the failed read cut is not run, an open
// transaction is rolled back, "The MQL text could not be read: REASON." is
// added to the database error text and, with `bReportError`, written to
// standard error with " The run stopped.", the run answers false and the
// environment's m_bRunStopped and m_readError are set. The results printed
// before stay a whole document.
#ifndef MQL_EXECUTE_H
#define MQL_EXECUTE_H

#include <istream>
#include <string>

class MQLExecEnv;
class MQLResultCallback;
class OvexDB;

bool runStatementString(MQLExecEnv* pEE, const std::string& text, bool& bCompilerResult,
                        bool bPrintResult, bool bReportError, MQLResultCallback* pCallback);

// A file that cannot be opened appends "Could not open NAME for reading."
// to the compiler-error text, runs nothing and answers false (the compiler
// flag is left as the caller set it).
bool runStatementFile(MQLExecEnv* pEE, const std::string& file_name, bool& bCompilerResult,
                      bool bPrintResult, bool bReportError, MQLResultCallback* pCallback);

// With `bContinuesRun` the stream is the next part of the last run's script
// (as the next of several files): a stop before its first statement says
// what the last statement before it kept, as a stop between two statements
// of one text does.
bool runStatementStream(MQLExecEnv* pEE, std::istream& in, bool& bCompilerResult,
                        bool bPrintResult, bool bReportError, MQLResultCallback* pCallback,
                        bool bContinuesRun = false);

// One statement text (ending in " GO") on a cleaned environment, once the
// run has taken the counts the statement's answer reads (what was kept
// before it). For a transaction statement, std::bad_alloc leaves it, for
// the run to stop.
void runOneStatement(MQLExecEnv* pEE, const std::string& text, bool& bDBResult,
                     bool& bCompilerResult, bool bReportError);

// Parses the environment's scanner's text (parseStatementText, in
// mql_parser.h), then runs the steps.
bool parseAndRun(MQLExecEnv* pEE, bool& bCompilerResult);

// The check and execute steps of the environment's current statement;
// throws KorpexException "pStatement was 0" when there is none.
bool runCheckStages(MQLExecEnv* pEE, bool& bCompilerResult);

// Adds to the database error text that the lock the statement took outside
// any transaction could not be let go (its rollback was refused): not the
// user's to end, the next statement lets it go first.
void sayStatementLockHeld(OvexDB* pDB);

// The next non-blank statement of a stream, followed by " GO"; false (and
// an empty text) when none is left or a read of the stream failed.
bool readNextStatement(std::istream& in, std::string& text);

#endif  // MQL_EXECUTE_H
