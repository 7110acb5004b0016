// An MQL execution environment on a fresh engine database, for tests of the
// helper classes that statements drive: what they append to the
// compiler-error text and what they leave in the database.
#ifndef MQL_ENV_FIXTURE_H
#define MQL_ENV_FIXTURE_H

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "fresh_database.h"
#include "infos.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"

namespace mqltest {

class EnvOnFreshDatabase {
 public:
  EnvOnFreshDatabase() : m_env(&m_fresh.db(), nullptr) {}

  MQLExecEnv* env() { return &m_env; }
  dbtest::FreshDatabase& fresh() { return m_fresh; }
  OvexDB& db() { return m_fresh.db(); }

  // The compiler-error text so far, which is then emptied.
  std::string takeErrors() {
    const std::string text = m_env.m_pError->get();
    m_env.m_pError->clear();
    return text;
  }

  // An enumeration with the constants given as (name, value), the first
  // being the default unless `with_default` is false; its id.
  int createEnum(const std::string& name, const std::list<std::pair<std::string, int>>& constants,
                 bool with_default = true) {
    int id = 0;
    EXPECT_TRUE(db().createEnum(name, id)) << db().errorMessage();
    bool first = true;
    for (const auto& c : constants) {
      EXPECT_TRUE(db().CreateEnumConst(id, name, EnumConstInfo(c.first, c.second,
                                                               first && with_default)));
      first = false;
    }
    return id;
  }

  // An object type with the given features; its id.
  int createType(const std::string& name, const std::list<FeatureInfo>& features,
                 eObjectRangeType range_type = kWithSingleRangeObjects) {
    int id = 0;
    EXPECT_TRUE(db().createObjectType(name, features, range_type, kWithoutUniqueMonads, id))
        << db().errorMessage();
    return id;
  }

 private:
  dbtest::FreshDatabase m_fresh;
  MQLExecEnv m_env;
};

}  // namespace mqltest

#endif  // MQL_ENV_FIXTURE_H
