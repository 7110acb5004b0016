// How the object statements name the objects they create or update:
//
//   ObjectSpecBase  the feature assignments of one object (may be none);
//   ObjectSpec      [ object type  assignments ] of CREATE OBJECT and
//                   UPDATE OBJECTS;
//   ObjectSpecNoOT  one "CREATE OBJECT FROM MONADS = { ... } [WITH ID_D = n]
//                   [ assignments ]" inside CREATE OBJECTS, chained with the
//                   others of the same statement.
//
// Checks follow the statement steps' contract: a compiler error appends its
// message to the environment's compiler-error text and clears bResult; a
// database failure answers false.
#ifndef MQL_OBJECT_SPEC_H
#define MQL_OBJECT_SPEC_H

#include <list>
#include <memory>
#include <string>

#include "infos.h"
#include "mql_monad_sets.h"

class FeatureAssignment;
class FeatureEnv;
class InstObject;
class MQLExecEnv;

class ObjectSpecBase {
 public:
  // Takes the assignments (may be null) over.
  explicit ObjectSpecBase(FeatureAssignment* pAssignments);
  ObjectSpecBase(const ObjectSpecBase&) = delete;
  ObjectSpecBase& operator=(const ObjectSpecBase&) = delete;
  virtual ~ObjectSpecBase();

  // Each assignment learns the index of its feature.
  virtual void assignFeatures(const FeatureEnv& featureEnv);

  void weedAssignments(MQLExecEnv* pEE, bool& bResult);
  // Every assigned feature must be a stored feature of the type; reports
  // every one that is not. Always answers true.
  bool symbolFeaturesExist(MQLExecEnv* pEE, const std::string& object_type_name,
                           const FeatureEnv& featureEnv, bool& bResult);
  // Gives every stored feature without an assignment one that holds its
  // default value, so that each feature has exactly one assignment after.
  void addDefaultValues(const FeatureEnv& featureEnv);
  void symbolNoComputedAssignments(MQLExecEnv* pEE, bool& bResult);
  bool typeAssignments(MQLExecEnv* pEE, const FeatureEnv& featureEnv, bool& bResult);
  bool execMakeFeatureInfos(MQLExecEnv* pEE, const FeatureEnv& featureEnv,
                            std::list<FeatureInfo>& infos) const;

  FeatureAssignment* getAssignments() const { return m_pAssignments; }

 protected:
  FeatureAssignment* m_pAssignments;
};

class ObjectSpec : public ObjectSpecBase {
 public:
  // Takes the name and the assignments over.
  ObjectSpec(std::string* pObjectTypeName, FeatureAssignment* pAssignments);
  ~ObjectSpec() override;

  // Refuses the implicitly defined types all_m, pow_m and any_m.
  void weedObjectTypeName(MQLExecEnv* pEE, bool& bResult) const;
  // Looks the type up and keeps its id, range type and uniqueness.
  bool symbolObjectTypeExists(MQLExecEnv* pEE, bool& bExists);

  const std::string& getObjectTypeName() const { return *m_pObjectTypeName; }
  int getObjectTypeId() const { return m_object_type_id; }
  eObjectRangeType getRangeType() const { return m_objectRangeType; }
  eMonadUniquenessType getMonadUniquenessType() const { return m_monadUniquenessType; }

 private:
  std::unique_ptr<std::string> m_pObjectTypeName;
  int m_object_type_id;
  eObjectRangeType m_objectRangeType;
  eMonadUniquenessType m_monadUniquenessType;
};

// The chain operations start at the specification written first and go on
// in the order written; all but weedChain rely on weedChain having linked
// the chain both ways. The chain does not own its members: the statement
// frees it with deleteObjectSpecNoOTChain.
class ObjectSpecNoOT : public ObjectSpecBase, public ByMonads {
 public:
  // Takes the literal and the assignments over; pNext is the specification
  // written before this one.
  ObjectSpecNoOT(MQLMonadSetElement* pChain, int id_d, FeatureAssignment* pAssignments,
                 ObjectSpecNoOT* pNext);
  ~ObjectSpecNoOT() override;

  void assignFeatures(const FeatureEnv& featureEnv) override;

  // Links the chain both ways, then weeds each specification's assignments
  // and literal (positive, monotonic).
  void weedChain(MQLExecEnv* pEE, bool& bResult);
  bool symbolObjectTypeExists(MQLExecEnv* pEE, const std::string& object_type_name,
                              int& object_type_id, eObjectRangeType& range_type,
                              eMonadUniquenessType& uniqueness_type, bool& bExists);
  // Each: symbolFeaturesExist, then addDefaultValues.
  bool symbolChain(MQLExecEnv* pEE, const std::string& object_type_name,
                   const FeatureEnv& featureEnv, bool& bResult);
  bool typeChain(MQLExecEnv* pEE, const FeatureEnv& featureEnv, bool& bResult);
  // Each builds its set and checks it against the type's range type.
  bool monadsChain(MQLExecEnv* pEE, eObjectRangeType range_type, bool& bResult);
  // The id_ds given WITH ID_D must be held by no object, nor given twice:
  // the first that is, in the order written, is a compiler error.
  bool symbolIdDsFree(MQLExecEnv* pEE, bool& bResult);
  void monadsCheckRangeType(MQLExecEnv* pEE, eObjectRangeType range_type, bool& bResult);
  // One object per specification, in the order written, built in the
  // environment's arena (new id_ds for those without one). The caller runs
  // each object's destructor when done (releaseInstObjects). False when an
  // id_d cannot be had.
  bool execMakeInstObjects(MQLExecEnv* pEE, std::list<InstObject*>& objects,
                           const FeatureEnv& featureEnv);

  int getIdD() const { return m_id_d; }
  ObjectSpecNoOT* getNext() const { return m_pNext; }
  // The parser links a specification to the ones written before it.
  void setNext(ObjectSpecNoOT* pNext) { m_pNext = pNext; }

 private:
  // The specification written first.
  ObjectSpecNoOT* firstWritten();

  int m_id_d;
  ObjectSpecNoOT* m_pNext;
  ObjectSpecNoOT* m_pBack;
};

void deleteObjectSpecNoOTChain(ObjectSpecNoOT* pHead);

// Runs the destructor of each object made by execMakeInstObjects (their
// memory is the arena's) and empties the list.
void releaseInstObjects(std::list<InstObject*>& objects);

#endif  // MQL_OBJECT_SPEC_H
