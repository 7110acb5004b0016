// The printed answer of a transaction statement, made before its SQL.
//
// Once COMMIT TRANSACTION has committed, nothing that can run out of memory
// may stand between it and its printed answer: a run stopped there would
// tell the user that nothing was done, and a script run again would store
// everything twice. So the statement has its answer written out, once for
// each answer it can give, before it sends its SQL; afterwards the pipeline
// writes the one it gave, which takes no memory. The same holds for BEGIN
// and ABORT TRANSACTION.
#ifndef MQL_PREPARED_ANSWER_H
#define MQL_PREPARED_ANSWER_H

#include <string>

#include "ovex_output.h"

class MQLResult;

class PreparedAnswer {
 public:
  // `pOut` is the run's writer; the answers are written as it would write
  // them from where it stands when they are prepared. `bWithoutTableToo`:
  // the run has a result callback, which may ask for the answer without its
  // table; only such a run has that text made.
  PreparedAnswer(OvexOutput* pOut, bool bWithoutTableToo)
      : m_pOut(pOut), m_bWithoutTableToo(bWithoutTableToo) {}

  // Forgets the answers of the statement before.
  void clear();
  // What the run prints for the statement when `result` is its result: its
  // status (success), the result and the end of the statement's answer; and,
  // when asked at construction, the same without the result. `bAnswer`
  // names the answer `result` holds.
  void prepare(const MQLResult& result, bool bAnswer);
  // The statement's SQL has run and given this answer.
  void choose(bool bAnswer);
  // Whether an answer was chosen after both were prepared.
  bool ready() const { return m_chosen >= 0; }
  // Writes the chosen answer, with its table or without (only when that was
  // made), and leaves the writer where writing it would have left it. Takes
  // no memory.
  void write(bool bWithTable);

 private:
  // Writes the status, the result (when given) and the end of the answer as
  // the run's writer would from where it stands; the text is whole.
  std::string answerText(const MQLResult* pResult, OvexOutput::Position& after) const;

  OvexOutput* m_pOut;
  bool m_bWithoutTableToo;
  bool m_bPrepared[2] = {false, false};
  std::string m_text[2];
  OvexOutput::Position m_after[2]{{0, false}, {0, false}};
  // The answer without its table: the same whatever the statement answers.
  std::string m_bare;
  OvexOutput::Position m_bareAfter{0, false};
  int m_chosen = -1;
};

#endif  // MQL_PREPARED_ANSWER_H
