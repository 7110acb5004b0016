// The text of a string stream, only when it was built whole.
//
// A string stream that cannot grow sets its bad bit and throws nothing; the
// text it holds is cut where the growth failed, and a cut SQL text may still
// be valid (an UPDATE cut before its WHERE updates every row). A stream whose
// state is not good therefore counts as memory that ran out.
#ifndef WHOLE_TEXT_H
#define WHOLE_TEXT_H

#include <new>
#include <sstream>
#include <string>

inline std::string wholeText(const std::ostringstream& out) {
  if (!out.good()) throw std::bad_alloc();
  return out.str();
}

#endif  // WHOLE_TEXT_H
