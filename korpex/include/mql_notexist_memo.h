// What a NOTEXIST object block found the last time it searched a region.
//
// A NOTEXIST block that is the first of its blocks searches the same region
// for every start monad it is tried at, and inside nested NOTEXIST blocks
// each such search runs again for every start monad of the level around it.
// When nothing the block's answer depends on lies outside the region (no
// feature constraint in the block or below it uses an object reference),
// the answer for a region is kept and reused, so that the work grows with
// the depth of the nesting, not with a power of it.
#ifndef MQL_NOTEXIST_MEMO_H
#define MQL_NOTEXIST_MEMO_H

#include "monads.h"

struct NotExistMemo {
  enum eReuse { kUnknown, kReusable, kNotReusable };

  eReuse reuse = kUnknown;
  bool valid = false;     // a region has been searched
  SetOfMonads U;          // the region searched
  SetOfMonads Su;
  monad_m start = 0;      // where the search began
  bool found = false;     // an object the block describes lies there

  bool holds(const SetOfMonads& u, const SetOfMonads& su, monad_m s) const {
    return valid && start == s && U == u && Su == su;
  }
  void remember(const SetOfMonads& u, const SetOfMonads& su, monad_m s, bool bFound) {
    U = u;
    Su = su;
    start = s;
    found = bFound;
    valid = true;
  }
};

#endif  // MQL_NOTEXIST_MEMO_H
