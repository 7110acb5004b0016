// MQLResultCallback: receives the straws of a topographic query batch by
// batch while the matcher finds them, instead of after the query.
//
// The matcher calls startSheaf before its search, nextStraws with the straws
// found from each start monad, and endSheaf once at the end; a false go-on
// answer stops the search. The pipeline asks resultStillToPrint after each
// statement and resets the callback before each statement.
#ifndef MQL_RESULT_CALLBACK_H
#define MQL_RESULT_CALLBACK_H

class ListOfStraws;

class MQLResultCallback {
 public:
  virtual ~MQLResultCallback() {}

  // `keep_straws`: whether the matcher keeps each batch after handing it on.
  virtual bool startSheaf(bool& keep_straws) = 0;
  virtual void endSheaf(bool failed) = 0;
  virtual bool nextStraws(ListOfStraws* pStraws) = 0;
  virtual bool resultStillToPrint() = 0;
  virtual void reset() = 0;
};

#endif  // MQL_RESULT_CALLBACK_H
