// The WITH MAX RANGE clause of SELECT: how far apart, in monads, the objects
// of one match may lie. Either a number (MAX_M MONADS and no clause give
// MAX_MONAD), or the largest length of any object of a named type, measured
// on its monads.
//
// The steps have the statement steps' contract; the statement reads the
// number after monads().
#ifndef MQL_MAX_RANGE_H
#define MQL_MAX_RANGE_H

#include <string>

#include "infos.h"

class MQLExecEnv;

class MaxRange {
 public:
  explicit MaxRange(int max_range);
  // FEATURE f FROM [t]; copies both strings and deletes them.
  MaxRange(std::string* pObjectTypeName, std::string* pFeatureName);
  MaxRange(const MaxRange&) = delete;
  MaxRange& operator=(const MaxRange&) = delete;
  virtual ~MaxRange();

  virtual void weed(MQLExecEnv* pEE, bool& bResult);
  virtual bool symbol(MQLExecEnv* pEE, bool& bResult);
  virtual bool type(MQLExecEnv* pEE, bool& bResult);
  virtual bool monads(MQLExecEnv* pEE, bool& bResult);
  virtual bool exec(MQLExecEnv* pEE);

  int getMaxRange() const { return m_max_range; }
  int getFeatureTypeID() const { return m_feature_type_id; }

 private:
  int m_max_range;
  std::string m_object_type_name;
  std::string m_feature_name;
  int m_object_type_id;
  eObjectRangeType m_range_type;
  eMonadUniquenessType m_monad_uniqueness_type;
  int m_feature_type_id;
};

#endif  // MQL_MAX_RANGE_H
