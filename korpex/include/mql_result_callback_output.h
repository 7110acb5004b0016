// The ready-made result callback: prints the straws of a topographic query
// through the environment's output writer batch by batch, as the matcher
// finds them, so that a query with many matches never holds them all.
//
// In the console kind a query with straws prints " // ", " < ", the straws
// and " > " with a line break, like the sheaf's own console form; a failed
// query " // " and a line break; a query without straws " // " alone.
// After startSheaf the pipeline does not print the statement's result again.
#ifndef MQL_RESULT_CALLBACK_OUTPUT_H
#define MQL_RESULT_CALLBACK_OUTPUT_H

#include "mql_result_callback.h"

class MQLExecEnv;

class MQLResultCallbackOutput : public MQLResultCallback {
 public:
  MQLResultCallbackOutput(MQLExecEnv* pEE, bool bFlushAfterEachBatch);

  bool startSheaf(bool& keep_straws) override;
  void endSheaf(bool failed) override;
  bool nextStraws(ListOfStraws* pStraws) override;
  bool resultStillToPrint() override { return !m_bActive; }
  void reset() override;

 private:
  // The sheaf's opening, with or without the straws array of JSON.
  void writeHeader(bool bWithStraws);

  MQLExecEnv* m_pEE;
  bool m_bActive;
  bool m_bHeaderWritten;
  bool m_bFlushAfterEachBatch;
};

#endif  // MQL_RESULT_CALLBACK_OUTPUT_H
