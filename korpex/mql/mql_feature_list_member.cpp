// FeatureListMember: one feature of a GET list and the chain after it.
#include "mql_feature_list_member.h"

#include <cstdint>
#include <memory>

#include "korpex_exception.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_matched_object.h"
#include "mql_object.h"
#include "mql_parser_records.h"
#include "ovex_value.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

// Copies the string out and deletes the original when owned goes out of scope. A null pointer
// gives an empty string.
std::string takeString(std::string* p) {
  std::unique_ptr<std::string> owned(p);
  return owned ? *owned : std::string();
}

}  // namespace

FeatureListMember::FeatureListMember(std::string* pFeatureName, std::string* pParameter,
                                     FeatureListMember* pNext)
    : FeatureListMember(takeString(pFeatureName), takeString(pParameter), pNext) {}

// The integer type and "0" are placeholders until symbol() has looked the feature up, and -1 marks
// an index as unassigned. Members are initialised in declaration order, so the class has to
// declare m_feature_info before m_value_type and m_computed, which read it.
FeatureListMember::FeatureListMember(const std::string& featureName,
                                     const std::string& parameter, FeatureListMember* pNext)
    : m_pNext(pNext),
      m_feature_name(featureName),
      m_parameter(parameter),
      m_feature_info(featureName, parameter, FEATURE_TYPE_INTEGER, "0"),
      m_feature_type_id(FEATURE_TYPE_INTEGER),
      m_value_type(m_feature_info.getType()),
      m_computed(m_feature_info.isComputed()),
      m_table_column_type(kTCInteger),
      m_output_index(-1),
      m_mqlobject_index(-1) {}

// The chain is copied member by member in a loop, so a long list costs no
// stack. The constructor delegates, so should a copy fail half-way this
// member's destructor frees the members copied so far.
FeatureListMember::FeatureListMember(const FeatureListMember& other)
    : FeatureListMember(other.m_feature_name, other.m_parameter, nullptr) {
  copyOwnFields(other);
  FeatureListMember* tail = this;
  for (const FeatureListMember* p = other.m_pNext; p != nullptr; p = p->m_pNext) {
    tail->m_pNext = new FeatureListMember(p->m_feature_name, p->m_parameter, nullptr);
    tail = tail->m_pNext;
    tail->copyOwnFields(*p);
  }
}

// Leaves m_pNext alone, because copying the link would make two members free the same chain.
void FeatureListMember::copyOwnFields(const FeatureListMember& other) {
  m_feature_info = other.m_feature_info;
  m_feature_type_id = other.m_feature_type_id;
  m_value_type = other.m_value_type;
  m_computed = other.m_computed;
  m_table_column_type = other.m_table_column_type;
  m_enum_name = other.m_enum_name;
  m_output_index = other.m_output_index;
  m_mqlobject_index = other.m_mqlobject_index;
  m_enum_consts = other.m_enum_consts;
}

FeatureListMember::~FeatureListMember() {
  FeatureListMember* p = m_pNext;
  while (p != nullptr) {
    FeatureListMember* following = p->m_pNext;
    // Without this cut, deleting p would also free the rest of the chain, and following would
    // dangle on the next round.
    p->m_pNext = nullptr;
    delete p;
    p = following;
  }
}

// The caller owns the returned chain, which may be null; this member's destructor no longer
// reaches it.
FeatureListMember* FeatureListMember::detachNext() {
  FeatureListMember* rest = m_pNext;
  m_pNext = nullptr;
  return rest;
}

std::string FeatureListMember::getHumanReadableFeatureName() const {
  return m_feature_info.getHumanReadableFeatureName();
}

void FeatureListMember::setTypeFromCatalogue(int feature_type_id,
                                             const std::string& default_value) {
  m_feature_info = FeatureInfo(m_feature_name, m_parameter, feature_type_id, default_value);
  m_feature_type_id = feature_type_id;
  m_value_type = m_feature_info.getType();
  m_computed = m_feature_info.isComputed();
}

std::string FeatureListMember::getEnumConstName(long value) const {
  // The map is keyed by int, so wider values are turned away before the cast. With a 64-bit long,
  // 4294967297 would otherwise become 1 and fetch that constant's name.
  if (value < INT32_MIN || value > INT32_MAX) return std::string();
  std::map<int, std::string>::const_iterator it = m_enum_consts.find(static_cast<int>(value));
  return it == m_enum_consts.end() ? std::string() : it->second;
}

std::string FeatureListMember::getEnumValueText(long value) const {
  const std::string name = getEnumConstName(value);
  return name.empty() ? longToString(value) : name;
}

// Starting at 0, a chain of three gets 0, 1 and 2, the positions under which
// copyValuesToMatchedObject() stores the values.
void FeatureListMember::assignIndices(int start) {
  for (FeatureListMember* p = this; p != nullptr; p = p->m_pNext) p->m_output_index = start++;
}

void FeatureListMember::appendFeatureInfos(std::list<FeatureInfo>& infos) const {
  for (const FeatureListMember* p = this; p != nullptr; p = p->m_pNext) {
    infos.push_back(p->m_feature_info);
  }
}

// If a name is listed twice, the first match in chain order wins. The result is also -1 when the
// match has no output index yet.
int FeatureListMember::getIndexOfFeatureName(const std::string& name) const {
  for (const FeatureListMember* p = this; p != nullptr; p = p->m_pNext) {
    if (compareNoCase(p->m_feature_name, name) == 0) return p->m_output_index;
  }
  return -1;
}

// Prepending reverses the order: records A, B, C become the chain C, B, A with output indices 0,
// 1, 2. A null list gives null, and the caller owns the result.
FeatureListMember* FeatureListMember::fromParserList(const FeatureListRecord* pList) {
  // Each new member heads the chain so far and owns it from then on.
  std::unique_ptr<FeatureListMember> first;
  for (const FeatureListRecord* p = pList; p != nullptr; p = p->m_pNext) {
    FeatureListMember* head =
        new FeatureListMember(*p->m_pName, p->m_pParameter ? *p->m_pParameter : "", first.get());
    // This must precede reset(), which would otherwise delete the old chain that head now points
    // to.
    first.release();
    first.reset(head);
  }
  if (first) first->assignIndices(0);
  return first.release();
}

void FeatureListMember::weed(MQLExecEnv*, bool&) {}

// The return value reports whether the database calls worked, while bResult reports whether the
// feature exists, so an unknown feature returns true with bResult false. Either problem ends the
// walk and leaves later members with their placeholder types.
bool FeatureListMember::symbol(MQLExecEnv* pEE, int object_type_id, bool& bResult) {
  for (FeatureListMember* p = this; p != nullptr; p = p->m_pNext) {
    // Serves only to derive the name the database is asked for; 0 and "0" are fillers, as the real
    // type is not known yet.
    const FeatureInfo wanted(p->m_feature_name, p->m_parameter, 0, "0");
    int feature_type_id = 0;
    std::string default_value;
    bool bComputed = false;
    if (!pEE->m_pDB->featureExists(wanted.getRetrievedFeatureName(), object_type_id, bResult,
                                   feature_type_id, default_value, bComputed)) {
      pEE->m_pError->append("Feature '" + p->m_feature_name +
                            "' caused\na DB error during symbol checking.\n");
      return false;
    }
    if (!bResult) {
      pEE->m_pError->append("Feature '" + p->m_feature_name +
                            "' does not exist for the given object type.\n");
      return true;
    }
    p->setTypeFromCatalogue(feature_type_id, default_value);
    // Bit 0x08 is masked out first, so it plays no part in deciding whether this is an enum. The
    // inner parentheses matter, since == binds tighter than &.
    if ((featureTypeIdBasicType(feature_type_id) & ~0x08) == FEATURE_TYPE_ENUM) {
      std::list<EnumConstInfo> constants;
      if (!pEE->m_pDB->getEnumConstants(featureTypeIdEnumId(feature_type_id), constants)) {
        pEE->m_pError->append("Could not get enumeration constants from feature.\n");
        return false;
      }
      for (const EnumConstInfo& constant : constants) {
        p->m_enum_consts[constant.getValue()] = constant.getName();
      }
    }
  }
  return true;
}

// Relies on the m_value_type that symbol() stored. bResult is set only once the whole chain has
// passed; on failure it keeps its old value.
bool FeatureListMember::type(MQLExecEnv* pEE, bool& bResult) {
  for (FeatureListMember* p = this; p != nullptr; p = p->m_pNext) {
    if (!pEE->m_pDB->featureType2TableColumnType(p->m_value_type, p->m_table_column_type,
                                                 p->m_enum_name)) {
      return false;
    }
  }
  bResult = true;
  return true;
}

// Records where the object keeps each feature, which copyValuesToMatchedObject() needs later to
// find the value.
void FeatureListMember::addToMQLObject(MQLObject& object) {
  for (FeatureListMember* p = this; p != nullptr; p = p->m_pNext) {
    const FeatureInfo feature(p->m_feature_name, p->m_parameter, p->m_feature_type_id, "");
    object.addFeatureInfo(feature);
    p->m_mqlobject_index = object.getFeatureIndex(feature.getHumanReadableFeatureName());
  }
}

// With bWholeChain false, just this member's value is copied. The value is read at the object's
// index but stored at the output index, as the two numberings are independent.
void FeatureListMember::copyValuesToMatchedObject(MatchedObject& matched, const MQLObject& object,
                                                  bool bWholeChain) const {
  for (const FeatureListMember* p = this; p != nullptr; p = bWholeChain ? p->m_pNext : nullptr) {
    const OvexValue* pOtherValue = object.getValue(p->m_mqlobject_index);
    if (pOtherValue == nullptr) KORPEX_THROW(KorpexException, "pOtherValue is 0");
    matched.addOvexValue(static_cast<unsigned int>(p->m_output_index), new OvexValue(*pOtherValue));
  }
}

// Run type() first, or the headers carry the initial kTCInteger and an empty enum name.
void FeatureListMember::appendTableHeaders(Table& table) const {
  for (const FeatureListMember* p = this; p != nullptr; p = p->m_pNext) {
    table.appendHeader(p->m_feature_name, p->m_table_column_type, p->m_enum_name);
  }
}

void FeatureListMember::appendHumanReadableNames(std::vector<std::string>& names) const {
  for (const FeatureListMember* p = this; p != nullptr; p = p->m_pNext) {
    names.push_back(p->getHumanReadableFeatureName());
  }
}
