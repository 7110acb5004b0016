// The types and literal values of MQL features, and the feature declarations
// of CREATE OBJECT TYPE and UPDATE OBJECT TYPE ... ADD.
//
// MQLType is a feature's declared type and its translation into the feature
// type id the catalogue stores (see infos.h for the id's layout). Expression
// is one literal value as written (a DEFAULT, an assignment's value), with
// its type compatibility rules. FeatureDeclaration is one declared feature;
// the parser chains them with the one declared last at the head, and every
// chain operation handles the declarations in the order written and stops at
// the first one that fails.
//
// Check operations follow the statement steps' contract: a compiler error
// appends its message to the environment's compiler-error text and clears
// bResult; a database failure answers false.
#ifndef MQL_TYPES_H
#define MQL_TYPES_H

#include <memory>
#include <string>

#include "infos.h"
#include "korpex_exception.h"
#include "monads.h"
#include "string_list.h"

class MQLExecEnv;
class MQLMonadSetElement;

enum eMQLType {
  kInteger,
  kString,
  kASCII,
  kID_D,
  kEnumeration,
  kListOfInteger,
  kListOfID_D,
  kListOfEnumeration,
  kSetOfMonads
};

class MQLType {
 public:
  // kInteger, kID_D or kSetOfMonads.
  MQLType(eMQLType type, bool bWithIndex);
  // kString or kASCII.
  MQLType(eMQLType type, bool bFromSet, bool bWithIndex);
  // kListOfInteger or kListOfID_D.
  explicit MQLType(eMQLType type);
  // kEnumeration, or kListOfEnumeration when bIsList; takes the name over.
  MQLType(std::string* pEnumName, bool bIsList, bool bWithIndex);
  // kSetOfMonads of the given range type.
  explicit MQLType(eObjectRangeType range_type);
  MQLType(const MQLType&) = delete;
  MQLType& operator=(const MQLType&) = delete;
  virtual ~MQLType();

  // The type of a stored feature, from its feature type id (the enumeration's
  // name looked up by its id). False on a database failure or when no
  // enumeration has the id; throws for a base type no feature has.
  static bool fromFeatureTypeID(MQLExecEnv* pEE, int feature_type_id, MQLType*& pType);

  eMQLType getType() const { return m_type; }
  int getFeatureTypeID() const { return m_feature_type_id; }
  bool getWithIndex() const { return m_bWithIndex; }
  bool getFromSet() const { return m_bFromSet; }
  eObjectRangeType getRangeType() const { return m_range_type; }
  const std::string& getEnumName() const {
    if (!m_pEnumName) KORPEX_THROW(KorpexException, "type is not enumeration or list of enumeration");
    return *m_pEnumName;
  }

  // Enumeration types only: whether the enumeration exists, its id kept as
  // the feature type id for now. False on a database failure.
  bool symbolEnumerationExists(MQLExecEnv* pEE, bool& bEnumExists);
  // Sets the full feature type id. False on a database failure.
  bool computeFeatureTypeID(MQLExecEnv* pEE);

 private:
  eMQLType m_type;
  std::unique_ptr<std::string> m_pEnumName;
  int m_feature_type_id;
  bool m_bWithIndex;
  bool m_bFromSet;
  eObjectRangeType m_range_type;
};

enum eExprType {
  kExprInteger,
  kExprString,
  kExprIdentifier,
  kExprListOfInteger,
  kExprListOfIdentifier,
  kExprEmptyList,
  kExprSetOfMonads
};

class Expression {
 public:
  // A signed integer (NIL is 0).
  explicit Expression(int integer);
  // A string (kExprString) or an identifier (kExprIdentifier); taken over.
  Expression(std::string* pText, eExprType kind);
  // A monad-set literal as parsed; built into a set by weed().
  explicit Expression(MQLMonadSetElement* pChain);
  // The empty list ().
  Expression();
  // ( integer, ... ); taken over.
  explicit Expression(IntegerList* pIntegers);
  // ( identifier, ... ) (kExprListOfIdentifier or kExprEmptyList); taken over.
  Expression(StringList* pIdentifiers, eExprType kind);
  // A set of monads already built (a copy).
  explicit Expression(const SetOfMonads& som);
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;
  ~Expression();

  eExprType getKind() const { return m_kind; }

  // A monad-set literal is checked (positive, monotonic) and built into its
  // set; other kinds pass untouched.
  void weed(MQLExecEnv* pEE, bool& bResult);

  // Each throws KorpexException for another kind.
  int getInteger() const;
  const std::string& getString() const;
  const SetOfMonads& getSetOfMonads() const;
  const std::string& getIdentifier() const;
  int getEnumValue() const;
  // New copies for the caller, or null when there is no list.
  IntegerList* getIntegerListCopy() const;
  StringList* getStringListCopy() const;

  // Whether the value may be given to a feature of the type; looks
  // enumeration constants up and keeps their values. False on a database
  // failure.
  bool typeTypeCompatibility(MQLExecEnv* pEE, const MQLType* pType, bool& bCompatible);

  // The value's text (enumeration constants as their values when
  // translating, else as their names). False when a lookup fails.
  bool toString(MQLExecEnv* pEE, std::string& text, bool bTranslateEnumConstants) const;

 private:
  eExprType m_kind;
  std::unique_ptr<std::string> m_pText;
  int m_integer;
  int m_enum_id;
  int m_enum_value;
  std::unique_ptr<StringList> m_pIdentifiers;
  std::unique_ptr<IntegerList> m_pIntegers;
  std::unique_ptr<SetOfMonads> m_pSOM;
  std::unique_ptr<MQLMonadSetElement> m_pChain;
};

class FeatureDeclaration {
 public:
  // Takes the name, the type, the default (or null) and the rest over.
  FeatureDeclaration(std::string* pName, MQLType* pType, Expression* pDefault, bool bComputed,
                     FeatureDeclaration* pNext);
  FeatureDeclaration(const FeatureDeclaration&) = delete;
  FeatureDeclaration& operator=(const FeatureDeclaration&) = delete;
  virtual ~FeatureDeclaration();

  // The chain operations: each works on this declaration and the rest of
  // its chain, in the order written, and stops at the first failure.

  // Refuses names that are no identifiers and the computed features' names;
  // weeds the defaults.
  virtual void weed(MQLExecEnv* pEE, bool& bResult);
  bool symbolEnumerationsExist(MQLExecEnv* pEE, bool& bResult);
  bool symbolDefaultEnumConstantsExist(MQLExecEnv* pEE, bool& bResult);
  // bResult true when no declared feature exists on the type yet; no message.
  bool symbolFeaturesDontExist(MQLExecEnv* pEE, bool& bResult, int object_type_id);
  bool typeAssignTypeIDs(MQLExecEnv* pEE);
  // Checks written defaults against the types and supplies the missing ones.
  bool typeDefaultValues(MQLExecEnv* pEE, bool& bResult);
  bool execAddFeatures(MQLExecEnv* pEE, const std::string& object_type_name,
                       int object_type_id);

  // This declaration alone, as the catalogue gets it.
  bool toFeatureInfo(MQLExecEnv* pEE, FeatureInfo& info) const;

  const std::string& getFeatureName() const { return *m_pName; }
  const MQLType* getType() const { return m_pType.get(); }
  const Expression* getDefault() const { return m_pDefault.get(); }
  bool getComputed() const { return m_bComputed; }
  FeatureDeclaration* getNext() const { return m_pNext; }
  // The parser links a declaration to the ones written before it.
  void setNext(FeatureDeclaration* pNext) { m_pNext = pNext; }

 private:
  // One declaration's part of each chain operation.
  void weedOne(MQLExecEnv* pEE, bool& bResult);
  bool symbolEnumerationExistsOne(MQLExecEnv* pEE, bool& bResult);
  bool symbolDefaultEnumConstantExistsOne(MQLExecEnv* pEE, bool& bResult);
  bool typeDefaultValueOne(MQLExecEnv* pEE, bool& bResult);
  bool supplyDefaultValue(MQLExecEnv* pEE, bool& bResult);

  FeatureDeclaration* m_pNext;
  std::unique_ptr<std::string> m_pName;
  std::unique_ptr<MQLType> m_pType;
  std::unique_ptr<Expression> m_pDefault;
  bool m_bComputed;
};

// Whether the name is an identifier as MQL writes one: an ASCII letter or
// underscore, then ASCII letters, digits and underscores. Object type and
// feature names reach SQL unquoted, so nothing else may pass.
bool isMQLIdentifier(const std::string& name);

#endif  // MQL_TYPES_H
