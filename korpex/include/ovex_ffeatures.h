// The feature-restriction tree that narrows an object read by an SQL
// condition (the pre-query) over the objects table, alias "OS".
//
// It mirrors the grammar of feature restrictions: an OvexFFeatures is an OR
// of OvexFTerms, a term an AND of OvexFFactors, a factor a negated factor, a
// parenthesised restriction or one OvexComparison. Left-deep chains come out
// flat (x AND y AND z) without parentheses: SQL's precedence of AND over OR
// keeps the grammar's meaning. Every node owns its children; the tree is
// made through the database object's factories and deleted from its root.
//
// The SQL text is built through the database object, which knows the
// backend's escaping and the string sets of FROM SET features.
#ifndef OVEX_FFEATURES_H
#define OVEX_FFEATURES_H

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "infos.h"
#include "ovex_value.h"

class IntegerList;
class OvexDB;

class OvexComparison {
 public:
  // A comparison of the feature with the value (taken over) under op.
  OvexComparison(const std::string& feature_name, const std::string& parameter,
                 int32_t feature_type_id, const std::string& object_type_name,
                 int32_t object_type_id, eComparisonOp op, OvexValue* value);
  // feature IN the values of the constants (copied).
  OvexComparison(const std::string& feature_name, const std::string& parameter,
                 int32_t feature_type_id, const std::string& object_type_name,
                 int32_t object_type_id, const std::list<EnumConstInfo>& enum_consts);
  // feature IN the integers; the list is referenced, not owned: the builder
  // keeps it alive while the tree lives.
  OvexComparison(const std::string& feature_name, const std::string& parameter,
                 int32_t feature_type_id, const std::string& object_type_name,
                 int32_t object_type_id, const IntegerList* integers);
  virtual ~OvexComparison();

  OvexComparison(const OvexComparison&) = delete;
  OvexComparison& operator=(const OvexComparison&) = delete;

  // The condition, e.g. "OS.vex_pos = 5" or "OS.vex_pos IN  (1,5,7)".
  virtual std::string toSQL(OvexDB* pDB) const;

  // Whether a comparison of a feature of this type under op has a sound SQL
  // form. A string feature stored FROM SET holds string-set ids, whose order
  // is insertion order, not string order: only = and <> can be put into SQL,
  // the other orderings are left to the matcher's own check.
  static bool canBePutIntoSQL(int32_t feature_type_id, eComparisonOp op);

  const std::string& getFeatureName() const { return m_feature_name; }
  const std::string& getObjectTypeName() const { return m_object_type_name; }
  eComparisonOp getComparisonOp() const { return m_comparison_op; }

 private:
  std::string valueToSQL(OvexDB* pDB) const;

  std::string m_feature_name;
  std::string m_parameter;
  int32_t m_feature_type_id;
  std::string m_object_type_name;  // lower-cased
  int32_t m_object_type_id;
  eComparisonOp m_comparison_op;
  std::unique_ptr<OvexValue> m_value;
  std::list<EnumConstInfo> m_enum_consts;
  const IntegerList* m_integers;
};

class OvexFFeatures;

class OvexFFactor {
 public:
  // NOT negated.
  explicit OvexFFactor(OvexFFactor* negated);
  // ( features ).
  explicit OvexFFactor(OvexFFeatures* parenthesised);
  explicit OvexFFactor(OvexComparison* comparison);
  ~OvexFFactor();

  OvexFFactor(const OvexFFactor&) = delete;
  OvexFFactor& operator=(const OvexFFactor&) = delete;

  std::string toSQL(OvexDB* pDB) const;

 private:
  std::unique_ptr<OvexFFactor> m_negated;
  std::unique_ptr<OvexFFeatures> m_parenthesised;
  std::unique_ptr<OvexComparison> m_comparison;
};

class OvexFTerm {
 public:
  explicit OvexFTerm(OvexFFactor* factor);
  // preceding AND factor.
  OvexFTerm(OvexFTerm* preceding, OvexFFactor* factor);
  ~OvexFTerm();

  OvexFTerm(const OvexFTerm&) = delete;
  OvexFTerm& operator=(const OvexFTerm&) = delete;

  std::string toSQL(OvexDB* pDB) const;

 private:
  std::unique_ptr<OvexFFactor> m_factor;
  std::unique_ptr<OvexFTerm> m_preceding;
};

class OvexFFeatures {
 public:
  explicit OvexFFeatures(OvexFTerm* term);
  // preceding OR term.
  OvexFFeatures(OvexFFeatures* preceding, OvexFTerm* term);
  ~OvexFFeatures();

  OvexFFeatures(const OvexFFeatures&) = delete;
  OvexFFeatures& operator=(const OvexFFeatures&) = delete;

  std::string toSQL(OvexDB* pDB) const;
  // toSQL's text, built on the first call and kept: later calls do not ask
  // the database again.
  const std::string& getSQL(OvexDB* pDB);

 private:
  std::unique_ptr<OvexFTerm> m_term;
  std::unique_ptr<OvexFFeatures> m_preceding;
  std::unique_ptr<std::string> m_sql;
};

#endif  // OVEX_FFEATURES_H
