// FeatureListMember: one feature of a GET list ("GET surface, lemma,
// first_monad(monads)"), and through its next pointer the rest of the list in
// the order written.
//
// A member starts as a name and a parameter. The symbol step learns the
// stored feature's type from the catalogue (setTypeFromCatalogue) and, for
// enumeration features, the constants' names by value; the type step learns
// the enumeration's name. Results read a member to name, type and print the
// values a matched object holds for it.
//
// A member owns the members after it; deleting the first deletes the chain.
#ifndef MQL_FEATURE_LIST_MEMBER_H
#define MQL_FEATURE_LIST_MEMBER_H

#include <list>
#include <map>
#include <string>
#include <vector>

#include "infos.h"
#include "table.h"

class FeatureListRecord;
class MatchedObject;
class MQLExecEnv;
class MQLObject;

class FeatureListMember {
 public:
  // A new chain in the order written from the parser's list (whose head is
  // the member written last), with output indices 0, 1, 2, ...; the
  // parser's list stays the caller's. Null for a null list.
  static FeatureListMember* fromParserList(const FeatureListRecord* pList);

  // Takes over the name and the parameter (null: no parameter, held as "")
  // and the next member.
  FeatureListMember(std::string* pFeatureName, std::string* pParameter,
                    FeatureListMember* pNext);
  FeatureListMember(const std::string& featureName, const std::string& parameter,
                    FeatureListMember* pNext);
  // Copies this member and every member after it.
  FeatureListMember(const FeatureListMember& other);
  FeatureListMember& operator=(const FeatureListMember&) = delete;
  ~FeatureListMember();

  const std::string& getFeatureName() const { return m_feature_name; }
  const std::string& getParameter() const { return m_parameter; }
  FeatureListMember* getNext() const { return m_pNext; }
  // Unlinks and returns the rest of the chain, which the caller then owns.
  FeatureListMember* detachNext();

  const FeatureInfo& getFeatureInfo() const { return m_feature_info; }
  // The stored feature's type id as the catalogue gives it.
  int getFeatureTypeId() const { return m_feature_type_id; }
  // The type id of the values the member yields: integer for first_monad
  // and its kin, id_d for self, else the stored type.
  int getValueType() const { return m_value_type; }
  bool isComputed() const { return m_computed; }
  // The name as a user writes it: "first_monad(monads)", "self", "surface".
  std::string getHumanReadableFeatureName() const;

  // What the symbol step learns of the stored feature: its type id and
  // default value text.
  void setTypeFromCatalogue(int feature_type_id, const std::string& default_value);

  TableColumnType getTableColumnType() const { return m_table_column_type; }
  void setTableColumnType(TableColumnType type) { m_table_column_type = type; }
  // Empty unless the member's feature is of an enumeration type.
  const std::string& getEnumName() const { return m_enum_name; }
  void setEnumName(const std::string& name) { m_enum_name = name; }

  // Enumeration constants of the member's feature, value -> name.
  void addEnumConst(int value, const std::string& name) { m_enum_consts[value] = name; }
  // The name of the constant with this value; "" when there is none.
  std::string getEnumConstName(long value) const;
  // The value as printed: the constant's name, or the value in decimal when
  // no constant has it, so that every statement and output shows it alike.
  std::string getEnumValueText(long value) const;

  int getOutputIndex() const { return m_output_index; }
  // Output indices start, start + 1, ... along the chain.
  void assignIndices(int start);
  short getMQLObjectIndex() const { return m_mqlobject_index; }
  void setMQLObjectIndex(short index) { m_mqlobject_index = index; }

  // The checks of a GET list against an object type, member by member
  // along the chain. symbol: every feature must exist on the type (the
  // first missing one is reported and ends the step); its type and, for
  // enumerations, its constants are learnt. type: each member learns its
  // result-table column type. Both answer false on a database failure.
  void weed(MQLExecEnv* pEE, bool& bResult);
  bool symbol(MQLExecEnv* pEE, int object_type_id, bool& bResult);
  bool type(MQLExecEnv* pEE, bool& bResult);

  // Registers each member's feature with the object block's MQLObject and
  // keeps the index it got; members naming the same feature share it.
  void addToMQLObject(MQLObject& object);
  // Copies the MQLObject's value at this member's index into the matched
  // object at this member's output index; with bWholeChain for every
  // member after it too. Throws KorpexException when a value is missing.
  void copyValuesToMatchedObject(MatchedObject& matched, const MQLObject& object,
                                 bool bWholeChain) const;

  // One result-table column per member: the name as written, its column
  // type and its enumeration's name.
  void appendTableHeaders(Table& table) const;
  void appendHumanReadableNames(std::vector<std::string>& names) const;

  // Copies of the members' feature infos, in chain order.
  void appendFeatureInfos(std::list<FeatureInfo>& infos) const;
  // The output index of the first member whose name equals `name` without
  // regard to ASCII case; -1 when none does.
  int getIndexOfFeatureName(const std::string& name) const;

 private:
  // Everything but the name, the parameter and the next member.
  void copyOwnFields(const FeatureListMember& other);

  FeatureListMember* m_pNext;
  std::string m_feature_name;
  std::string m_parameter;
  FeatureInfo m_feature_info;
  int m_feature_type_id;
  int m_value_type;
  bool m_computed;
  TableColumnType m_table_column_type;
  std::string m_enum_name;
  int m_output_index;
  short m_mqlobject_index;
  std::map<int, std::string> m_enum_consts;
};

#endif  // MQL_FEATURE_LIST_MEMBER_H
