// Identifier naming: how table, column and index names derive from object
// type and feature names, and how names too long for the backend are cut.
//
// Derived names are stored in databases, so the same input must give the
// same name on every run: the checksum and its two frame texts never change.
#include <iostream>

#include "ovex_connection.h"
#include "ovex_hash.h"
#include "ovexdb.h"

// Frame texts of the checksum input. Changing either renames every
// shortened table in existing databases.
const char* const kIdentifierChecksumPrefix = "Vx7Kp2Qm9R";
const char* const kIdentifierChecksumSuffix = "d4Tn8Wc3Hs";

std::string OvexDB::encodeFeatureName(const std::string& feature_name) {
  std::string lower;
  toLower(feature_name, lower);
  return "vex_" + lower;
}

void OvexDB::getFeatureIndexNames(const std::string& object_type_name,
                                  const std::string& feature_name,
                                  std::string& table_name, std::string& index_name) {
  std::string ot;
  toLower(object_type_name, ot);
  std::string f;
  toLower(feature_name, f);
  table_name = ot + "_objects";
  index_name = ot + "_vex_" + f + "_i";
}

std::string OvexDB::shortenIdentifier(const std::string& identifier,
                                      bool bCheckExistingTable) {
  const std::size_t max_length = static_cast<std::size_t>(m_max_identifier_length);
  if (identifier.size() <= max_length) return identifier;
  if (bCheckExistingTable) {
    // A database written by a backend that cut long names itself keeps the
    // cut table: hand the whole name on so that backend finds it again.
    bool exists = false;
    if (!tableExists(identifier.substr(0, max_length), exists) || exists) {
      return identifier;
    }
  }
  const std::string input =
      std::string(kIdentifierChecksumPrefix) + identifier + kIdentifierChecksumSuffix;
  const std::uint32_t checksum =
      computeCRC32(reinterpret_cast<const unsigned char*>(input.data()),
                   static_cast<std::int32_t>(input.size()));
  return identifier.substr(0, max_length - 9) + "_" + uintToHexString(checksum);
}

std::string OvexDB::shortenIdentifierIfNeeded(const std::string& identifier) {
  if (identifier.size() > static_cast<std::size_t>(m_max_identifier_length)) {
    return shortenIdentifier(identifier, false);
  }
  return identifier;
}

bool OvexDB::tableExists(const std::string& table_name, bool& exists) {
  if (!m_pConn) return false;
  if (!m_pConn->connectionOk()) {
    appendStepFailed("OvexDB::tableExists", "connectionOk()");
    return false;
  }
  const std::string sql = "SELECT *\nFROM " + table_name + "\nLIMIT 1";
  if (!m_pConn->execSelect(sql)) {
    // No portable catalogue to ask: a table we cannot read counts as absent.
    // The backend's complaint stays in the connection's error text.
    exists = false;
    m_pConn->finalize();
    return true;
  }
  exists = true;
  bool more = m_pConn->hasRow();
  while (more) {
    if (!m_pConn->getNextTuple(more)) {
      std::cerr << "OvexDB::tableExists: getNextTuple returned error." << std::endl;
      m_pConn->finalize();
      return false;
    }
  }
  m_pConn->finalize();
  return true;
}
