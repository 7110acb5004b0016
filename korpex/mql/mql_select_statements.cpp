/*
 * Runs the MQL SELECT statements that list what a database holds: object types, features,
 * enumerations and their constants, monad set names, and the smallest and largest monad.
 * Statements that take a name check it in symbol(), and their exec() then queries by id rather
 * than by name. Each exec() asks the database behind the execution environment for its data and
 * puts the answer into m_pResult as a table. A false return from exec() means that a database call
 * failed.
 */
#include "mql_select_statements.h"

#include <list>
#include <memory>

#include "infos.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_result.h"
#include "ovex_output.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

// A one-column table with a row per name.
MQLResult* nameTable(const std::string& caption, TableColumnType type,
                     const std::list<std::string>& names) {
  // Held until whole: a row refused for memory frees the table.
  auto pResult = std::make_unique<MQLResult>();
  // The column is declared before the loop, so an empty list of names still gives a table with its
  // header and no rows.
  pResult->appendHeader(caption, type, "");
  for (const std::string& name : names) pResult->appendRow({name});
  // Ownership passes to the caller; the statements below store the pointer in m_pResult.
  return pResult.release();
}

// Console output shows strings bare, so there the default goes in quotes.
bool quotesDefaults(const OvexOutput* pOut) {
  // Without an output object there is no console to cater for, so defaults stay bare.
  if (pOut == nullptr) return false;
  const int kind = pOut->getKind();
  // The second test relies on the numeric order of the output kinds: a kind numbered above
  // kOutputCompactJSON is quoted like the console.
  return kind == kOutputConsole || kind > kOutputCompactJSON;
}

}  // namespace

// ---- SELECT OBJECT TYPES -----------------------------------------------------------------

SelectObjectTypesStatement::SelectObjectTypesStatement(MQLExecEnv* pEE) : Statement(pEE) {}

bool SelectObjectTypesStatement::exec() {
  std::list<std::string> names;
  // Returning here leaves m_pResult as it was, since the table is only built from a complete list.
  if (!m_pExecEnv->m_pDB->getObjectTypes(names)) return false;
  m_pResult = nameTable("object type", kTCString, names);
  return true;
}

// ---- SELECT FEATURES ---------------------------------------------------------------------

SelectFeaturesStatement::SelectFeaturesStatement(MQLExecEnv* pEE, std::string* pObjectTypeName)
    : ObjectTypeStatement(pEE, pObjectTypeName) {}

// Two answers come back: the return value tells whether the lookup itself worked, and bResult
// whether the object type exists. A missing type is therefore reported through bResult and the
// error text, with true returned.
bool SelectFeaturesStatement::symbol(bool& bResult) {
  if (!symbolObjectTypeExists(bResult)) return false;
  if (!bResult) {
    m_pExecEnv->m_pError->append("Object type name '" + *m_pObjectTypeName +
                                 "' does not exist.\n");
  }
  return true;
}

bool SelectFeaturesStatement::exec() {
  OvexDB* pDB = m_pExecEnv->m_pDB;
  std::list<FeatureInfo> features;
  if (!pDB->getFeaturesForObjectType(m_object_type_id, features)) return false;
  // Stored in the member before it is filled, so rows added before a failure further down remain
  // reachable through m_pResult.
  m_pResult = new MQLResult();
  m_pResult->appendHeader("feature name", kTCString, "");
  m_pResult->appendHeader("type", kTCString, "");
  m_pResult->appendHeader("default", kTCString, "");
  m_pResult->appendHeader("computed", kTCBool, "");
  // Worked out once, as the output kind is the same for each row.
  const bool bQuote = quotesDefaults(m_pExecEnv->m_pOut);
  for (const FeatureInfo& feature : features) {
    std::string type_name;
    const bool bTypeKnown = pDB->getFeatureTypeName(feature.getType(), type_name);
    const std::string& value = feature.getDefaultValue();
    // The cells follow the order of the four headers above. With quoting, a default of abc is
    // shown as 'abc' and an empty one as '', which keeps it visible on a console.
    m_pResult->appendRow({feature.getHumanReadableFeatureName(), type_name,
                          bQuote ? "'" + value + "'" : value,
                          boolToAlphaString(feature.isComputed())});
    // Tested after the row is appended, so the feature whose type has no name is still in the
    // table when the statement fails.
    if (!bTypeKnown) return false;
  }
  return true;
}

// ---- SELECT ENUMERATIONS -----------------------------------------------------------------

SelectEnumerationsStatement::SelectEnumerationsStatement(MQLExecEnv* pEE) : Statement(pEE) {}

bool SelectEnumerationsStatement::exec() {
  std::list<std::string> names;
  if (!m_pExecEnv->m_pDB->getEnumerations(names)) return false;
  m_pResult = nameTable("enum name", kTCString, names);
  return true;
}

// ---- SELECT ENUMERATION CONSTANTS --------------------------------------------------------

SelectEnumerationConstantsStatement::SelectEnumerationConstantsStatement(MQLExecEnv* pEE,
                                                                         std::string* pEnumName)
    : EnumerationStatement(pEE, pEnumName) {}

// Adds no error text of its own for a missing enumeration, unlike the feature statement above.
bool SelectEnumerationConstantsStatement::symbol(bool& bResult) {
  return symbolEnumerationExists(bResult, true);
}

bool SelectEnumerationConstantsStatement::exec() {
  std::list<EnumConstInfo> constants;
  if (!db()->getEnumConstants(m_enum_id, constants)) return false;
  m_pResult = new MQLResult();
  m_pResult->appendHeader("enum const", kTCString, "");
  m_pResult->appendHeader("value", kTCInteger, "");
  m_pResult->appendHeader("default", kTCBool, "");
  for (const EnumConstInfo& constant : constants) {
    // Cells are text whatever the column type, so the value and the default flag are converted
    // first.
    m_pResult->appendRow({constant.getName(), intToString(constant.getValue()),
                          boolToAlphaString(constant.getIsDefault())});
  }
  return true;
}

// ---- SELECT OBJECT TYPES USING ENUMERATION -----------------------------------------------

SelectObjectTypesUsingEnumerationStatement::SelectObjectTypesUsingEnumerationStatement(
    MQLExecEnv* pEE, std::string* pEnumName)
    : EnumerationStatement(pEE, pEnumName) {}

bool SelectObjectTypesUsingEnumerationStatement::symbol(bool& bResult) {
  return symbolEnumerationExists(bResult, true);
}

bool SelectObjectTypesUsingEnumerationStatement::exec() {
  std::list<std::string> names;
  if (!db()->getObjectTypesUsingEnumeration(m_enum_id, names)) return false;
  m_pResult = nameTable("object type name", kTCString, names);
  return true;
}

// ---- SELECT MIN_M, SELECT MAX_M ------------------------------------------------------------

SelectMinMStatement::SelectMinMStatement(MQLExecEnv* pEE) : Statement(pEE) {}

// A single number also goes through nameTable: the one-element list becomes one row, and
// kTCMonad_m marks the column as holding a monad.
bool SelectMinMStatement::exec() {
  int min_m = 0;
  if (!m_pExecEnv->m_pDB->getMin_m(min_m)) return false;
  m_pResult = nameTable("min_m", kTCMonad_m, {monadToString(min_m)});
  return true;
}

SelectMaxMStatement::SelectMaxMStatement(MQLExecEnv* pEE) : Statement(pEE) {}

bool SelectMaxMStatement::exec() {
  int max_m = 0;
  if (!m_pExecEnv->m_pDB->getMax_m(max_m)) return false;
  m_pResult = nameTable("max_m", kTCMonad_m, {monadToString(max_m)});
  return true;
}

// ---- SELECT MONAD SETS --------------------------------------------------------------------

SelectMonadSetsStatement::SelectMonadSetsStatement(MQLExecEnv* pEE) : Statement(pEE) {}

bool SelectMonadSetsStatement::exec() {
  std::list<std::string> names;
  // The one exec() here that adds its own message when the database call fails.
  if (!m_pExecEnv->m_pDB->selectMonadSets(names)) {
    m_pExecEnv->m_pError->append("Could not get monad set names.\n");
    return false;
  }
  m_pResult = nameTable("monad_set_name", kTCString, names);
  return true;
}
