// The SQLite backend's insert into a string-set table: SQLite hands out the
// new row's id itself, so no identity is taken from the other-id sequence.
#include "ovex_connection.h"
#include "sqlite3conn.h"
#include "sqlite3ovexdb.h"

bool SQLite3OvexDB::addStringToStringSetTable(const std::string& object_type_name,
                                              const std::string& encoded_feature_name,
                                              const std::string& escaped_text, int& id_d) {
  static const char* const kMethod = "SQLite3OvexDB::addStringToStringSetTable";
  if (!m_pConn) return false;
  const std::string table =
      shortenIdentifier(object_type_name + "_" + encoded_feature_name + "_set", true);
  const std::string sql = "INSERT INTO " + table + " VALUES(NULL," + escaped_text + ")";
  if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  sqliteConnection()->getLastInsertRowID(id_d);
  return true;
}
