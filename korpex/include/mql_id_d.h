// ID_D: a list of id_ds as MQL writes it ("ID_DS = 4, 9, 2"), chained with
// the id_d written last at the head. Every operation handles the id_ds in
// the order written and stops at the first one that fails.
//
// Checks follow the statement steps' contract: a compiler error appends its
// message to the environment's compiler-error text and clears bResult; a
// database failure answers false.
#ifndef MQL_ID_D_H
#define MQL_ID_D_H

#include <list>
#include <string>

class MQLExecEnv;
class SetOfMonads;

class ID_D {
 public:
  // NIL is 0. Takes the rest over.
  ID_D(int id_d, ID_D* pNext);
  ID_D(const ID_D&) = delete;
  ID_D& operator=(const ID_D&) = delete;
  // Frees the rest of the chain too, in a loop.
  virtual ~ID_D();

  void weedNoNIL(MQLExecEnv* pEE, bool& bResult);
  // Each id_d must be an object of the named type; found ones keep its id.
  bool symbolExistsInType(MQLExecEnv* pEE, const std::string& object_type_name,
                          int object_type_id, bool& bResult);
  // Each id_d must be an object of some type; found ones keep that type.
  bool symbolExists(MQLExecEnv* pEE, bool& bResult);
  // Every id_d's type must be the given one.
  void symbolAllSameType(MQLExecEnv* pEE, int object_type_id, bool& bResult);
  // The set serves as a sorted set of id_ds: duplicates vanish.
  void putIntoSetOfMonads(SetOfMonads& som) const;
  // In the order written, duplicates kept.
  void putIntoList(std::list<int>& id_ds) const;

  int getIdD() const { return m_id_d; }
  int getObjectTypeId() const { return m_object_type_id; }
  ID_D* getNext() const { return m_pNext; }
  // The parser links an id_d to the ones written before it.
  void setNext(ID_D* pNext) { m_pNext = pNext; }

 private:
  ID_D* m_pNext;
  int m_id_d;
  int m_object_type_id;
};

#endif  // MQL_ID_D_H
