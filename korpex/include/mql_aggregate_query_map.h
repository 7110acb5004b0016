// The map from aggregate query key to object block that the aggregate pass
// fills: object blocks under one key share one object store.
#ifndef MQL_AGGREGATE_QUERY_MAP_H
#define MQL_AGGREGATE_QUERY_MAP_H

#include <map>
#include <string>

class ObjectBlock;

typedef std::multimap<std::string, ObjectBlock*> AggregateQueryMap;

#endif  // MQL_AGGREGATE_QUERY_MAP_H
