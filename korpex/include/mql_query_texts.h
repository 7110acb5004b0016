// The aggregate query texts of a topographic query: before matching, every
// object block registers the text that identifies what it asks of the
// database, and blocks that register equal texts share one object store
// (one database retrieval).
//
// The topograph owns the table; the object blocks it maps to belong to the
// same query tree.
#ifndef MQL_QUERY_TEXTS_H
#define MQL_QUERY_TEXTS_H

#include <map>
#include <string>

class ObjectBlock;

typedef std::multimap<std::string, ObjectBlock*> QueryTextMap;

// The two ways of filling the object stores.
enum eAggregateStrategy {
  // Outside in: each object block reads its objects within the monads its
  // context hands it, and hands its inner blocks the span of what it found.
  kAggregateOrdinary = 0,
  // Inside out: the innermost blocks (which carry feature constraints) read
  // first; each enclosing block reads only around what its inner blocks
  // found.
  kAggregateInnermostFirst = 1
};

#endif  // MQL_QUERY_TEXTS_H
