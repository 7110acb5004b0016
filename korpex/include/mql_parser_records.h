// Small records that the MQL parser builds for the statements and query
// blocks it hands them: a GET feature list as written, a computed feature
// name, and the RETURNING clause of SELECT.
#ifndef MQL_PARSER_RECORDS_H
#define MQL_PARSER_RECORDS_H

#include <memory>
#include <string>

#include "string_list.h"

// One member of a GET feature list as written: a feature name with its
// parameter (none for a bare name, the identifier in parentheses, or
// "monads"). The parser chains the members newest first: m_pNext is the
// member written before this one, and deleting a member deletes the
// members before it.
class FeatureListRecord {
 public:
  // Takes both strings over; pParameter may be null.
  FeatureListRecord(std::string* pName, std::string* pParameter, FeatureListRecord* pNext)
      : m_pNext(pNext), m_pName(pName), m_pParameter(pParameter) {}
  FeatureListRecord(const FeatureListRecord&) = delete;
  FeatureListRecord& operator=(const FeatureListRecord&) = delete;
  // Frees the chain in a loop: a long list costs no stack.
  ~FeatureListRecord() {
    FeatureListRecord* p = m_pNext;
    while (p != nullptr) {
      FeatureListRecord* before = p->m_pNext;
      p->m_pNext = nullptr;
      delete p;
      p = before;
    }
  }

  FeatureListRecord* m_pNext;
  std::unique_ptr<std::string> m_pName;
  std::unique_ptr<std::string> m_pParameter;
};

// A feature name with a parameter in parentheses, such as first_monad(monads).
struct ComputedFeatureName {
  std::string featureName;
  std::string parameterName;
};

// RETURNING FULL SHEAF (or no clause): kind 0, no names. RETURNING FLAT
// SHEAF: kind 1 with the object type names after ON in the order written,
// an empty list when there is no ON.
struct ReturningClause {
  int sheafKind = 0;
  std::unique_ptr<StringList> objectTypeNames;
};

#endif  // MQL_PARSER_RECORDS_H
