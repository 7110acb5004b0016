// The topographic query tree: everything a SELECT (ALL) OBJECTS query is
// built of, from the topograph down to the feature comparisons, and the
// start-monad iterators through which the matcher walks it.
#ifndef MQL_QUERY_H
#define MQL_QUERY_H

#include "mql_aggregate_query_map.h"
#include "mql_binding.h"
#include "mql_block.h"
#include "mql_feature_comparison.h"
#include "mql_ffeatures.h"
#include "mql_gap_block.h"
#include "mql_monad_set_relation_clause.h"
#include "mql_object_block.h"
#include "mql_object_block_base.h"
#include "mql_object_reference_usage.h"
#include "mql_start_monad_iterators.h"
#include "mql_using_range.h"
#include "mql_value.h"

#endif  // MQL_QUERY_H
