/*
 * Carries out the CREATE, UPDATE and DROP ENUMERATION statements in stages that hand results on
 * through members. weed() settles the defaults from the parsed list alone, symbol() checks the
 * statement against the database, and exec() writes. They must run in that order: exec() relies on
 * the enumeration id, the constant values and the default flags that the earlier stages left
 * behind. In weed() and symbol(), a statement that is refused sets bResult to false and adds an
 * error text, while a false return from symbol() means that a database call failed.
 */
#include "mql_enumeration_statements.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>

#include "infos.h"
#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "ovexdb.h"
#include "own_transaction.h"
#include "string_func.h"

namespace {

const char kMoreThanOneDefault[] = "You cannot have more than one default\n";

}  // namespace

// A null pValue means that no value was written for the constant; m_value then stays 0 until
// CreateEnumerationStatement::symbol() works it out.
ECDeclaration::ECDeclaration(bool bIsDefault, std::string* pName, int* pValue,
                             ECDeclaration* next)
    : m_bIsDefault(bIsDefault), m_pName(pName), m_pValue(pValue), m_value(0) {
  m_next = next;
}

// The kind decides which fields count: for kRemove the value is not read, since the constant is
// found by its name.
ECUpdate::ECUpdate(bool bIsDefault, std::string* pName, int value, int kind, ECUpdate* next)
    : m_kind(kind), m_pName(pName), m_value(value), m_bIsDefault(bIsDefault) {
  m_next = next;
}

// ---- EnumerationStatement ------------------------------------------------

EnumerationStatement::EnumerationStatement(MQLExecEnv* pEE, std::string* pEnumName)
    : Statement(pEE), m_pEnumName(pEnumName), m_enum_id(0) {}

OvexDB* EnumerationStatement::db() const { return m_pExecEnv->m_pDB; }

ErrorText* EnumerationStatement::errors() const { return m_pExecEnv->m_pError.get(); }

// Gives two answers: the return value says whether the lookup worked, bExists whether the
// enumeration is there. The lookup also gets m_enum_id to fill, which the later constant lookups
// and writes use. CREATE passes false for bReportMissing, because a missing enumeration is what it
// wants.
bool EnumerationStatement::symbolEnumerationExists(bool& bExists, bool bReportMissing) {
  if (!db()->enumExists(*m_pEnumName, bExists, m_enum_id)) return false;
  if (!bExists && bReportMissing) {
    errors()->append("Enumeration " + *m_pEnumName + " did not exist.\n");
  }
  return true;
}

// ---- CREATE ENUMERATION -----------------------------------------------------

CreateEnumerationStatement::CreateEnumerationStatement(MQLExecEnv* pEE, std::string* pEnumName,
                                                       ECDeclaration* pDeclarations)
    : EnumerationStatement(pEE, pEnumName), m_pDeclarations(pDeclarations) {}

CreateEnumerationStatement::~CreateEnumerationStatement() = default;

// Needs no database. The order of the chain does not matter for counting defaults, but it does for
// picking the first constant, so that step goes through writtenOrder().
void CreateEnumerationStatement::weed(bool& bResult) {
  bResult = true;
  // An enumeration may be declared without constants; it then has no default, and front() below
  // would have nothing to return.
  if (!m_pDeclarations) return;
  bool bSeenDefault = false;
  for (ECDeclaration* p = m_pDeclarations.get(); p != nullptr; p = p->m_next) {
    if (!p->m_bIsDefault) continue;
    if (bSeenDefault) {
      bResult = false;
      errors()->append(kMoreThanOneDefault);
      return;
    }
    bSeenDefault = true;
  }
  // Without a DEFAULT the constant written first is the default.
  if (!bSeenDefault) m_pDeclarations->writtenOrder().front()->m_bIsDefault = true;
}

// Leaves bResult as it came when nothing is wrong, so the caller must pass it in as true. On
// success each declaration's m_value is final and ready for exec().
bool CreateEnumerationStatement::symbol(bool& bResult) {
  bool bExists = false;
  if (!symbolEnumerationExists(bExists, false)) return false;
  if (bExists) {
    bResult = false;
    errors()->append("Enumeration " + *m_pEnumName + " exists already!\n");
    return true;
  }
  if (!m_pDeclarations) return true;
  const std::vector<ECDeclaration*> declarations = m_pDeclarations->writtenOrder();

  // Counting starts from 0, so a first constant without a value gets 1. A written value restarts
  // the count: A, B = 5, C become 1, 5 and 6.
  int running = 0;
  for (ECDeclaration* p : declarations) {
    // A constant without a value may not run past the largest integer.
    if (p->m_pValue == nullptr && running == INT32_MAX) {
      bResult = false;
      errors()->append("The value of enumeration constant " + *p->m_pName +
                       " would lie above 2147483647.\n");
      return true;
    }
    p->m_value = p->m_pValue ? *p->m_pValue : running + 1;
    running = p->m_value;
  }

  // Checked only after all values are worked out, since a counted value can meet a written one: A
  // = 2, B = 1, C gives C the value 2, which A already has.
  std::set<int> values;
  std::set<std::string> names;
  for (const ECDeclaration* p : declarations) {
    if (!values.insert(p->m_value).second) {
      bResult = false;
      errors()->append("Value " + intToString(p->m_value) +
                       " is assigned to more than one label.\nThis is not allowed.\n");
      return true;
    }
    if (!names.insert(*p->m_pName).second) {
      bResult = false;
      errors()->append("Enumeration constant " + *p->m_pName +
                       " is declared more than once.\nThis is not allowed.\n");
      return true;
    }
  }
  return true;
}

bool CreateEnumerationStatement::exec() {
  // One unit: none to be had, nothing is written; a failure leaves nothing
  // of the enumeration, in the user's transaction too, and the rollback
  // empties the caches of what it put there.
  OwnTransaction transaction(db());
  // Returns without abort(), as there is no transaction of this statement to take back.
  if (transaction.couldNotBegin()) return false;
  if (!createEnumAndConstants()) {
    transaction.abort();
    return false;
  }
  return transaction.commit();
}

// The enumeration goes in first, since its constants are stored under its id. Stops at the first
// failure and leaves the undoing to exec().
bool CreateEnumerationStatement::createEnumAndConstants() {
  if (!db()->createEnum(*m_pEnumName, m_enum_id)) {
    errors()->append("Could not create numeration.\n");
    return false;
  }
  if (!m_pDeclarations) return true;
  for (const ECDeclaration* p : m_pDeclarations->writtenOrder()) {
    const EnumConstInfo constant(*p->m_pName, p->m_value, p->m_bIsDefault);
    if (!db()->CreateEnumConst(m_enum_id, *m_pEnumName, constant)) {
      errors()->append("Could not create constants.\n");
      return false;
    }
  }
  return true;
}

// ---- UPDATE ENUMERATION -----------------------------------------------------

UpdateEnumerationStatement::UpdateEnumerationStatement(MQLExecEnv* pEE, std::string* pEnumName,
                                                       ECUpdate* pUpdates)
    : EnumerationStatement(pEE, pEnumName), m_pUpdates(pUpdates) {}

UpdateEnumerationStatement::~UpdateEnumerationStatement() = default;

void UpdateEnumerationStatement::weed(bool& bResult) {
  bResult = true;
  bool bSeenDefault = false;
  for (const ECUpdate* p = m_pUpdates.get(); p != nullptr; p = p->m_next) {
    if (!p->m_bIsDefault) continue;
    if (bSeenDefault) {
      bResult = false;
      errors()->append(kMoreThanOneDefault);
      return;
    }
    bSeenDefault = true;
  }
}

// The checks build on each other: the constant lookups need the id from the existence check, and
// the values after the update are worked out only once each record is known to fit the stored
// constants.
bool UpdateEnumerationStatement::symbol(bool& bResult) {
  bool bExists = false;
  if (!symbolEnumerationExists(bExists, true)) return false;
  if (!bExists) {
    bResult = false;
    return true;
  }
  if (!symbolConstants(bResult)) return false;
  // Works only if bResult came in as true, because symbolConstants() sets it on refusal and not on
  // success.
  if (!bResult) return true;
  bool bRemovesDefault = false;
  if (!removesDefault(bRemovesDefault)) return false;
  if (bRemovesDefault && !hasDefault()) {
    bResult = false;
    errors()->append("Default is removed without specifying new default.\n");
    return true;
  }
  return checkValuesAfterUpdate(bResult);
}

// Judges each record against the constants as stored now, not as earlier records would leave them:
// updating a constant that the same statement adds is refused. Stops at the first record that does
// not fit.
bool UpdateEnumerationStatement::symbolConstants(bool& bResult) {
  if (!m_pUpdates) return true;
  for (const ECUpdate* p : m_pUpdates->writtenOrder()) {
    bool bExists = false;
    int value = 0;
    bool bIsDefault = false;
    if (!db()->enumConstExists(*p->m_pName, m_enum_id, bExists, value, bIsDefault)) return false;
    const std::string& name = *p->m_pName;
    if (p->m_kind == ECUpdate::kAdd && bExists) {
      errors()->append("Enumeration constant " + name + " exists already.  Cannot add.\n");
    } else if (p->m_kind == ECUpdate::kUpdate && !bExists) {
      errors()->append("Enumeration constant " + name + " does not exist.  Cannot update.\n");
    } else if (p->m_kind == ECUpdate::kRemove && !bExists) {
      errors()->append("Enumeration constant " + name + " does not exist.  Cannot remove.\n");
    } else {
      continue;
    }
    bResult = false;
    return true;
  }
  return true;
}

// The answer comes back in bRemoves, because the return value is taken by database failure.
bool UpdateEnumerationStatement::removesDefault(bool& bRemoves) {
  bRemoves = false;
  if (!m_pUpdates) return true;
  for (const ECUpdate* p : m_pUpdates->writtenOrder()) {
    if (p->m_kind != ECUpdate::kRemove) continue;
    bool bExists = false;
    int value = 0;
    bool bIsDefault = false;
    if (!db()->enumConstExists(*p->m_pName, m_enum_id, bExists, value, bIsDefault)) return false;
    if (bExists && bIsDefault) bRemoves = true;
  }
  return true;
}

bool UpdateEnumerationStatement::hasDefault() const {
  for (const ECUpdate* p = m_pUpdates.get(); p != nullptr; p = p->m_next) {
    if (p->m_bIsDefault) return true;
  }
  return false;
}

// Call only when hasDefault() is true; otherwise it throws. weed() has refused a second default,
// so the first one found is the only one.
const std::string& UpdateEnumerationStatement::getDefaultName() const {
  for (const ECUpdate* p = m_pUpdates.get(); p != nullptr; p = p->m_next) {
    if (p->m_bIsDefault) return *p->m_pName;
  }
  KORPEX_THROW(KorpexException, "We reached the end of the list without finding the default");
}

// Plays the records through on a list read from the database and then looks for shared values,
// without writing. Only the end state counts: with A = 1 and B = 2, updating A to 2 and B to 1
// passes, although both hold 2 in between.
bool UpdateEnumerationStatement::checkValuesAfterUpdate(bool& bResult) {
  std::list<EnumConstInfo> constants;
  if (!db()->getEnumConstants(m_enum_id, constants)) {
    errors()->append("Error getting enumeration constant list from database.\n");
    return false;
  }
  if (m_pUpdates) {
    for (const ECUpdate* p : m_pUpdates->writtenOrder()) {
      const std::string& name = *p->m_pName;
      switch (p->m_kind) {
        case ECUpdate::kAdd:
          constants.emplace_back(name, p->m_value, p->m_bIsDefault);
          break;
        case ECUpdate::kUpdate:
          for (EnumConstInfo& constant : constants) {
            if (constant.getName() != name) continue;
            constant.setValue(p->m_value);
            constant.setIsDefault(p->m_bIsDefault);
          }
          break;
        // Stands for kRemove, the one kind left.
        default:
          constants.remove_if([&](const EnumConstInfo& c) { return c.getName() == name; });
          break;
      }
    }
  }
  std::map<int, int> seen;  // value -> times met
  for (const EnumConstInfo& constant : constants) {
    // Reports a value when it is met the second time only, so three constants sharing 7 give one
    // message. The loop goes on, so other shared values are named too.
    if (++seen[constant.getValue()] != 2) continue;
    bResult = false;
    errors()->append("Value " + intToString(constant.getValue()) +
                     " would exist for more than one label after update.\n"
                     "This is not allowed.\n");
  }
  return true;
}

bool UpdateEnumerationStatement::exec() {
  // One unit, as CREATE ENUMERATION: a failing record or default setting
  // takes the records before it back too, so the enumeration never stays
  // half updated or without a default, and the rollback empties the caches
  // of what the records put there.
  OwnTransaction transaction(db());
  if (transaction.couldNotBegin()) return false;
  if (!applyUpdates()) {
    transaction.abort();
    return false;
  }
  return transaction.commit();
}

// Applies the records one by one in written order and stops at the first failure; exec() then
// rolls back.
bool UpdateEnumerationStatement::applyUpdates() {
  if (m_pUpdates) {
    for (const ECUpdate* p : m_pUpdates->writtenOrder()) {
      bool bExists = false;
      int current = 0;
      bool bIsDefault = false;
      const std::string& name = *p->m_pName;
      // Read afresh for each record, since updating and dropping a constant both need the value it
      // holds at that moment.
      if (!db()->enumConstExists(name, m_enum_id, bExists, current, bIsDefault)) return false;
      bool ok = true;
      if (p->m_kind == ECUpdate::kAdd) {
        ok = db()->CreateEnumConst(m_enum_id, *m_pEnumName,
                                   EnumConstInfo(name, p->m_value, p->m_bIsDefault));
      } else if (p->m_kind == ECUpdate::kUpdate && bExists) {
        ok = db()->updateEnumConst(name, m_enum_id, current, p->m_value);
      } else if (p->m_kind == ECUpdate::kRemove && bExists) {
        ok = db()->dropEnumConst(m_enum_id, name, current);
      }
      if (!ok) return false;
    }
  }
  // Comes last so that the new default may be a constant added by this same statement. For an
  // updated constant this is also the only place its default mark is written, as updateEnumConst()
  // is not given it.
  if (hasDefault()) return db()->setDefaultEnumConst(m_enum_id, getDefaultName());
  return true;
}

// ---- DROP ENUMERATION ---------------------------------------------------------

bool DropEnumerationStatement::symbol(bool& bResult) {
  // Existence itself is the verdict: a missing enumeration sets bResult to false and is reported.
  // The lookup also provides the id that exec() drops by.
  return symbolEnumerationExists(bResult, true);
}

bool DropEnumerationStatement::exec() { return db()->dropEnum(m_enum_id); }
