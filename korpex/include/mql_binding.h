// A binding of object reference usages: for one candidate object, the
// matched objects of the referenced blocks, one slot per block in the order
// of the constraint tree's referenced blocks (a usage reads the entry at its
// binding position); a slot no object filled is null. The entries are not
// owned.
#ifndef MQL_BINDING_H
#define MQL_BINDING_H

#include <vector>

class MatchedObject;

typedef std::vector<MatchedObject*> ObjectReferenceBinding;

#endif  // MQL_BINDING_H
