// The stored features of one object type, numbered from 0, with their MQL
// types and catalogue records and a table from each feature's human-readable
// name to its number. The object statements build one in their symbol step.
#ifndef FEATURE_ENV_H
#define FEATURE_ENV_H

#include <memory>
#include <string>
#include <vector>

#include "infos.h"
#include "ovex_hash.h"

class MQLType;

class FeatureEnv {
 public:
  FeatureEnv();
  FeatureEnv(const FeatureEnv&) = delete;
  FeatureEnv& operator=(const FeatureEnv&) = delete;
  ~FeatureEnv();

  // Forgets every feature, then makes room for n (types null, records
  // empty).
  void setSize(int n);
  // Enters feature i (below the size): its name (a name already entered
  // keeps its first number), its type (taken over) and a copy of its record.
  void addEntry(int i, const FeatureInfo& info, MQLType* pType);

  // Each throws KorpexException for an unknown name or a number out of range.
  int findFeatureIndex(const std::string& name) const;
  MQLType* findMQLType(int i) const;
  const FeatureInfo& getFeatureInfoConstRef(int i) const;

  int size() const { return static_cast<int>(m_types.size()); }
  // For callers that may meet unknown names.
  const KorpexStringHashTable& names() const { return m_names; }

 private:
  KorpexStringHashTable m_names;
  std::vector<std::unique_ptr<MQLType>> m_types;
  std::vector<FeatureInfo> m_infos;
};

#endif  // FEATURE_ENV_H
