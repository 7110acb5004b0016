// MQLType, Expression and FeatureDeclaration (mql_types.h).
#include "mql_types.h"

#include "mql_chain.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "mql_monad_sets.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

bool isEnumerationType(eMQLType type) {
  return type == kEnumeration || type == kListOfEnumeration;
}

bool isASCIILetterOrUnderscore(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

// Accepts ASCII letters, digits and underscores with no digit in front: x1 and _a pass, 1x and the
// empty string fail. The test for empty comes first because name[0] is read next. Letters are
// compared by range, so the locale has no say.
bool isMQLIdentifier(const std::string& name) {
  if (name.empty() || !isASCIILetterOrUnderscore(name[0])) return false;
  for (char c : name) {
    if (!isASCIILetterOrUnderscore(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// ---- MQLType ---------------------------------------------------------------------

MQLType::MQLType(eMQLType type, bool bWithIndex)
    : m_type(type),
      m_feature_type_id(0),
      m_bWithIndex(bWithIndex),
      m_bFromSet(false),
      m_range_type(kWithMultipleRangeObjects) {
  // The constructors differ mainly in the flags they take, so the type is checked in the body: a
  // string type passed with one flag, for example, would land here and throw instead of silently
  // losing its FROM SET flag.
  if (type != kInteger && type != kID_D && type != kSetOfMonads) {
    KORPEX_THROW(KorpexException, "Type was neither kInteger nor kID_D nor kSetOfMonads");
  }
}

MQLType::MQLType(eMQLType type, bool bFromSet, bool bWithIndex)
    : m_type(type),
      m_feature_type_id(0),
      m_bWithIndex(bWithIndex),
      m_bFromSet(bFromSet),
      m_range_type(kWithMultipleRangeObjects) {
  if (type != kString && type != kASCII) {
    KORPEX_THROW(KorpexException, "Type was neither kString nor kASCII");
  }
}

MQLType::MQLType(eMQLType type)
    : m_type(type),
      m_feature_type_id(0),
      m_bWithIndex(false),
      m_bFromSet(false),
      m_range_type(kWithMultipleRangeObjects) {
  if (type != kListOfInteger && type != kListOfID_D) {
    KORPEX_THROW(KorpexException, "type was neither kListOfInteger nor kListOfID_D");
  }
}

MQLType::MQLType(std::string* pEnumName, bool bIsList, bool bWithIndex)
    : m_type(bIsList ? kListOfEnumeration : kEnumeration),
      m_pEnumName(pEnumName),
      m_feature_type_id(0),
      m_bWithIndex(bWithIndex),
      m_bFromSet(false),
      m_range_type(kWithMultipleRangeObjects) {}

MQLType::MQLType(eObjectRangeType range_type)
    : m_type(kSetOfMonads),
      m_feature_type_id(0),
      m_bWithIndex(false),
      m_bFromSet(false),
      m_range_type(range_type) {}

MQLType::~MQLType() {}

// Rebuilds a type from its stored id by reading the flag bits and then switching on the basic
// type. The new object goes out through pType and is the caller's to free; when false comes back,
// pType has not been written. An id with an unknown basic type throws.
bool MQLType::fromFeatureTypeID(MQLExecEnv* pEE, int feature_type_id, MQLType*& pType) {
  // From 65536 upwards the index bit is not heeded, so such an id gives a type without index
  // whether the bit is set or not.
  const bool bWithIndex =
      (feature_type_id & FEATURE_TYPE_WITH_INDEX) != 0 && feature_type_id < 65536;
  const bool bFromSet = (feature_type_id & FEATURE_TYPE_FROM_SET) != 0;
  switch (featureTypeIdBasicType(feature_type_id)) {
    case FEATURE_TYPE_INTEGER:
      pType = new MQLType(kInteger, bWithIndex);
      return true;
    case FEATURE_TYPE_STRING:
      pType = new MQLType(kString, bFromSet, bWithIndex);
      return true;
    case FEATURE_TYPE_ASCII:
      pType = new MQLType(kASCII, bFromSet, bWithIndex);
      return true;
    case FEATURE_TYPE_ID_D:
      pType = new MQLType(kID_D, bWithIndex);
      return true;
    case FEATURE_TYPE_SET_OF_MONADS:
      pType = new MQLType(kSetOfMonads, false);
      return true;
    case FEATURE_TYPE_LIST_OF_INTEGER:
      pType = new MQLType(kListOfInteger);
      return true;
    case FEATURE_TYPE_LIST_OF_ID_D:
      pType = new MQLType(kListOfID_D);
      return true;
    case FEATURE_TYPE_ENUM:
    case FEATURE_TYPE_LIST_OF_ENUM: {
      bool bExists = false;
      std::string enum_name;
      // A stored id whose enumeration cannot be found counts as a failure, just like a database
      // error, because the type cannot be built without the name.
      if (!pEE->m_pDB->enumExists(featureTypeIdEnumId(feature_type_id), bExists, enum_name) ||
          !bExists) {
        return false;
      }
      const bool bIsList = featureTypeIdBasicType(feature_type_id) == FEATURE_TYPE_LIST_OF_ENUM;
      pType = new MQLType(new std::string(enum_name), bIsList, bWithIndex);
      return true;
    }
    default:
      KORPEX_THROW(KorpexException, "Unknown MQLType type.");
  }
}

// Leaves the bare enumeration id in m_feature_type_id; computeFeatureTypeID later replaces it with
// the full type id.
bool MQLType::symbolEnumerationExists(MQLExecEnv* pEE, bool& bEnumExists) {
  if (!isEnumerationType(m_type)) {
    KORPEX_THROW(KorpexException, "Type was neither kEnumeration nor kListOfEnumeration");
  }
  return pEE->m_pDB->enumExists(*m_pEnumName, bEnumExists, m_feature_type_id);
}

// Puts the type id together from the basic type and the flags, so an indexed FROM SET string
// becomes FEATURE_TYPE_STRING | FEATURE_TYPE_FROM_SET | FEATURE_TYPE_WITH_INDEX. Lists and sets of
// monads get no index bit, even if m_bWithIndex is true. False comes back only when the lookup of
// an enumeration fails.
bool MQLType::computeFeatureTypeID(MQLExecEnv* pEE) {
  const int index = m_bWithIndex ? FEATURE_TYPE_WITH_INDEX : 0;
  switch (m_type) {
    case kInteger:
      m_feature_type_id = FEATURE_TYPE_INTEGER | index;
      return true;
    case kString:
    case kASCII: {
      const int base = m_type == kString ? FEATURE_TYPE_STRING : FEATURE_TYPE_ASCII;
      m_feature_type_id = base | (m_bFromSet ? FEATURE_TYPE_FROM_SET : 0) | index;
      return true;
    }
    case kID_D:
      m_feature_type_id = FEATURE_TYPE_ID_D | index;
      return true;
    case kEnumeration:
    case kListOfEnumeration: {
      bool bExists = false;
      int enum_id = 0;
      // bExists is not looked at: a missing enumeration has to be caught by
      // symbolEnumerationsExist beforehand.
      if (!pEE->m_pDB->enumExists(*m_pEnumName, bExists, enum_id)) return false;
      m_feature_type_id = m_type == kEnumeration ? enum_id + FEATURE_TYPE_ENUM + index
                                                 : enum_id + FEATURE_TYPE_LIST_OF_ENUM;
      return true;
    }
    case kListOfInteger:
      m_feature_type_id = FEATURE_TYPE_LIST_OF_INTEGER;
      return true;
    case kListOfID_D:
      m_feature_type_id = FEATURE_TYPE_LIST_OF_ID_D;
      return true;
    case kSetOfMonads:
      m_feature_type_id = FEATURE_TYPE_SET_OF_MONADS;
      return true;
  }
  KORPEX_THROW(KorpexException, "Unknown MQLType type.");
}

// ---- Expression --------------------------------------------------------------------

Expression::Expression(int integer)
    : m_kind(kExprInteger), m_integer(integer), m_enum_id(0), m_enum_value(0) {}

Expression::Expression(std::string* pText, eExprType kind)
    : m_kind(kind), m_pText(pText), m_integer(0), m_enum_id(0), m_enum_value(0) {
  if (kind != kExprString && kind != kExprIdentifier) {
    KORPEX_THROW(KorpexException, "Type was neither kExprString nor kExprIdentifier");
  }
}

Expression::Expression(MQLMonadSetElement* pChain)
    : m_kind(kExprSetOfMonads), m_integer(0), m_enum_id(0), m_enum_value(0), m_pChain(pChain) {}

Expression::Expression() : m_kind(kExprEmptyList), m_integer(0), m_enum_id(0), m_enum_value(0) {}

Expression::Expression(IntegerList* pIntegers)
    : m_kind(kExprListOfInteger),
      m_integer(0),
      m_enum_id(0),
      m_enum_value(0),
      m_pIntegers(pIntegers) {}

Expression::Expression(StringList* pIdentifiers, eExprType kind)
    : m_kind(kind),
      m_integer(0),
      m_enum_id(0),
      m_enum_value(0),
      m_pIdentifiers(pIdentifiers) {
  // The list is owned before the kind is checked, so it is freed when the exception leaves the
  // constructor.
  if (kind != kExprListOfIdentifier && kind != kExprEmptyList) {
    KORPEX_THROW(KorpexException, "Type was neither kExprListOfIdentifier nor kExprEmptyList");
  }
}

Expression::Expression(const SetOfMonads& som)
    : m_kind(kExprSetOfMonads),
      m_integer(0),
      m_enum_id(0),
      m_enum_value(0),
      m_pSOM(new SetOfMonads(som)) {}

Expression::~Expression() {}

// Turns the parsed monad chain into the set that getSetOfMonads and toString need; both throw if
// it has not been made. A null chain gives the empty set. The chain is freed only on success, and
// a second call then keeps the finished set. For other kinds bResult is not touched, so the caller
// has to pass it in as true.
void Expression::weed(MQLExecEnv* pEE, bool& bResult) {
  if (m_kind != kExprSetOfMonads) return;
  if (m_pChain) {
    // If a check below fails, m_pSOM remains an empty set and the chain stays, so a false bResult
    // has to keep the caller from using the value.
    m_pSOM.reset(new SetOfMonads());
    MQLMonadSetElement::weedPositive(m_pChain.get(), pEE, bResult);
    if (!bResult) return;
    MQLMonadSetElement::weedMonotonic(m_pChain.get(), pEE, bResult);
    if (!bResult) return;
    MQLMonadSetElement::monadsBuildSet(m_pChain.get(), *m_pSOM);
    m_pChain.reset();
  } else if (!m_pSOM) {
    m_pSOM.reset(new SetOfMonads());
  }
}

int Expression::getInteger() const {
  if (m_kind != kExprInteger) KORPEX_THROW(KorpexException, "type was not kExprInteger");
  return m_integer;
}

const std::string& Expression::getString() const {
  if (m_kind != kExprString) KORPEX_THROW(KorpexException, "type was not kExprString");
  return *m_pText;
}

const SetOfMonads& Expression::getSetOfMonads() const {
  if (m_kind != kExprSetOfMonads) KORPEX_THROW(KorpexException, "type was not kExprSetOfMonads");
  if (!m_pSOM) {
    KORPEX_THROW(KorpexException, "m_pSOM was nil. Weed wasn't called on Expression.");
  }
  return *m_pSOM;
}

const std::string& Expression::getIdentifier() const {
  if (m_kind != kExprIdentifier) KORPEX_THROW(KorpexException, "Type was not kExprIdentifier");
  return *m_pText;
}

// Gives 0 until typeTypeCompatibility has looked the constant up, so a call made too early cannot
// be told from a constant whose value is 0.
int Expression::getEnumValue() const {
  if (m_kind != kExprIdentifier) KORPEX_THROW(KorpexException, "Type is not kExprIdentifier");
  return m_enum_value;
}

// Also serves lists of enumeration constants, whose values typeTypeCompatibility puts into
// m_pIntegers. An empty list gives null after a check against a list of integers, but an empty
// copy after a check against a list of enumeration constants.
IntegerList* Expression::getIntegerListCopy() const {
  return m_pIntegers ? copyIntegerList(m_pIntegers.get()) : nullptr;
}

StringList* Expression::getStringListCopy() const {
  return m_pIdentifiers ? copyStringList(m_pIdentifiers.get()) : nullptr;
}

// Answers in bCompatible; the return value is false only when a database call fails. It also
// resolves as it goes: enumeration constants get their numeric values here, so getEnumValue,
// getIntegerListCopy and a translating toString depend on this having run.
bool Expression::typeTypeCompatibility(MQLExecEnv* pEE, const MQLType* pType,
                                       bool& bCompatible) {
  const eMQLType type = pType->getType();
  bCompatible = false;
  switch (m_kind) {
    case kExprInteger:
      if (type == kInteger) {
        bCompatible = true;
      } else if (type == kID_D) {
        bCompatible = m_integer >= 0;
        if (!bCompatible) pEE->m_pError->append("You cannot assign a number below 0 to an id_d.\n");
      }
      return true;
    case kExprString:
      bCompatible = type == kString || type == kASCII;
      return true;
    case kExprIdentifier: {
      // The answer stays false, as set at the top: a lone identifier fits nothing but a single
      // enumeration.
      if (type != kEnumeration) return true;
      m_enum_id = pType->getFeatureTypeID();
      bool bIsDefault = false;
      return pEE->m_pDB->enumConstExists(*m_pText, m_enum_id, bCompatible, m_enum_value,
                                       bIsDefault);
    }
    case kExprListOfInteger:
      bCompatible = type == kListOfInteger || type == kListOfID_D;
      return true;
    case kExprListOfIdentifier: {
      if (type != kListOfEnumeration) return true;
      m_enum_id = pType->getFeatureTypeID();
      m_pIntegers.reset(new IntegerList());
      bCompatible = true;
      StringListConstIterator it = m_pIdentifiers->const_iterator();
      while (it.hasNext()) {
        const std::string identifier = it.next();
        bool bExists = false;
        bool bIsDefault = false;
        int value = 0;
        if (!pEE->m_pDB->enumConstExists(identifier, m_enum_id, bExists, value, bIsDefault)) {
          return false;
        }
        // A missing constant does not end the loop, so every unknown name is reported in one go.
        // With red = 1 and blue = 3, the list red, green, blue leaves 1 and 3 in m_pIntegers and
        // bCompatible false.
        if (bExists) {
          m_pIntegers->append(value);
        } else {
          bCompatible = false;
          pEE->m_pError->append("Enumeration constant " + identifier +
                              " does not exist for the enumeration " + pType->getEnumName() +
                              ".\n");
        }
      }
      return true;
    }
    case kExprEmptyList:
      bCompatible = type == kListOfInteger || type == kListOfID_D || type == kListOfEnumeration;
      if (type == kListOfEnumeration) m_pIntegers.reset(new IntegerList());
      return true;
    case kExprSetOfMonads:
      bCompatible = type == kSetOfMonads;
      return true;
  }
  return true;
}

// False comes back only when an enumeration constant is to be translated and is missing or cannot
// be looked up. A set of monads that was never weeded throws.
bool Expression::toString(MQLExecEnv* pEE, std::string& text, bool bTranslateEnumConstants) const {
  switch (m_kind) {
    case kExprInteger:
      text = intToString(m_integer);
      return true;
    case kExprString:
      text = *m_pText;
      return true;
    case kExprIdentifier: {
      // The flag matters for this kind alone. Translation looks the constant up under m_enum_id,
      // which is 0 until typeTypeCompatibility has run; the plain name needs no lookup.
      if (!bTranslateEnumConstants) {
        text = *m_pText;
        return true;
      }
      bool bExists = false;
      bool bIsDefault = false;
      int value = 0;
      if (!pEE->m_pDB->enumConstExists(*m_pText, m_enum_id, bExists, value, bIsDefault) ||
          !bExists) {
        return false;
      }
      text = intToString(value);
      return true;
    }
    case kExprListOfInteger:
      text = m_pIntegers ? m_pIntegers->joinToString(" ") : std::string();
      return true;
    case kExprListOfIdentifier:
      // Values win over names whatever bTranslateEnumConstants says: once typeTypeCompatibility
      // has run, a list of constants worth 2 and 5 reads "2 5"; before that, the names are joined.
      if (m_pIntegers) {
        text = m_pIntegers->joinToString(" ");
      } else {
        text = m_pIdentifiers ? m_pIdentifiers->joinToString(" ") : std::string();
      }
      return true;
    case kExprEmptyList:
      text.clear();
      return true;
    case kExprSetOfMonads:
      if (!m_pSOM) KORPEX_THROW(KorpexException, "m_pSOM was nil");
      text = m_pSOM->toString();
      return true;
  }
  return true;
}

// ---- FeatureDeclaration --------------------------------------------------------------

namespace {

FeatureDeclaration* nextDeclaration(FeatureDeclaration* p) { return p->getNext(); }

}  // namespace

FeatureDeclaration::FeatureDeclaration(std::string* pName, MQLType* pType, Expression* pDefault,
                                       bool bComputed, FeatureDeclaration* pNext)
    : m_pNext(pNext),
      m_pName(pName),
      m_pType(pType),
      m_pDefault(pDefault),
      m_bComputed(bComputed) {}

// Frees the chain in a loop rather than by recursion, so a long list of declarations does not use
// up the stack. For A, B, C, deleting A frees B and then C. Each is unlinked first, as B's
// destructor would otherwise free C and the loop would free it again.
FeatureDeclaration::~FeatureDeclaration() {
  FeatureDeclaration* p = m_pNext;
  while (p != nullptr) {
    FeatureDeclaration* next = p->m_pNext;
    p->m_pNext = nullptr;  // this loop frees the rest
    delete p;
    p = next;
  }
}

// weedOne itself sets bResult only to false, so the caller has to pass true, or a valid first
// declaration would still end the walk.
void FeatureDeclaration::weed(MQLExecEnv* pEE, bool& bResult) {
  forEachInWrittenOrder(this, nextDeclaration, [&](FeatureDeclaration* p) {
    p->weedOne(pEE, bResult);
    return bResult;
  });
}

void FeatureDeclaration::weedOne(MQLExecEnv* pEE, bool& bResult) {
  if (!isMQLIdentifier(*m_pName)) {
    pEE->m_pError->append("Feature name '" + *m_pName + "' is not an identifier.\n");
    bResult = false;
    return;
  }
  // "monads" names the objects' own monads wherever a feature name is read:
  // a feature of that name could never be read back.
  if (getComputedFeatureKind(*m_pName) != kCFKNone || compareNoCase(*m_pName, "monads") == 0) {
    pEE->m_pError->append("Feature '" + *m_pName +
                        "' is implicitly declared and cannot be declared explicitly.\n");
    bResult = false;
    return;
  }
  if (m_pDefault && m_pDefault->getKind() == kExprString &&
      m_pDefault->getString().find('\0') != std::string::npos) {
    pEE->m_pError->append("The default value of feature " + *m_pName +
                          " holds a NUL byte, which a feature value cannot hold.\n");
    bResult = false;
    return;
  }
  // A default that is a set of monads gets its final set here, which toFeatureInfo needs for the
  // text.
  if (m_pDefault) m_pDefault->weed(pEE, bResult);
}

// bDBOK carries the database's verdict out of the lambda. A false from the lambda has to end the
// walk, or a later declaration would overwrite the failure in bDBOK or bResult.
bool FeatureDeclaration::symbolEnumerationsExist(MQLExecEnv* pEE, bool& bResult) {
  bool bDBOK = true;
  forEachInWrittenOrder(this, nextDeclaration, [&](FeatureDeclaration* p) {
    bDBOK = p->symbolEnumerationExistsOne(pEE, bResult);
    return bDBOK && bResult;
  });
  return bDBOK;
}

// Besides checking, this stores the enumeration's id in the type, so it has to come before
// symbolDefaultEnumConstantsExist, which looks the constant up by that id.
bool FeatureDeclaration::symbolEnumerationExistsOne(MQLExecEnv* pEE, bool& bResult) {
  if (!isEnumerationType(m_pType->getType())) {
    bResult = true;
    return true;
  }
  bool bExists = false;
  if (!m_pType->symbolEnumerationExists(pEE, bExists)) return false;
  if (!bExists) {
    pEE->m_pError->append("Enumeration " + m_pType->getEnumName() + " used as the type of feature " +
                        *m_pName + " does not exist.\n");
  }
  bResult = bExists;
  return true;
}

bool FeatureDeclaration::symbolDefaultEnumConstantsExist(MQLExecEnv* pEE, bool& bResult) {
  bool bDBOK = true;
  forEachInWrittenOrder(this, nextDeclaration, [&](FeatureDeclaration* p) {
    bDBOK = p->symbolDefaultEnumConstantExistsOne(pEE, bResult);
    return bDBOK && bResult;
  });
  return bDBOK;
}

bool FeatureDeclaration::symbolDefaultEnumConstantExistsOne(MQLExecEnv* pEE, bool& bResult) {
  if (m_pType->getType() != kEnumeration || !m_pDefault ||
      m_pDefault->getKind() != kExprIdentifier) {
    bResult = true;
    return true;
  }
  const std::string& constant = m_pDefault->getIdentifier();
  bool bExists = false;
  bool bIsDefault = false;
  int value = 0;
  if (!pEE->m_pDB->enumConstExists(constant, m_pType->getFeatureTypeID(), bExists, value,
                                 bIsDefault)) {
    return false;
  }
  if (!bExists) {
    pEE->m_pError->append("Enumeration constant " + constant + " does not exist in the enumeration " +
                        m_pType->getEnumName() + " used as the type of feature " + *m_pName +
                        ".\n");
  }
  bResult = bExists;
  return true;
}

// Succeeds when none of the names is taken on the object type. bResult becomes false at the first
// name found, and no error text is added here. After a database failure bResult may still be true,
// so the return value has to be read first.
bool FeatureDeclaration::symbolFeaturesDontExist(MQLExecEnv* pEE, bool& bResult,
                                                 int object_type_id) {
  bool bDBOK = true;
  forEachInWrittenOrder(this, nextDeclaration, [&](FeatureDeclaration* p) {
    bool bExists = false;
    int feature_type_id = 0;
    std::string default_value;
    bool bComputed = false;
    bDBOK = pEE->m_pDB->featureExists(*p->m_pName, object_type_id, bExists, feature_type_id,
                                    default_value, bComputed);
    bResult = !bExists;
    return bDBOK && bResult;
  });
  return bDBOK;
}

// Must run before execAddFeatures: toFeatureInfo passes on the id set here, and an integer
// feature, for instance, would otherwise be added with type id 0.
bool FeatureDeclaration::typeAssignTypeIDs(MQLExecEnv* pEE) {
  return forEachInWrittenOrder(this, nextDeclaration, [&](FeatureDeclaration* p) {
    return p->m_pType->computeFeatureTypeID(pEE);
  });
}

bool FeatureDeclaration::typeDefaultValues(MQLExecEnv* pEE, bool& bResult) {
  bool bDBOK = true;
  forEachInWrittenOrder(this, nextDeclaration, [&](FeatureDeclaration* p) {
    bDBOK = p->typeDefaultValueOne(pEE, bResult);
    return bDBOK && bResult;
  });
  return bDBOK;
}

bool FeatureDeclaration::typeDefaultValueOne(MQLExecEnv* pEE, bool& bResult) {
  // A supplied default skips the compatibility check, since it is chosen by the type itself.
  if (!m_pDefault) return supplyDefaultValue(pEE, bResult);
  bool bCompatible = false;
  if (!m_pDefault->typeTypeCompatibility(pEE, m_pType.get(), bCompatible)) {
    pEE->m_pError->append("Database error in checking type compatibility of feature default value of " +
                        *m_pName + ".\n");
    return false;
  }
  if (!bCompatible) {
    pEE->m_pError->append("Feature " + *m_pName + " is not type-compatible with its default value.\n");
  }
  bResult = bCompatible;
  return true;
}

// Chooses 0, the empty string, the enumeration's default constant, an empty list or an empty set
// by type. A supplied constant does not pass through typeTypeCompatibility, so its m_enum_id stays
// 0; toFeatureInfo asks for the constant's name, which does not need it.
bool FeatureDeclaration::supplyDefaultValue(MQLExecEnv* pEE, bool& bResult) {
  bResult = true;
  switch (m_pType->getType()) {
    case kInteger:
    case kID_D:
      m_pDefault.reset(new Expression(0));
      return true;
    case kString:
    case kASCII:
      m_pDefault.reset(new Expression(new std::string(), kExprString));
      return true;
    case kEnumeration: {
      bool bHasDefault = false;
      std::string constant;
      if (!pEE->m_pDB->getDefault(m_pType->getFeatureTypeID(), bHasDefault, constant)) {
        pEE->m_pError->append(
            "Database error: Could not find default value in enumeration for feature " +
            *m_pName + ".\n");
        return false;
      }
      if (!bHasDefault) {
        pEE->m_pError->append(
            "The specified default enumeraiton constant does not exist for the enumeration of "
            "feature " +
            *m_pName + ".\n");
        bResult = false;
      }
      m_pDefault.reset(new Expression(new std::string(constant), kExprIdentifier));
      return true;
    }
    case kListOfInteger:
    case kListOfID_D:
    case kListOfEnumeration:
      m_pDefault.reset(new Expression());
      return true;
    case kSetOfMonads: {
      // The cast picks the chain constructor, since a bare nullptr would fit the integer list as
      // well. weed then makes the empty set without which toString throws; with no chain it leaves
      // its flag alone, so ignoring that loses nothing.
      m_pDefault.reset(new Expression(static_cast<MQLMonadSetElement*>(nullptr)));
      bool bIgnored = true;
      m_pDefault->weed(pEE, bIgnored);
      return true;
    }
  }
  KORPEX_THROW(KorpexException, "Unknown MQLType type.");
}

// By now the type id must be set and a set of monads weeded. A missing default gives an empty
// text.
bool FeatureDeclaration::toFeatureInfo(MQLExecEnv* pEE, FeatureInfo& info) const {
  std::string default_text;
  if (m_pDefault && !m_pDefault->toString(pEE, default_text, false)) return false;
  info = FeatureInfo(*m_pName, "", m_pType->getFeatureTypeID(), default_text);
  return true;
}

bool FeatureDeclaration::execAddFeatures(MQLExecEnv* pEE, const std::string& object_type_name,
                                         int object_type_id) {
  // The && keeps addFeature from being called with an unfilled info, and the first failure ends
  // the walk. Features added before it are not taken back here.
  return forEachInWrittenOrder(this, nextDeclaration, [&](FeatureDeclaration* p) {
    FeatureInfo info("", "", 0, "");
    return p->toFeatureInfo(pEE, info) &&
           pEE->m_pDB->addFeature(object_type_name, object_type_id, info);
  });
}
