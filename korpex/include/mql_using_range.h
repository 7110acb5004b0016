// UsingRange: the RANGE(start, end) clause of a Blocks, which keeps only the
// straws numbered start to end (the matcher makes the selection). RANGE(n)
// is start 0, end n; RANGE ALL and no clause give no UsingRange.
#ifndef MQL_USING_RANGE_H
#define MQL_USING_RANGE_H

class MQLExecEnv;

class UsingRange {
 public:
  UsingRange(int start, int end) : m_start(start), m_end(end) {}
  virtual ~UsingRange() {}

  // Negative numbers and start > end are compiler errors (both may be
  // reported for one clause); a clause that passes leaves bResult alone.
  void weed(MQLExecEnv* pEE, bool& bResult);

  int getStart() const { return m_start; }
  int getEnd() const { return m_end; }

 private:
  int m_start;
  int m_end;
};

#endif  // MQL_USING_RANGE_H
