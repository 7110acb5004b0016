// MatchedObject: one entry of a straw, its values and what is read of it.
#include "mql_matched_object.h"

#include <cstdint>
#include <memory>

#include "inst_object.h"
#include "korpex_exception.h"
#include "mql_feature_list_member.h"
#include "mql_flat_sheaf.h"
#include "mql_object_block_base.h"
#include "mql_sheaf.h"
#include "ovex_value.h"
#include "query_memory.h"
#include "sheaf_tree.h"
#include "string_func.h"

// An entry's own set of monads and its vector of values count toward the
// memory of the query being matched; the entry charges them when it makes
// them and gives them back when it frees them.
namespace {

// The destructor recomputes this figure to release what was charged, so the set must not change
// size while the entry owns it.
std::size_t setBytes(const SetOfMonads& monads) {
  return query_memory::allocatedSize(sizeof(SetOfMonads)) + monads.allocatedBytes();
}

// Must give the same figure when charged and when released, so the vector is not to be resized
// once made. Zero slots count only the vector object itself.
std::size_t vectorBytes(std::size_t slots) {
  return query_memory::allocatedSize(sizeof(std::vector<OvexValue*>)) +
         (slots == 0 ? 0 : query_memory::allocatedSize(slots * sizeof(OvexValue*)));
}

// The copy stays in the unique_ptr until the charge has gone through, so it is freed should the
// charge throw.
SetOfMonads* newCountedSet(const SetOfMonads& monads) {
  std::unique_ptr<SetOfMonads> set(new SetOfMonads(monads));
  query_memory::charge(setBytes(*set));
  return set.release();
}

}  // namespace

MatchedObject::MatchedObject()
    : m_pSheaf(nullptr),
      m_pObjectBlock(nullptr),
      m_last(0),
      m_first(0),
      m_id_d(kNIL),
      m_pValueVec(nullptr) {}

MatchedObject::MatchedObject(monad_m monad) : MatchedObject() {
  m_first = monad;
  m_last = monad;
}

// Each constructor takes the inner sheaf over first, so that the
// destructor (which runs once the delegated constructor is done) frees it
// should anything after that fail.
MatchedObject::MatchedObject(int id_d, const SetOfMonads& monads, Sheaf* pInnerSheaf,
                             const ObjectBlockBase* pObjectBlock)
    : MatchedObject() {
  m_pSheaf = pInnerSheaf;
  m_pObjectBlock = pObjectBlock;
  m_id_d = id_d;
  setMonads(monads);
}

// Takes the range as given, without setMonads, so nothing is charged. last must not be negative,
// because a negative last marks the set form.
MatchedObject::MatchedObject(int id_d, monad_m first, monad_m last, Sheaf* pInnerSheaf,
                             const ObjectBlockBase* pObjectBlock)
    : MatchedObject() {
  m_pSheaf = pInnerSheaf;
  m_pObjectBlock = pObjectBlock;
  m_id_d = id_d;
  m_first = first;
  m_last = last;
}

MatchedObject::MatchedObject(const SetOfMonads& monads, const ObjectBlockBase* pGapBlock,
                             bool bRetrieve, bool bFocus, Sheaf* pInnerSheaf)
    : MatchedObject() {
  m_pSheaf = pInnerSheaf;
  m_pObjectBlock = pGapBlock;
  // Focus outranks retrieve: with bFocus true, bRetrieve is not looked at. The resulting code
  // takes the place of an id_d, and getID_D answers 0 for it.
  m_id_d = bFocus ? kGapFocus : (bRetrieve ? kGapRetrieve : kGapNoRetrieve);
  setMonads(monads);
}

MatchedObject::MatchedObject(const InstObject* pInstObject, const ObjectBlockBase* pObjectBlock)
    : MatchedObject() {
  m_pObjectBlock = pObjectBlock;
  // The code -id_d - 5 must fit in 32 bits.
  const int64_t code = -static_cast<int64_t>(pInstObject->getID_D()) + kInstObjectBase;
  // For id_d 7 the code is -12. The largest id_d that fits is 2147483643, which gives -2147483648;
  // the sum is made in 64 bits so that a larger one is caught here rather than overflowing.
  if (pInstObject->getID_D() < 0 || code < INT32_MIN) {
    KORPEX_THROW(KorpexException, "id_d " + intToString(pInstObject->getID_D()) +
                                      " cannot be held by an InstObject-backed matched object");
  }
  m_id_d = static_cast<int>(code);
  if (pInstObject->isSingleRange()) {
    m_first = pInstObject->getFirst();
    m_last = pInstObject->getLast();
  } else {
    SetOfMonads monads;
    pInstObject->getMonads(monads);
    setMonads(monads);
  }
  // The InstObject is borrowed: the destructor does not delete it and copies share the pointer, so
  // it must outlive them all.
  m_pInstObject = pInstObject;
}

// By the time the inner sheaf is copied the delegated constructor is done, so a throw from
// copyInnerSheaf still runs the destructor, which frees the set and the values.
MatchedObject::MatchedObject(const MatchedObject& other) : MatchedObject(other, NoInnerSheaf()) {
  SheafTree::copyInnerSheaf(other, *this);
}

MatchedObject::MatchedObject(const MatchedObject& other, NoInnerSheaf) : MatchedObject() {
  m_id_d = other.m_id_d;
  // Set before the values are copied, since addOvexValue asks the block for the number of slots.
  m_pObjectBlock = other.isNIL() ? nullptr : other.m_pObjectBlock;
  if (other.isSetForm()) {
    m_pMonads = newCountedSet(*other.m_pMonads);
  } else {
    m_first = other.m_first;
  }
  // Copied only after the set has been made: a negative m_last tells the destructor that it owns
  // m_pMonads.
  m_last = other.m_last;
  if (other.isInstObjectBacked()) {
    m_pInstObject = other.m_pInstObject;
  } else if (other.m_pValueVec != nullptr) {
    const std::vector<OvexValue*>& values = *other.m_pValueVec;
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i] != nullptr) addOvexValue(static_cast<unsigned int>(i), new OvexValue(*values[i]));
    }
  }
}

MatchedObject::~MatchedObject() {
  delete m_pSheaf;
  if (isSetForm()) {
    query_memory::release(setBytes(*m_pMonads));
    delete m_pMonads;
  }
  if (!isInstObjectBacked() && m_pValueVec != nullptr) {
    for (OvexValue* pValue : *m_pValueVec) {
      if (pValue == nullptr) continue;
      query_memory::release(pValue->allocatedBytes());
      delete pValue;
    }
    query_memory::release(vectorBytes(m_pValueVec->size()));
    delete m_pValueVec;
  }
}

// One range is kept as first and last; anything else as an owned copy with
// the last monad negated, which marks the set form.
void MatchedObject::setMonads(const SetOfMonads& monads) {
  // An empty set has no last monad to mark the set form with.
  if (monads.isEmpty()) KORPEX_THROW(KorpexException, "a matched object's monads must not be empty");
  // The single range {4-6} gives first 4 and last 6 with no allocation; {1-3, 7-9} gives an owned
  // set and a last of -9.
  if (monads.getNoOfRanges() == 1) {
    m_first = monads.first();
    m_last = monads.last();
  } else {
    m_pMonads = newCountedSet(monads);
    // Negated only once the set exists, so a throw above leaves the destructor no set to free.
    m_last = -monads.last();
  }
}

// Takes ownership of pValue at once, so the value is freed on each path that throws. pValue must
// not be null, as its size is read.
void MatchedObject::addOvexValue(unsigned int index, OvexValue* pValue) {
  std::unique_ptr<OvexValue> value(pValue);
  if (isInstObjectBacked()) {
    KORPEX_THROW(KorpexException,
                 "MatchedObject::addOvexValue called even though m_values is a const "
                 "InstObject*.  You cannot do this!");
  }
  if (m_pValueVec == nullptr) {
    if (m_pObjectBlock == nullptr) KORPEX_THROW(KorpexException, "pObjectBlock was 0");
    // The vector is made on the first value, with one null slot for each feature the block
    // retrieves; an entry given no value carries no vector.
    const size_t slots = static_cast<size_t>(m_pObjectBlock->getNoOfFeatureRetrievalFeatures());
    auto pVec = std::make_unique<std::vector<OvexValue*>>(slots, nullptr);
    query_memory::charge(vectorBytes(slots));
    m_pValueVec = pVec.release();
  }
  if (index >= m_pValueVec->size()) {
    KORPEX_THROW(KorpexException, "value index " + uintToString(index) + " lies beyond the " +
                                      intToString(static_cast<int>(m_pValueVec->size())) +
                                      " value slots of the matched object");
  }
  // The new value is charged before the old one is released, so a refused charge leaves the slot
  // as it was. Replacing 100 bytes by 60 adds 60, then takes off 100.
  query_memory::charge(value->allocatedBytes());
  OvexValue*& slot = (*m_pValueVec)[index];
  if (slot != nullptr) query_memory::release(slot->allocatedBytes());
  delete slot;
  slot = value.release();
}

// m_id_d holds an id_d as it stands, the code of an InstObject-backed entry, or a gap code; the
// last answers 0.
int MatchedObject::getID_D() const {
  if (m_id_d >= 0) return m_id_d;
  // Negated after adding 5: the code of the largest id_d is INT32_MIN.
  if (isInstObjectBacked()) return -(m_id_d - kInstObjectBase);
  return 0;
}

bool MatchedObject::isFocus() const {
  if (m_id_d == kGapFocus) return true;
  return isObjectEntry() && m_pObjectBlock != nullptr &&
         m_pObjectBlock->getRetrieval() == kRetrievalFocus;
}

// Focus counts as retrieved: both gap codes pass, and for an object entry with a block any
// retrieval setting but kRetrievalNoRetrieve does.
bool MatchedObject::isRetrieved() const {
  if (m_id_d == kGapRetrieve || m_id_d == kGapFocus) return true;
  return isObjectEntry() && m_pObjectBlock != nullptr &&
         m_pObjectBlock->getRetrieval() != kRetrievalNoRetrieve;
}

bool MatchedObject::isKeptForReferences() const {
  return m_pObjectBlock != nullptr && m_pObjectBlock->isKeptForReferences();
}

std::string MatchedObject::getObjectTypeName() const {
  if (!isObjectEntry()) return "pow_m";
  return m_pObjectBlock != nullptr ? m_pObjectBlock->getObjectTypeName() : std::string();
}

int MatchedObject::getObjectTypeId() const {
  if (!isObjectEntry()) return -1;
  return m_pObjectBlock != nullptr ? m_pObjectBlock->getObjectTypeId() : -1;
}

std::string MatchedObject::getMark() const {
  return m_pObjectBlock != nullptr ? m_pObjectBlock->getMark() : std::string();
}

monad_m MatchedObject::getFirst() const { return isSetForm() ? m_pMonads->first() : m_first; }

monad_m MatchedObject::getLast() const { return isSetForm() ? -m_last : m_last; }

// Hands out a copy in either form, so a caller can change it without upsetting the size charged
// for the entry's own set.
SetOfMonads MatchedObject::getMonads() const {
  if (isSetForm()) return *m_pMonads;
  SetOfMonads result;
  result.add(m_first, m_last);
  return result;
}

// Takes ownership of pSheaf and frees the sheaf held so far; null just drops it.
void MatchedObject::setSheaf(Sheaf* pSheaf) {
  // Without this test, setting the sheaf the entry already holds would delete it and keep a
  // dangling pointer.
  if (pSheaf == m_pSheaf) return;
  delete m_pSheaf;
  m_pSheaf = pSheaf;
}

// The order matters: the list is asked for only when there is a sheaf and it has not failed.
bool MatchedObject::sheafIsEmpty() const {
  return m_pSheaf == nullptr || m_pSheaf->isFail() || m_pSheaf->getList()->isEmpty();
}

// Without an InstObject this is the size of the value vector, hence 0 until the first value is
// added, even if the block lists features.
int MatchedObject::getNoOfValues() const {
  if (isInstObjectBacked()) return m_pInstObject->getNoOfFeatures();
  return m_pValueVec != nullptr ? static_cast<int>(m_pValueVec->size()) : 0;
}

// Null means either an index out of range or a slot without a value. The one bounds check serves
// both kinds of storage.
const OvexValue* MatchedObject::valueAt(int index) const {
  if (index < 0 || index >= getNoOfValues()) return nullptr;
  if (isInstObjectBacked()) return &m_pInstObject->getFeature(index);
  return (*m_pValueVec)[static_cast<size_t>(index)];
}

const FeatureListMember* MatchedObject::featureAt(int index) const {
  if (m_pObjectBlock == nullptr || index < 0 ||
      index >= m_pObjectBlock->getNoOfFeatureRetrievalFeatures()) {
    return nullptr;
  }
  return m_pObjectBlock->getFeatureRetrievalFeature(static_cast<unsigned int>(index));
}

const OvexValue* MatchedObject::getOvexValue(int index) const { return valueAt(index); }

const OvexValue* MatchedObject::getOvexValue(const std::string& featureName) const {
  return valueAt(getFeatureIndex(featureName));
}

// Searches only as far as there are values, so an entry without values finds no name. Case is
// ignored and the first match wins.
int MatchedObject::getFeatureIndex(const std::string& featureName) const {
  const int count = getNoOfValues();
  for (int i = 0; i < count; ++i) {
    const FeatureListMember* pFeature = featureAt(i);
    if (pFeature != nullptr && compareNoCase(pFeature->getFeatureName(), featureName) == 0) return i;
  }
  return -1;
}

StringList MatchedObject::getFeatureNames() const {
  StringList names;
  if (!isObjectEntry() || m_pObjectBlock == nullptr) return names;
  const int count = m_pObjectBlock->getNoOfFeatureRetrievalFeatures();
  for (int i = 0; i < count; ++i) names.append(featureAt(i)->getFeatureName());
  return names;
}

// A value of an enumeration feature may be held as kEVInteger as well as kEVEnum, so the feature's
// type is tested along with the value's kind. Whatever fails a test gets an empty label, not an
// exception.
std::string MatchedObject::getEnumLabel(int index) const {
  const OvexValue* pValue = valueAt(index);
  const FeatureListMember* pFeature = featureAt(index);
  if (pValue == nullptr || pFeature == nullptr ||
      featureTypeIdBasicType(pFeature->getValueType()) != FEATURE_TYPE_ENUM ||
      (pValue->getKind() != kEVEnum && pValue->getKind() != kEVInteger)) {
    return std::string();
  }
  return pFeature->getEnumConstName(pValue->getInt());
}

namespace {

// "(1,2,3)": the list's integers, or for a list-of-enumeration feature its
// constants' names (the number of a value no constant has).
std::string parenthesisedList(const IntegerList& list, const FeatureListMember* pEnumFeature) {
  std::string text = "(";
  IntegerListConstIterator it = list.const_iterator();
  bool first = true;
  while (it.hasNext()) {
    const long element = it.next();
    if (!first) text += ",";
    first = false;
    text += pEnumFeature != nullptr ? pEnumFeature->getEnumValueText(element) : longToString(element);
  }
  return text + ")";
}

}  // namespace

std::string MatchedObject::getFeatureAsString(int index) const {
  const OvexValue* pValue = valueAt(index);
  // A slot without a value ends here too, since valueAt gives null for it.
  if (pValue == nullptr) throw KorpexException("MatchedObject::getFeatureAsString: index out of range");
  const FeatureListMember* pFeature = featureAt(index);
  switch (pValue->getKind()) {
    case kEVInteger:
      return longToString(pValue->getInt());
    case kEVEnum:
      return pFeature != nullptr ? pFeature->getEnumValueText(pValue->getInt())
                                : longToString(pValue->getInt());
    case kEVID_D:
      return idDToString(pValue->getID_D());
    case kEVString:
      return pValue->getString();
    case kEVListOfInteger: {
      // A list of enumeration constants is held as kEVListOfInteger, so only the feature's type
      // tells whether to write names or numbers.
      const bool bEnum = pFeature != nullptr &&
                         featureTypeIdBasicType(pFeature->getValueType()) == FEATURE_TYPE_LIST_OF_ENUM;
      return parenthesisedList(*pValue->getIntegerList(), bEnum ? pFeature : nullptr);
    }
    case kEVListOfID_D:
      return parenthesisedList(*pValue->getIntegerList(), nullptr);
    case kEVSetOfMonads:
      return pValue->getSOM().toString();
  }
  KORPEX_THROW(KorpexException, "getFeatureAsString: Unknown OvexValue kind.");
}

// Only integers, enumeration constants and id_ds convert; the other kinds throw, as does a slot
// without a value.
int64_t MatchedObject::getFeatureAsLong(int index) const {
  const OvexValue* pValue = valueAt(index);
  if (pValue == nullptr) throw KorpexException("MatchedObject::getFeatureAsLong: index out of range");
  switch (pValue->getKind()) {
    case kEVInteger:
    case kEVEnum:
      return pValue->getInt();
    case kEVID_D:
      return pValue->getID_D();
    case kEVString:
      throw KorpexException("MatchedObject::getFeatureAsLong: Cannot convert a string to a long.");
    case kEVListOfInteger:
      throw KorpexException(
          "MatchedObject::getFeatureAsLong: Cannot convert a list of integer to a long.");
    case kEVListOfID_D:
      throw KorpexException(
          "MatchedObject::getFeatureAsLong: Cannot convert a list of id_d to a long.");
    case kEVSetOfMonads:
      throw KorpexException(
          "MatchedObject::getFeatureAsLong: Cannot convert a set of monads to a long.");
  }
  KORPEX_THROW(KorpexException, "getFeatureAsLong: Unknown OvexValue kind.");
}

int64_t MatchedObject::getNoOfMatchedObjects(bool bFocusOnly) const {
  return countObjectsFromObjectType(std::string(), bFocusOnly);
}

int64_t MatchedObject::countObjectsFromObjectType(const std::string& objectTypeName,
                                                  bool bFocusOnly) const {
  EntryCounter counter(objectTypeName, bFocusOnly);
  SheafTree::walkEntry(*this, counter);
  return counter.count();
}

int64_t MatchedObject::getNoOfStraws() const {
  StrawCounter counter;
  SheafTree::walkEntry(*this, counter);
  return counter.count();
}

void MatchedObject::getSOM(SetOfMonads& result, bool bFocusOnly) const {
  SOMCollector collector(result, bFocusOnly);
  SheafTree::walkEntry(*this, collector);
}

void MatchedObject::collectMarks(String2SOMMap& result, bool bSplit) const {
  MarkCollector collector(result, bSplit);
  SheafTree::walkEntry(*this, collector);
}

// The return value is addMO's answer for this entry alone; the outcome of the inner sheaf shows
// only in pFlatSheaf.
bool MatchedObject::flatten(FlatSheaf* pFlatSheaf) {
  // The inner sheaf is detached first: once the flat sheaf has taken the
  // entry over, the entry may be freed with it at any time.
  std::unique_ptr<Sheaf> inner(m_pSheaf);
  m_pSheaf = nullptr;
  bool bTaken;
  try {
    bTaken = pFlatSheaf->addMO(this);
  } catch (...) {
    // A throw from addMO gives the inner sheaf back, so the entry owns it again as before the
    // call.
    m_pSheaf = inner.release();
    throw;
  }
  // From here on only locals and pFlatSheaf are used, since this entry may already be freed. inner
  // is freed on return.
  if (inner) {
    if (inner->isFail()) {
      // A failed inner sheaf makes the flat one fail too, and its list is not read.
      pFlatSheaf->setFail(true);
    } else {
      SheafTree::flattenStraws(*inner->getList(), pFlatSheaf);
    }
  }
  return bTaken;
}
