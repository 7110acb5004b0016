// The one-column listings of the catalogue (object types, enumerations,
// stored monad sets...) share their reading loop.
#include "korpex_exception.h"
#include "ovex_connection.h"
#include "ovexdb.h"

bool OvexDB::selectStrings(const std::string& method, const std::string& sql,
                           std::list<std::string>& values) {
  if (!m_pConn->execSelect(sql)) return queryFailed(method, sql);
  try {
    bool more = m_pConn->hasRow();
    while (more) {
      std::string value;
      if (!m_pConn->accessTuple(0, value)) return accessTupleFailed(method);
      values.push_back(value);
      if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(method);
    }
  } catch (const OvexNULLValueException&) {
    return nullValueFailed(method);
  }
  m_pConn->finalize();
  return true;
}
