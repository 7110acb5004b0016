/*
 * Holds one value of a query, which may be an integer, enum constant, id_d, string, list of
 * integers or id_ds, or set of monads, and compares it with another or writes it as text. m_kind
 * tells which member of the union m_payload is in use: the three atomic kinds share the integer,
 * the others own a heap object through a pointer. Copying duplicates that object, and moving hands
 * it over and leaves the source as integer 0. compare() chooses the routine by the left operand's
 * kind; an atomic value tested against a list or set passes the question to the right operand.
 */
#include "ovex_value.h"

#include <cstdint>
#include <utility>

#include "enum_const_cache.h"
#include "infos.h"
#include "korpex_exception.h"
#include "monads.h"
#include "query_memory.h"
#include "string_list.h"

namespace {

// A new list holding the same integers in the same order.
IntegerList* copyList(const IntegerList& src) {
  return new IntegerList(src);
}

// Scans from the start to the first match; an empty list has no members.
bool listHas(const IntegerList& list, int64_t value) {
  IntegerListConstIterator ci(&list);
  while (ci.hasNext()) {
    if (ci.next() == value) return true;
  }
  return false;
}

// Order and length both count: 1 2 differs from 2 1, and 1 2 from 1 2 3, where the loop ends with
// one element left in b. Two empty lists are equal.
bool listsEqual(const IntegerList& a, const IntegerList& b) {
  IntegerListConstIterator ca(&a);
  IntegerListConstIterator cb(&b);
  while (ca.hasNext() && cb.hasNext()) {
    if (ca.next() != cb.next()) return false;
  }
  return !ca.hasNext() && !cb.hasNext();
}

// Operators 0 to 5 on an ordering result (negative, zero, positive).
bool orderSatisfies(int order, eComparisonOp op, bool* pKnown) {
  *pKnown = true;
  // With any other operator the false returned means nothing; callers must look at pKnown, and
  // they throw when it is not set.
  switch (op) {
    case kEqual: return order == 0;
    case kLessThan: return order < 0;
    case kGreaterThan: return order > 0;
    case kNotEqual: return order != 0;
    case kLessThanOrEqual: return order <= 0;
    case kGreaterThanOrEqual: return order >= 0;
    default: *pKnown = false; return false;
  }
}

}  // namespace

OvexValue::OvexValue(eEVkind kind, int64_t value) : m_kind(kind) {
  switch (kind) {
    case kEVInteger:
    case kEVEnum:
      m_payload.integer = value;
      break;
    case kEVID_D:
      // An id_d is cut to 32 bits on the way in, while integers and enum constants keep all 64.
      m_payload.integer = static_cast<int32_t>(value);
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown eEVkind");
  }
}

// Takes over pList without copying it, and freePayload later deletes it, so the caller must not.
// It must not be null, as comparing, copying and printing all dereference it. If the kind is
// refused, the list still belongs to the caller.
OvexValue::OvexValue(eEVkind kind, IntegerList* pList) : m_kind(kind) {
  if (kind != kEVListOfInteger && kind != kEVListOfID_D) {
    KORPEX_THROW(KorpexException,
                 "kind is neither EVListOfInteger nor EVListOfID_D");
  }
  m_payload.pList = pList;
}

OvexValue::OvexValue(const SetOfMonads& som) : m_kind(kEVSetOfMonads) {
  m_payload.pSOM = new SetOfMonads(som);
}

OvexValue::OvexValue(const std::string& str) : m_kind(kEVString) {
  m_payload.pString = new std::string(str);
}

OvexValue::OvexValue(std::string&& str) : m_kind(kEVString) {
  m_payload.pString = new std::string(std::move(str));
}

// The payload holds nothing yet, so there is nothing to free before copying.
OvexValue::OvexValue(const OvexValue& other) : m_kind(other.m_kind) {
  copyPayloadFrom(other);
}

OvexValue& OvexValue::operator=(const OvexValue& other) {
  if (this != &other) {
    // Copy first, so that a failed copy leaves this value as it was.
    OvexValue copy(other);
    // The copy has succeeded by now; what is left is to free the old payload and take over the new
    // one.
    freePayload();
    m_kind = copy.m_kind;
    m_payload = copy.m_payload;
    copy.m_kind = kEVInteger;  // the payload now belongs to this value
    copy.m_payload.integer = 0;
  }
  return *this;
}

OvexValue::OvexValue(OvexValue&& other) noexcept
    : m_payload(other.m_payload), m_kind(other.m_kind) {
  // Without this reset both values would hold the same pointer and it would be deleted twice.
  other.m_kind = kEVInteger;
  other.m_payload.integer = 0;
}

OvexValue& OvexValue::operator=(OvexValue&& other) noexcept {
  // Moving a value onto itself would otherwise free its payload and leave it as integer 0.
  if (this != &other) {
    freePayload();
    m_kind = other.m_kind;
    m_payload = other.m_payload;
    other.m_kind = kEVInteger;
    other.m_payload.integer = 0;
  }
  return *this;
}

std::size_t OvexValue::allocatedBytes() const {
  return query_memory::allocatedSize(sizeof(OvexValue)) + ownedBytes();
}

// Counts only what hangs on the payload pointer, not the OvexValue itself; the atomic kinds own
// nothing and give 0.
std::size_t OvexValue::payloadBytes() const {
  using query_memory::allocatedSize;
  std::size_t bytes = 0;
  switch (m_kind) {
    case kEVString: {
      const std::string& text = *m_payload.pString;
      bytes += allocatedSize(sizeof(std::string));
      // A short text lives inside the string object itself.
      const auto data = reinterpret_cast<std::uintptr_t>(text.data());
      // The addresses are compared as integers because ordering pointers to unrelated objects is
      // not defined by the language.
      const auto self = reinterpret_cast<std::uintptr_t>(&text);
      if (data < self || data >= self + sizeof(std::string)) {
        // Capacity, not length, is what was allocated, plus one for the terminating null.
        bytes += allocatedSize(text.capacity() + 1);
      }
      break;
    }
    case kEVListOfInteger:
    case kEVListOfID_D: {
      bytes += allocatedSize(sizeof(IntegerList));
      // Walks the list just to count its nodes, one allocation per element, so the cost grows with
      // its length.
      for (ParserListConstIterator<long> it = m_payload.pList->const_iterator(); it.hasNext();
           it.next()) {
        bytes += allocatedSize(sizeof(ParserListNode<long>));
      }
      break;
    }
    case kEVSetOfMonads:
      bytes += allocatedSize(sizeof(SetOfMonads)) + m_payload.pSOM->allocatedBytes();
      break;
    default:
      break;
  }
  return bytes;
}

// Leaves m_kind as it was, so until the caller sets a new kind and payload the two do not match.
// Both assignment operators do so at once.
void OvexValue::freePayload() {
  switch (m_kind) {
    case kEVString: delete m_payload.pString; break;
    case kEVListOfInteger:
    case kEVListOfID_D: delete m_payload.pList; break;
    case kEVSetOfMonads: delete m_payload.pSOM; break;
    default: break;
  }
  m_payload.integer = 0;
}

// Writes the payload only. The caller must already have set m_kind to other's kind and must not
// have a payload here, since an old one would be overwritten without being freed.
void OvexValue::copyPayloadFrom(const OvexValue& other) {
  switch (other.m_kind) {
    case kEVInteger:
    case kEVEnum:
    case kEVID_D:
      m_payload.integer = other.m_payload.integer;
      break;
    case kEVString:
      m_payload.pString = new std::string(*other.m_payload.pString);
      break;
    case kEVListOfInteger:
    case kEVListOfID_D:
      m_payload.pList = copyList(*other.m_payload.pList);
      break;
    case kEVSetOfMonads:
      m_payload.pSOM = new SetOfMonads(*other.m_payload.pSOM);
      break;
    default:
      KORPEX_THROW(KorpexException, "Unknown eEVKind");
  }
}

std::string OvexValue::getString() const { return getStringRef(); }

// The reference points into the payload: setString changes the text behind it, and assigning to or
// moving from this value makes it dangle or change owner.
const std::string& OvexValue::getStringRef() const {
  if (m_kind != kEVString) {
    KORPEX_THROW(KorpexException,
                 "OvexValue::getString() called when the OvexValue is not a "
                 "string.");
  }
  return *m_payload.pString;
}

// The list stays owned by this value, so the caller must not delete it or keep it past an
// assignment. getSOM, by contrast, returns a copy.
IntegerList* OvexValue::getIntegerList() const {
  if (m_kind != kEVListOfInteger && m_kind != kEVListOfID_D) {
    KORPEX_THROW(KorpexException,
                 "OvexValue::getIntegerList() called when the OvexValue is "
                 "neither a list of integer, nor a list of ID_D.");
  }
  return m_payload.pList;
}

SetOfMonads OvexValue::getSOM() const {
  if (m_kind != kEVSetOfMonads) {
    KORPEX_THROW(KorpexException,
                 "OvexValue::getSOM() called when the OvexValue is not a set "
                 "of monads.");
  }
  return *m_payload.pSOM;
}

// Replaces the text of a string value; it does not turn another kind into a string.
void OvexValue::setString(const std::string& str) {
  if (m_kind != kEVString) {
    KORPEX_THROW(KorpexException, "Kind is not string");
  }
  *m_payload.pString = str;
}

bool OvexValue::compare(const OvexValue& other, eComparisonOp op) const {
  switch (m_kind) {
    case kEVInteger:
    case kEVEnum:
    case kEVID_D:
      return compareAtomic(other, op);
    case kEVString:
      return compareString(other, op);
    case kEVListOfInteger:
    case kEVListOfID_D:
      return compareList(other, op);
    case kEVSetOfMonads:
      return compareSOM(other, op);
  }
  // Reached only when m_kind matches none of the cases above.
  KORPEX_THROW(KorpexException, "Unknown eEVKind");
}

bool OvexValue::compareAtomic(const OvexValue& other, eComparisonOp op) const {
  if (m_kind == kEVString) {
    KORPEX_THROW(KorpexException, "It was an EVString!");
  } else if (m_kind == kEVSetOfMonads) {
    KORPEX_THROW(KorpexException, "It was an EVSetOfMonads!");
  } else if (!isAtomic()) {
    KORPEX_THROW(KorpexException, "Unknown eEVkind");
  }

  switch (other.m_kind) {
    case kEVInteger:
    case kEVEnum:
    case kEVID_D:
      break;
    case kEVString:
      KORPEX_THROW(KorpexException, "kind is string");
    case kEVListOfInteger:
    case kEVListOfID_D:
      // Membership asked from the member's side.
      if (op != kIn) KORPEX_THROW(KorpexException, "operator is not kIn");
      // The operands change sides: for 3 IN (1,2,3) this value is the 3, and the list then
      // searches itself for it.
      return other.compareList(*this, kIn);
    case kEVSetOfMonads:
      if (op != kIn) KORPEX_THROW(KorpexException, "operator is not kIn");
      // compareSOM takes only a kEVInteger as member, so an enum constant or id_d on the left ends
      // in an exception there.
      return other.compareSOM(*this, kIn);
    default:
      KORPEX_THROW(KorpexException, "Unknown eEVKind");
  }

  // From here the kinds no longer matter: an enum constant with value 3 equals the integer 3.
  const int64_t mine = atomicInteger();
  const int64_t theirs = other.atomicInteger();
  // Comparing instead of subtracting avoids overflow when the two values lie far apart.
  const int order = mine < theirs ? -1 : (mine > theirs ? 1 : 0);
  bool known = false;
  const bool result = orderSatisfies(order, op, &known);
  if (!known) KORPEX_THROW(KorpexException, "Unknown operator");
  return result;
}

bool OvexValue::compareString(const OvexValue& other, eComparisonOp op) const {
  if (other.m_kind != kEVString) {
    KORPEX_THROW(KorpexException, "Kind is not EVString");
  }
  // std::string compares as unsigned bytes; a proper prefix sorts first.
  const int c = m_payload.pString->compare(*other.m_payload.pString);
  bool known = false;
  // Only the sign of c is used. For "ab" against "abc" it is negative, so kLessThan holds; pattern
  // and membership operators are unknown here and throw.
  const bool result = orderSatisfies(c, op, &known);
  if (!known) KORPEX_THROW(KorpexException, "Unknown operator");
  return result;
}

bool OvexValue::compareList(const OvexValue& other, eComparisonOp op) const {
  if (op != kEqual && op != kIn && op != kHas) {
    KORPEX_THROW(KorpexException, "Op is neither kHas nor kIn, nor kEqual");
  }
  if (m_kind != kEVListOfInteger && m_kind != kEVListOfID_D) {
    KORPEX_THROW(KorpexException,
                 "Kind is neither kEVListOfInteger nor kEVListOfID_D");
  }
  // kIn and kHas give the same answer, as either side of the membership test may have led here.
  // Any atomic kind will do as the member.
  if ((op == kIn || op == kHas) && other.isAtomic()) {
    return listHas(*m_payload.pList, other.atomicInteger());
  }
  // A list of integers may equal a list of id_ds, since only the numbers are compared. Other
  // pairings, such as kEqual with a single number, fall through to the exception.
  if (op == kEqual &&
      (other.m_kind == kEVListOfInteger || other.m_kind == kEVListOfID_D)) {
    return listsEqual(*m_payload.pList, *other.m_payload.pList);
  }
  KORPEX_THROW(KorpexException,
               "Other must be an atomic value of either Int, ID_D or Enum "
               "type");
}

bool OvexValue::compareSOM(const OvexValue& other, eComparisonOp op) const {
  if (op != kEqual && op != kIn && op != kHas) {
    KORPEX_THROW(KorpexException, "Op is neither kHas nor kIn nor kEqual");
  }
  if (m_kind != kEVSetOfMonads) {
    KORPEX_THROW(KorpexException, "Kind is not kSetOfMonads");
  }
  // Narrower than compareList: the member must be a plain integer.
  if ((op == kIn || op == kHas) && other.m_kind == kEVInteger) {
    return m_payload.pSOM->isMemberOf(
        static_cast<int32_t>(other.m_payload.integer));
  }
  if (op == kEqual && other.m_kind == kEVSetOfMonads) {
    return *m_payload.pSOM == *other.m_payload.pSOM;
  }
  KORPEX_THROW(KorpexException,
               "Other must be an atomic value of Int, or a set of monads.");
}

// Strings come back bare, without quotes or escaping, so code that builds SQL from the result has
// to add them, as OvexComparison::valueToSQL does.
std::string OvexValue::toString() const {
  switch (m_kind) {
    case kEVInteger:
    case kEVEnum:
    case kEVID_D:
      return std::to_string(m_payload.integer);
    case kEVString:
      return *m_payload.pString;
    case kEVListOfInteger:
    case kEVListOfID_D:
      return m_payload.pList->joinToString(" ");
    case kEVSetOfMonads:
      return m_payload.pSOM->toString();
  }
  KORPEX_THROW(KorpexException, "Unknown kEVKind");
}

std::string OvexValue::toStringWithEnumNames(int feature_type_id,
                                             const EnumConstCache& cache) const {
  const int basic = featureTypeIdBasicType(feature_type_id);
  const int enum_id = featureTypeIdEnumId(feature_type_id);
  // A value that names no constant is written as its number.
  auto nameOf = [&](int64_t v) {
    const EnumConstInfo* pInfo =
        cache.findByValue(enum_id, static_cast<int>(v));
    return pInfo != nullptr ? pInfo->getName() : std::to_string(v);
  };
  // Names are used only if the feature type and the kind agree; an enum list is held as
  // kEVListOfInteger. Everything else falls back to toString().
  if (basic == FEATURE_TYPE_LIST_OF_ENUM && m_kind == kEVListOfInteger) {
    // Blanks go before, between and after the names, as in " red green "; an empty list gives two
    // blanks.
    std::string result = " ";
    IntegerListConstIterator ci(m_payload.pList);
    bool first = true;
    while (ci.hasNext()) {
      if (!first) result += ' ';
      result += nameOf(ci.next());
      first = false;
    }
    return result + " ";
  }
  if (basic == FEATURE_TYPE_ENUM && m_kind == kEVEnum) {
    return nameOf(m_payload.integer);
  }
  return toString();
}
