// Adding and dropping feature columns of an objects table on SQLite.
//
// A column is added with a default, so the NOT NULL column is filled for
// every existing row. A column is dropped by rebuilding the table: copy the
// rows without it into a backup table, drop and re-create the table from
// the remaining features, copy the rows back, and replay the indices that
// SQLite had stored for it.
//
// The rebuild always runs as one unit: in a transaction of its own when
// none is open, else under a savepoint inside the caller's. A failure half
// way thus rolls back to the original table; rows never remain only in the
// backup table.
#include <cctype>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "korpex_exception.h"
#include "monads.h"
#include "ovex_connection.h"
#include "own_transaction.h"
#include "sqlite3ovexdb.h"
#include "string_func.h"
#include "whole_text.h"

namespace {

bool isSetOfMonadsFeature(const FeatureInfo& feature) {
  return featureTypeIdBasicType(feature.getRetrievedType()) == FEATURE_TYPE_SET_OF_MONADS;
}

// An optional minus and at least one digit: the only text that may stand
// unquoted in SQL as an integer default.
bool isDecimalInteger(const std::string& text) {
  const std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  if (start == text.size()) return false;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Whether an index's column text names the column as a whole identifier
// (so that dropping vex_a keeps an index on vex_ab).
bool columnTextNamesColumn(const std::string& column_text, const std::string& column) {
  std::string word;
  for (std::size_t i = 0; i <= column_text.size(); ++i) {
    const char c = i < column_text.size() ? column_text[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      if (word == column) return true;
      word.clear();
    }
  }
  return false;
}

}  // namespace

bool SQLite3OvexDB::addFeatureToOT_objects(const std::string& object_type_name,
                                           int /*object_type_id*/,
                                           eObjectRangeType /*range_type*/,
                                           eMonadUniquenessType /*uniqueness_type*/,
                                           const FeatureInfo& feature) {
  static const char* const kMethod = "SQLite3OvexDB::addFeatureToOT_objects";
  if (!m_pConn) return false;
  const std::string table = shortenIdentifier(lowerCased(object_type_name) + "_objects", false);
  const std::string column = encodeFeatureName(feature.getRetrievedFeatureName());
  const std::string& default_text = feature.getDefaultValue();

  std::string literal;
  std::string first_monad;
  switch (featureTypeIdBasicType(feature.getRetrievedType())) {
    case FEATURE_TYPE_LIST_OF_INTEGER:
    case FEATURE_TYPE_LIST_OF_ID_D:
    case FEATURE_TYPE_LIST_OF_ENUM:
      literal = "''";
      break;
    case FEATURE_TYPE_STRING:
    case FEATURE_TYPE_ASCII:
      literal = escapeStringForSQL(default_text);
      break;
    case FEATURE_TYPE_ENUM: {
      bool exists = false;
      int value = 0;
      bool is_default = false;
      if (!enumConstExists(default_text, feature.getType(), exists, value, is_default)) {
        appendLocalError(std::string(kMethod) +
                         ": Database error: Could not find enumeration constant with name '" +
                         default_text + "'.\n");
        return false;
      }
      if (!exists) {
        appendLocalError(std::string(kMethod) + ": Enum constant with name '" + default_text +
                         "' did not exist.\n");
        return false;
      }
      literal = intToString(value);
      break;
    }
    case FEATURE_TYPE_SET_OF_MONADS: {
      SetOfMonads som;
      som.fromString(default_text);
      literal = escapeStringForSQL(som.toCompactString());
      first_monad = monadToString(som.first());
      break;
    }
    default:
      // Goes into SQL unquoted: nothing but a decimal integer may.
      if (!isDecimalInteger(default_text)) {
        appendLocalError(std::string(kMethod) + ": The default value '" + default_text +
                         "' of feature '" + feature.getName() +
                         "' is not a decimal integer.\n");
        return false;
      }
      literal = default_text;
      break;
  }

  std::ostringstream column_definition;
  getFeatureColumnDefinition(column_definition, feature, true);
  std::vector<std::string> commands{"ALTER TABLE " + table + " ADD COLUMN " +
                                    wholeText(column_definition) + " DEFAULT " + literal};
  if (!first_monad.empty()) {
    commands.push_back("ALTER TABLE " + table + " ADD COLUMN " + " first_monad_" + column +
                       " INT DEFAULT " + first_monad);
  }
  std::string update = "UPDATE " + table + " SET " + column + " = " + literal;
  if (!first_monad.empty()) update += ", first_monad_" + column + " = " + first_monad;
  commands.push_back(update);

  OwnTransaction transaction(this);
  if (transaction.couldNotBegin()) return false;
  return execCommandsAndCommit(kMethod, commands, transaction);
}

bool SQLite3OvexDB::dropFeatureFromOT_objects(const std::string& object_type_name,
                                              const std::string& feature_name,
                                              eObjectRangeType range_type,
                                              eMonadUniquenessType uniqueness_type,
                                              int object_type_id) {
  static const char* const kMethod = "SQLite3OvexDB::dropFeatureFromOT_objects";
  if (!m_pConn) return false;

  std::list<FeatureInfo> features;
  if (!getFeaturesForObjectType(object_type_id, features)) {
    appendStepFailed(kMethod, "Getting all features");
    return false;
  }
  bool found = false;
  for (auto it = features.begin(); it != features.end();) {
    const std::string& name = it->getRetrievedFeatureName();
    const bool dropped = compareNoCase(name, feature_name) == 0;
    found = found || (dropped && !it->isComputed());
    if (dropped || it->isComputed() || compareNoCase(name, "self") == 0 ||
        compareNoCase(name, "monads") == 0) {
      it = features.erase(it);
    } else {
      ++it;
    }
  }
  // Rebuilding the table for a feature it does not have would report a
  // drop that never happened.
  if (!found) return false;
  // The rebuilt table lists the features by feature type id, whatever order
  // the list came in (a cached list keeps the order of creation).
  features.sort([](const FeatureInfo& left, const FeatureInfo& right) {
    return left.getType() < right.getType();
  });

  const std::string ot = lowerCased(object_type_name);
  const std::string table = shortenIdentifier(ot + "_objects", false);
  const std::string backup = shortenIdentifier(ot + "_objects_backup", false);

  std::ostringstream create_backup;
  create_backup << "CREATE TABLE " << backup
                << " (\n    object_id_d INTEGER PRIMARY KEY NOT NULL,\n"
                << "    first_monad INT NOT NULL";
  std::string columns = "SELECT object_id_d, first_monad";
  if (range_type != kWithSingleMonadObjects) {
    create_backup << ",\n    last_monad INT NOT NULL";
    columns += ", last_monad";
  }
  if (range_type == kWithMultipleRangeObjects) {
    create_backup << ",\n    monads " << getBLOBType() << " NOT NULL";
    columns += ", monads";
  }
  columns += " ";
  for (const FeatureInfo& feature : features) {
    const std::string column = encodeFeatureName(feature.getRetrievedFeatureName());
    create_backup << ",\n";
    getFeatureColumnDefinition(create_backup, feature, true);
    columns += ", " + column;
    if (isSetOfMonadsFeature(feature)) {
      create_backup << ",\n    first_monad_" << column << " INT NOT NULL";
      columns += ", first_monad_" + column;
    }
  }
  create_backup << "\n)\n";
  const std::string create_backup_text = wholeText(create_backup);

  OwnTransaction unit(this);
  if (unit.couldNotBegin()) {
    appendStepFailed(kMethod, "beginning the table rebuild");
    return false;
  }
  const std::vector<std::string> copy_out{
      create_backup_text, "INSERT INTO " + backup + " " + columns + "\n   FROM " + table};
  if (!execCommands(kMethod, copy_out)) return false;

  IndexMap indices;
  if (!getIndices(object_type_name, indices)) {
    appendStepFailed(kMethod, "getting indices from object type name '" + object_type_name + "'");
    return false;
  }
  const std::string dropped_column = encodeFeatureName(feature_name);
  for (auto it = indices.begin(); it != indices.end();) {
    if (columnTextNamesColumn(it->second.column_text, dropped_column) ||
        columnTextNamesColumn(it->second.column_text, "first_monad_" + dropped_column)) {
      it = indices.erase(it);
    } else {
      ++it;
    }
  }

  if (!execCommands(kMethod, {"DROP TABLE " + table})) return false;
  if (!createObjectTypeOT_objects(object_type_name, range_type, uniqueness_type, features)) {
    appendStepFailed(kMethod, "createObjectTypeOT_objects");
    return false;
  }
  const std::vector<std::string> copy_back{
      "INSERT INTO " + table + " " + columns + "\n   FROM " + backup, "DROP TABLE " + backup};
  if (!execCommands(kMethod, copy_back)) return false;
  if (!createIndicesFromIndexMap(object_type_name, indices)) {
    appendStepFailed(kMethod, "creating indices anew");
    return false;
  }
  if (!unit.commit()) {
    clearCaches();
    appendStepFailed(kMethod, "commitTransaction");
    return false;
  }
  return true;
}

bool SQLite3OvexDB::getIndices(const std::string& object_type_name, IndexMap& indices) {
  static const char* const kMethod = "SQLite3OvexDB::getIndices";
  if (!m_pConn) return false;
  const std::string table = shortenIdentifier(lowerCased(object_type_name) + "_objects", true);
  const std::string sql =
      "SELECT sql\nFROM sqlite_master\nWHERE type='index' AND tbl_name!=name\n"
      "      AND tbl_name=" + escapeStringForSQL(table);
  if (!m_pConn->execSelect(sql)) return queryFailed(kMethod, sql);
  bool more = m_pConn->hasRow();
  while (more) {
    std::string text;
    bool has_text = true;
    try {
      if (!m_pConn->accessTuple(0, text)) return accessTupleFailed(kMethod);
    } catch (const OvexNULLValueException&) {
      // An index SQLite made itself (for a composite primary key) has no
      // SQL; the new table gets it again from its definition.
      has_text = false;
    }
    if (has_text) {
      std::vector<std::string> words;
      std::istringstream in(trimWhitespace(text));
      std::string word;
      while (in >> word) words.push_back(word);
      std::size_t at = 0;
      auto keyword = [&](const char* expected) {
        return at < words.size() && compareNoCase(words[at], expected) == 0;
      };
      if (!keyword("CREATE")) break;
      ++at;
      const bool is_unique = keyword("UNIQUE");
      if (is_unique) ++at;
      if (!keyword("INDEX")) break;
      ++at;
      if (at >= words.size()) break;
      const std::string index_name = words[at++];
      if (!keyword("ON")) break;
      ++at;
      if (at >= words.size()) break;
      ++at;  // the table name
      std::string column_text;
      for (; at < words.size(); ++at) column_text += words[at] + " ";
      indices[index_name] = IndexDefinition{is_unique, column_text};
    }
    if (!m_pConn->getNextTuple(more)) return getNextTupleFailed(kMethod);
  }
  m_pConn->finalize();
  // Reaching here with a row still current means an index text we cannot
  // read: stop before anything is dropped.
  return !more;
}

bool SQLite3OvexDB::createIndicesFromIndexMap(const std::string& object_type_name,
                                              const IndexMap& indices) {
  static const char* const kMethod = "SQLite3OvexDB::createIndicesFromIndexMap";
  if (!m_pConn) return false;
  const std::string table = shortenIdentifier(lowerCased(object_type_name) + "_objects", true);
  for (const auto& entry : indices) {
    const std::string sql = std::string("CREATE") + (entry.second.is_unique ? " UNIQUE " : " ") +
                            "INDEX " + shortenIdentifierIfNeeded(entry.first) + "\nON " + table +
                            "\n" + entry.second.column_text;
    if (!m_pConn->execCommand(sql)) return queryFailed(kMethod, sql);
  }
  return true;
}
