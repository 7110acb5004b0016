// The smallest and largest monad in use, kept in the one-row tables min_m
// and max_m so that the range of the whole text is known without scanning
// the objects tables. (MAX_MONAD, 0) stands for a database without objects.
#include <iostream>

#include "monads.h"
#include "ovex_connection.h"
#include "ovexdb.h"
#include "own_transaction.h"

// Keeps the two bounds in step with the objects and rebuilds them from the objects tables. The
// starting values, 0 for max_m and MAX_MONAD for min_m, give way to real monads because setMax_m
// normally only raises its bound and setMin_m only lowers its own. A rebuild therefore forces both
// back to these values before it widens them type by type. getAll_m_1 turns the pair into a set of
// monads.
bool OvexDB::createMin_max_m_table() {
  if (!m_pConn) return false;
  const std::string suffix = getTableSuffix();
  return execCommands(
      "OvexDB::createMin_max_m_table",
      {"CREATE TABLE max_m (\n"
       "    dummy_id INTEGER PRIMARY KEY NOT NULL,\n"
       "    max_m    INT NOT NULL"
       "\n)" + suffix,
       "INSERT INTO max_m (dummy_id, max_m)\n"
       "VALUES ( 0 , 0 )",
       "CREATE TABLE min_m (\n"
       "    dummy_id INTEGER PRIMARY KEY NOT NULL,\n"
       "    min_m    INT NOT NULL"
       "\n)" + suffix,
       "INSERT INTO min_m (dummy_id, min_m)\n"
       "VALUES ( 0 , " + std::to_string(MAX_MONAD) + " )"});
}

namespace {

// Reads the one integer of a one-row bound table. An SQL NULL is not caught
// here: the connection's exception passes on.
bool readBound(OvexConnection* conn, const std::string& sql, int& value,
               std::string& failed_sql, bool& query_failed) {
  // Tells the caller which failure to report: failed_sql is filled only when the select itself
  // failed, not when its value could not be read.
  query_failed = false;
  if (!conn->execSelect(sql)) {
    query_failed = true;
    failed_sql = sql;
    return false;
  }
  // The select is still open on return; the callers finalize it once they have the value.
  return conn->accessTuple(0, value);
}

}  // namespace

bool OvexDB::getMax_m(int& max_m) {
  static const char* const kMethod = "OvexDB::getMax_m";
  if (!m_pConn) return false;
  std::string sql;
  bool query_failed = false;
  if (!readBound(m_pConn.get(), "SELECT max_m\nFROM max_m\nWHERE dummy_id = 0", max_m,
                 sql, query_failed)) {
    return query_failed ? queryFailed(kMethod, sql) : accessTupleFailed(kMethod);
  }
  m_pConn->finalize();
  return true;
}

bool OvexDB::getMin_m(int& min_m) {
  static const char* const kMethod = "OvexDB::getMin_m";
  if (!m_pConn) return false;
  std::string sql;
  bool query_failed = false;
  if (!readBound(m_pConn.get(), "SELECT min_m\nFROM min_m\nWHERE dummy_id = 0", min_m,
                 sql, query_failed)) {
    return query_failed ? queryFailed(kMethod, sql) : accessTupleFailed(kMethod);
  }
  m_pConn->finalize();
  return true;
}

// The bound is read and written in one unit: another connection that raised
// max_m (or lowered min_m) in between would otherwise be undone by our write,
// and its objects would fall outside the range every query starts from.
bool OvexDB::setMax_m(int monad, bool unconditional) {
  static const char* const kMethod = "OvexDB::setMax_m";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  int current = 0;
  if (!getMax_m(current)) {
    appendStepFailed(kMethod, "Getting current max_m");
    return false;
  }
  // Nothing to write, but the transaction still has to be ended. With 500 stored, a call with 300
  // leaves 500, while an unconditional one stores 300.
  if (current >= monad && !unconditional) return transaction.commit();
  const std::string sql =
      "UPDATE max_m\nSET max_m = " + monadToString(monad) + "\nWHERE dummy_id = 0";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return commitOwnTransaction(kMethod, transaction);
}

// Mirror of setMax_m: without unconditional it can only lower the bound. With 10 stored, 4
// replaces it and 20 does not.
bool OvexDB::setMin_m(int monad, bool unconditional) {
  static const char* const kMethod = "OvexDB::setMin_m";
  if (!m_pConn) return false;
  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  int current = 0;
  if (!getMin_m(current)) {
    appendStepFailed(kMethod, "Getting current min_m");
    return false;
  }
  if (current <= monad && !unconditional) return transaction.commit();
  const std::string sql =
      "UPDATE min_m\nSET min_m = " + monadToString(monad) + "\nWHERE dummy_id = 0";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  return commitOwnTransaction(kMethod, transaction);
}

// The result is a single range from the smallest to the largest monad, so monads in between that
// no object uses are included.
bool OvexDB::getAll_m_1(SetOfMonads& all_m_1) {
  static const char* const kMethod = "OvexDB::getAll_m_1";
  if (!m_pConn) return false;
  int min_m = 0;
  if (!getMin_m(min_m)) {
    appendStepFailed(kMethod, "Getting min_m");
    return false;
  }
  int max_m = 0;
  if (!getMax_m(max_m)) {
    appendStepFailed(kMethod, "Getting max_m");
    return false;
  }
  // Cleared only after both reads have worked, so a failed read leaves the caller's set as it was.
  all_m_1.clear();
  // Adding the starting pair would mean a range from MAX_MONAD down to 0, so a database without
  // objects gives an empty set instead.
  if (!(min_m == MAX_MONAD && max_m == 0)) all_m_1.add(min_m, max_m);
  return true;
}

bool OvexDB::setMin_max_m_fromObjectType(const std::string& object_type_name, bool) {
  static const char* const kMethod = "OvexDB::setMin_max_m_fromObjectType";
  if (!m_pConn) return false;
  std::string lower;
  toLower(object_type_name, lower);
  eObjectRangeType range_type;
  if (!getOTObjectRangeType(lower, range_type)) {
    appendStepFailed(kMethod, "getting range type of object type " + object_type_name);
    return false;
  }
  // Tables of single-monad objects have no last_monad; there the largest first_monad is also the
  // upper bound.
  const std::string upper_column =
      range_type == kWithSingleMonadObjects ? "first_monad" : "last_monad";
  const std::string table = shortenIdentifier(lower + "_objects", true);

  // MIN and MAX over an empty table still give one row, holding NULLs, so the table is checked for
  // a row first. A type without objects is a success that leaves the bounds alone.
  std::string sql = "SELECT object_id_d\nFROM " + table + "\nLIMIT 1";
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  const bool has_objects = m_pConn->hasRow();
  m_pConn->finalize();
  if (!has_objects) return true;

  sql = "SELECT MIN(first_monad), MAX(" + upper_column + ")\nFROM " + table;
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  int min_m = 0;
  int max_m = 0;
  if (!m_pConn->accessTuple(0, min_m) || !m_pConn->accessTuple(1, max_m)) {
    return accessTupleFailed(kMethod);
  }
  // Passing false widens and never narrows, so calls for several types add up: from the starting
  // pair, 5 to 20 and then 1 to 12 give 1 to 20.
  if (!setMin_m(min_m, false)) {
    appendStepFailed(kMethod, "Setting min_m");
    m_pConn->finalize();
    return false;
  }
  if (!setMax_m(max_m, false)) {
    appendStepFailed(kMethod, "Setting max_m");
    m_pConn->finalize();
    return false;
  }
  m_pConn->finalize();
  return true;
}

bool OvexDB::setMin_max_m_fromObjectTypes(bool verbose) {
  if (!m_pConn) return false;
  std::list<std::string> object_types;
  // Fetched before the reset, so a failure here leaves the stored bounds untouched.
  if (!getObjectTypes(object_types)) {
    std::cerr << "FAILURE: Could not get list of object types in database!" << std::endl;
    return false;
  }
  // The reset has to come first: the widening below could not shrink a range left too wide by
  // objects that have since gone.
  if (!setMin_m(MAX_MONAD, true)) {
    std::cerr << "FAILURE: Could not set min_m unconditionally!" << std::endl;
    return false;
  }
  if (!setMax_m(0, true)) {
    std::cerr << "FAILURE: Could not set max_m unconditionally!" << std::endl;
    return false;
  }
  if (verbose) std::cerr << std::endl << "Setting min_m/max_m from object types...";
  for (auto it = object_types.begin(); it != object_types.end(); ++it) {
    if (verbose) std::cerr << *it;
    if (!setMin_max_m_fromObjectType(*it, verbose)) return false;
    if (verbose && std::next(it) != object_types.end()) std::cerr << ", ";
  }
  if (verbose) std::cerr << "... Done!" << std::endl;
  return true;
}

// False means either that the lookup failed or that there is no such type; only the failure adds a
// message here. Use uniqueness_type only after true.
bool OvexDB::getOTMonadUniquenessType(const std::string& object_type_name,
                                      eMonadUniquenessType& uniqueness_type) {
  bool exists = false;
  int object_type_id = 0;
  eObjectRangeType range_type;
  if (!objectTypeExists(object_type_name, exists, object_type_id, range_type,
                        uniqueness_type)) {
    appendStepFailed("OvexDB::getOTMonadUniquenessType",
                     "checking whether " + object_type_name + " existed");
    return false;
  }
  return exists;
}
