// MatchedObject: one entry of a straw in the result of a topographic query,
// the record of how one block of the query matched.
//
// An entry is one of:
//   - an object entry: an object's id_d, its monads and the values of the
//     features its block retrieves (owned, one slot per retrieved feature);
//   - an InstObject-backed entry: the same, but the values are read from an
//     InstObject of an object store, which the entry neither owns nor copies;
//   - a gap entry: the monads of a gap (object type name "pow_m");
//   - a NIL entry: a place holder over one monad, with no block.
// Any entry may own an inner sheaf: the matches of the blocks nested inside
// its block. An entry never owns its block description (the result sheaf
// owns those) nor an InstObject.
//
// Entries can nest without limit (an inner sheaf in every entry); copying,
// counting, writing and destroying them walk the tree with a heap-allocated
// stack, never by recursion.
#ifndef MQL_MATCHED_OBJECT_H
#define MQL_MATCHED_OBJECT_H

#include <cstdint>
#include <string>
#include <vector>

#include "free_list.h"
#include "monads.h"
#include "string_list.h"

class FlatSheaf;
class InstObject;
class ObjectBlockBase;
class OvexOutput;
class OvexValue;
class Sheaf;
class SheafTree;
class String2SOMMap;

class MatchedObject : public Pooled<MatchedObject, true> {
 public:
  // Entry codes held where an object entry holds its id_d.
  static const int kNIL = -1;
  static const int kGapNoRetrieve = -2;
  static const int kGapRetrieve = -3;
  static const int kGapFocus = -4;
  // Codes from here down mark InstObject-backed entries (code = -id_d - 5).
  static const int kInstObjectBase = -5;

  // A NIL entry over one monad.
  explicit MatchedObject(monad_m monad);
  // Object entries. The inner sheaf (may be null) is taken over; the block
  // is not. Monads that form one range are kept as that range.
  MatchedObject(int id_d, const SetOfMonads& monads, Sheaf* pInnerSheaf,
                const ObjectBlockBase* pObjectBlock);
  MatchedObject(int id_d, monad_m first, monad_m last, Sheaf* pInnerSheaf,
                const ObjectBlockBase* pObjectBlock);
  // A gap entry; the inner sheaf (may be null) is taken over.
  MatchedObject(const SetOfMonads& monads, const ObjectBlockBase* pGapBlock, bool bRetrieve,
                bool bFocus, Sheaf* pInnerSheaf);
  // An entry whose id_d, monads and values are the InstObject's.
  MatchedObject(const InstObject* pInstObject, const ObjectBlockBase* pObjectBlock);
  // A deep copy: inner sheaf, monads and owned values are copied; an
  // InstObject-backed copy reads the same InstObject.
  MatchedObject(const MatchedObject& other);
  MatchedObject& operator=(const MatchedObject&) = delete;
  ~MatchedObject();

  // Stores a value (taken over) in a slot. The first call creates one empty
  // slot per retrieved feature of the block; a value already in the slot is
  // replaced and freed. Throws KorpexException for an InstObject-backed
  // entry, for an entry without a block and for a slot outside the vector;
  // the value is freed then.
  void addOvexValue(unsigned int index, OvexValue* pValue);

  // Kinds and derived notions.
  bool isNIL() const { return m_id_d == kNIL; }
  bool isGap() const { return m_id_d <= kGapNoRetrieve && m_id_d >= kGapFocus; }
  bool isInstObjectBacked() const { return m_id_d <= kInstObjectBase; }
  bool isObjectEntry() const { return m_id_d >= 0 || isInstObjectBacked(); }
  // The entry code or id_d as stored.
  int getEntryCode() const { return m_id_d; }
  // The object's id_d; 0 for NIL and gap entries.
  int getID_D() const;
  bool isFocus() const;
  // Only retrieved entries are written and kept by the retrieval filter.
  bool isRetrieved() const;
  // An entry of a NORETRIEVE block (or gap) that a later block's reference
  // reads or reads through (ObjectBlockBase::isKeptForReferences): inner
  // sheaves keep it while the query is matched; the answer does not.
  bool isKeptForReferences() const;
  const ObjectBlockBase* getObjectBlock() const { return m_pObjectBlock; }
  // "pow_m" for NIL and gap entries, else the block's object type name.
  std::string getObjectTypeName() const;
  // -1 for NIL and gap entries, else the block's object type id.
  int getObjectTypeId() const;
  // The block's mark string; empty for a NIL entry.
  std::string getMark() const;

  // Monads.
  bool isSetForm() const { return m_last < 0; }
  monad_m getFirst() const;
  monad_m getLast() const;
  // The stored last monad: negated in set form.
  monad_m getStoredLast() const { return m_last; }
  SetOfMonads getMonads() const;

  // The inner sheaf, or null.
  const Sheaf* getSheaf() const { return m_pSheaf; }
  Sheaf* getSheaf() { return m_pSheaf; }
  // Takes the inner sheaf (may be null) over, freeing one held before. For
  // a sheaf made before its entry: it stays the caller's until the entry
  // exists.
  void setSheaf(Sheaf* pSheaf);
  // No inner sheaf, a failed one, or one without straws.
  bool sheafIsEmpty() const;

  // Values.
  int getNoOfValues() const;
  // Null for an index outside the slots and for an empty slot.
  const OvexValue* getOvexValue(int index) const;
  const OvexValue* getOvexValue(const std::string& featureName) const;
  // The first slot whose retrieved feature is named `featureName` (ASCII case
  // ignored); -1 when none is.
  int getFeatureIndex(const std::string& featureName) const;
  // The feature names of the block's retrieved features, in order.
  StringList getFeatureNames() const;
  // The constant name of an enumeration value; "" in every other case.
  std::string getEnumLabel(int index) const;
  // The value of slot `index` as text: a string exactly as stored, an
  // enumeration constant by name, an id_d with "nil" for 0, a list as
  // "(1,2,3)", a set of monads as " { 1-3, 5 } ". An index without a value
  // throws KorpexException "MatchedObject::getFeatureAsString: index out of
  // range" (a plain message).
  std::string getFeatureAsString(int index) const;
  // The value of an integer, enumeration or id_d slot. A missing value or
  // another kind throws KorpexException with a plain message.
  int64_t getFeatureAsLong(int index) const;

  // Counts and collections over this entry and everything nested in it.
  int64_t getNoOfMatchedObjects(bool bFocusOnly) const;
  int64_t countObjectsFromObjectType(const std::string& objectTypeName, bool bFocusOnly) const;
  int64_t getNoOfStraws() const;
  void getSOM(SetOfMonads& result, bool bFocusOnly) const;
  void collectMarks(String2SOMMap& result, bool bSplit) const;

  // Offers the entry to the flat sheaf, then flattens the inner sheaf into it
  // and deletes that. True when the flat sheaf took the entry over; an entry
  // not taken stays the caller's.
  bool flatten(FlatSheaf* pFlatSheaf);

  // The writers; bPrintInnerSheaf false prints the empty sheaf in place of
  // the inner one.
  void printConsole(OvexOutput* pOut, bool bPrintInnerSheaf) const;
  void printXML(OvexOutput* pOut, bool bPrintInnerSheaf) const;
  void printJSON(OvexOutput* pOut, bool bPrintInnerSheaf) const;

 private:
  friend class SheafTree;
  struct NoInnerSheaf {};
  // A NIL entry over monad 0 without anything; the other constructors
  // delegate to it so that the destructor frees what a failing one built.
  MatchedObject();
  // A copy of everything but the inner sheaf.
  MatchedObject(const MatchedObject& other, NoInnerSheaf);

  void setMonads(const SetOfMonads& monads);
  // The value slot, or null; never throws.
  const OvexValue* valueAt(int index) const;
  // The retrieved feature of slot `index`, or null.
  const class FeatureListMember* featureAt(int index) const;

  Sheaf* m_pSheaf;
  const ObjectBlockBase* m_pObjectBlock;
  // The last monad in range form; the last monad negated in set form.
  int m_last;
  union {
    int m_first;             // range form
    SetOfMonads* m_pMonads;  // set form, owned
  };
  // The id_d (0 and above) or an entry code (below 0).
  int m_id_d;
  union {
    std::vector<OvexValue*>* m_pValueVec;  // owned; null until the first value
    const InstObject* m_pInstObject;       // InstObject-backed entries
  };
};

#endif  // MQL_MATCHED_OBJECT_H
