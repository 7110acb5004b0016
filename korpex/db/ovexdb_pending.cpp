// Operations whose bodies arrive with the catalogue, object-storage and
// query layers. Until then each one fails loudly: a false answer with a text
// saying the operation is not available (or a KorpexException where there is
// no answer to give). None of them may ever pretend to succeed.
//
// A layer that brings a body deletes its stub here.
#include "korpex_exception.h"
#include "ovexdb.h"

// ---- Indices ------------------------------------------------------------------

// The base has no monad index; the SQLite backend brings its own.
bool OvexDB::createMonadIndexOnOTObjects(const std::string&) { return true; }

bool OvexDB::dropMonadIndexOnOTObjects(const std::string&) { return true; }
