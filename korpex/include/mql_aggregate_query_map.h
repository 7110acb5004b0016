// The map from aggregate query key to object block that the aggregate pass
// fills (the topograph's query texts): object blocks under one key share one
// object store.
#ifndef MQL_AGGREGATE_QUERY_MAP_H
#define MQL_AGGREGATE_QUERY_MAP_H

#include "mql_query_texts.h"

typedef QueryTextMap AggregateQueryMap;

#endif  // MQL_AGGREGATE_QUERY_MAP_H
