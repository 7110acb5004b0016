// OvexValue: the typed value of one feature of one object.
//
// A value holds one of seven kinds of payload and owns whatever the payload
// points to (a string, an integer list or a set of monads); it copies deeply.
// It compares itself with another value under one of the comparison
// operators shared by values, feature restrictions and queries.
#ifndef OVEX_VALUE_H
#define OVEX_VALUE_H

#include <cstddef>
#include <cstdint>
#include <string>

class IntegerList;
class SetOfMonads;
class EnumConstCache;

enum eEVkind {
  kEVInteger = 0,        // signed 64-bit integer
  kEVEnum = 1,           // signed 64-bit value of an enumeration constant
  kEVID_D = 2,           // signed 32-bit id_d
  kEVString = 3,         // owned byte string
  kEVListOfInteger = 4,  // owned IntegerList
  kEVListOfID_D = 5,     // owned IntegerList of id_ds
  kEVSetOfMonads = 6     // owned SetOfMonads
};

enum eComparisonOp {
  kEqual = 0,
  kLessThan = 1,
  kGreaterThan = 2,
  kNotEqual = 3,
  kLessThanOrEqual = 4,
  kGreaterThanOrEqual = 5,
  kTilde = 6,     // regular expressions are the query engine's business,
  kNotTilde = 7,  // never a value's
  kIn = 8,        // this value is a member of the other list or set
  kHas = 9        // this list or set has the other value as a member
};

class OvexValue {
 public:
  // kEVInteger 0. Inline, as the destructor: object stores make and drop
  // a value per feature of every row they read.
  OvexValue() : m_kind(kEVInteger) { m_payload.integer = 0; }
  // Kinds 0 and 1 keep the integer; kind 2 keeps its low 32 bits.
  OvexValue(eEVkind kind, int64_t value);
  OvexValue(eEVkind kind, int value) : OvexValue(kind, int64_t(value)) {}
  // Kinds 4 and 5: takes the list over. On a wrong kind it throws and the
  // list stays the caller's.
  OvexValue(eEVkind kind, IntegerList* pList);
  // Kind 6: a deep copy of the set.
  explicit OvexValue(const SetOfMonads& som);
  // Kind 3: a copy of the string.
  explicit OvexValue(const std::string& str);
  // Kind 3, taking the string's text over: a long text read from the
  // database is not copied again.
  explicit OvexValue(std::string&& str);

  OvexValue(const OvexValue& other);
  OvexValue& operator=(const OvexValue& other);
  // Takes the payload over; the other value is left as the integer 0.
  OvexValue(OvexValue&& other) noexcept;
  OvexValue& operator=(OvexValue&& other) noexcept;
  ~OvexValue() {
    if (!isAtomic()) freePayload();
  }

  eEVkind getKind() const { return m_kind; }
  // Kinds 0 and 1 only.
  int64_t getInt() const { return m_payload.integer; }
  // Kind 2 only.
  int getID_D() const { return static_cast<int>(m_payload.integer); }
  std::string getString() const;
  // The same text without a copy; valid while the value is.
  const std::string& getStringRef() const;
  // The owned list itself; it stays the value's.
  IntegerList* getIntegerList() const;
  SetOfMonads getSOM() const;

  void setString(const std::string& str);

  bool compare(const OvexValue& other, eComparisonOp op) const;

  // The bytes the general allocator holds for this value when it was made
  // with new: the value itself and whatever it owns.
  std::size_t allocatedBytes() const;
  // The bytes the general allocator holds for what the value owns alone
  // (nothing for an integer, enumeration constant or id_d).
  std::size_t ownedBytes() const { return isAtomic() ? 0 : payloadBytes(); }

  std::string toString() const;
  // As toString, but a value of an enumeration feature (kind 1 with type
  // code 4, kind 4 with type code 12) is written with the names of its
  // constants, looked up in the cache under the type id's enumeration id.
  std::string toStringWithEnumNames(int feature_type_id,
                                    const EnumConstCache& cache) const;

 private:
  bool compareAtomic(const OvexValue& other, eComparisonOp op) const;
  bool compareString(const OvexValue& other, eComparisonOp op) const;
  bool compareList(const OvexValue& other, eComparisonOp op) const;
  bool compareSOM(const OvexValue& other, eComparisonOp op) const;

  // The integer of an atomic value (kinds 0 to 2), the id_d widened.
  int64_t atomicInteger() const { return m_payload.integer; }
  bool isAtomic() const { return m_kind <= kEVID_D; }

  std::size_t payloadBytes() const;
  void freePayload();
  void copyPayloadFrom(const OvexValue& other);

  // One 64-bit cell: the integer (kinds 0-2) or a pointer to what the value
  // owns (kinds 3-6).
  union Payload {
    int64_t integer;
    std::string* pString;
    IntegerList* pList;
    SetOfMonads* pSOM;
  } m_payload;
  eEVkind m_kind;
};

#endif  // OVEX_VALUE_H
