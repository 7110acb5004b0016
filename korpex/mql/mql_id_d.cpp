/*
 * Keeps id_ds in a linked chain and checks it step by step: for NIL, for existence in the
 * database, and for a shared object type. The existence checks store an object type id in the
 * elements they find, and symbolAllSameType compares those ids, so it depends on one of them
 * having run. A failed check clears bResult and appends its message to the execution environment's
 * error text.
 */
#include "mql_id_d.h"

#include "monads.h"
#include "mql_chain.h"
#include "mql_error_text.h"
#include "mql_execution_environment.h"
#include "ovexdb.h"
#include "string_func.h"

namespace {

ID_D* idDBefore(ID_D* p) { return p->getNext(); }
const ID_D* constIdDBefore(const ID_D* p) { return p->getNext(); }

}  // namespace

ID_D::ID_D(int id_d, ID_D* pNext) : m_pNext(pNext), m_id_d(id_d), m_object_type_id(0) {}

// Each element is unlinked before its delete, so the nested destructor call sees a null next and
// recursion stays one level deep however long the chain.
ID_D::~ID_D() {
  ID_D* p = m_pNext;
  while (p != nullptr) {
    ID_D* before = p->m_pNext;
    p->m_pNext = nullptr;
    delete p;
    p = before;
  }
}

void ID_D::weedNoNIL(MQLExecEnv* pEE, bool& bResult) {
  bResult = true;
  forEachInWrittenOrder(this, idDBefore, [&](ID_D* p) {
    if (p->m_id_d == 0) {
      pEE->m_pError->append("Cannot have NIL in the list of id_ds.\n");
      bResult = false;
    }
    return bResult;
  });
}

// The return value tells whether the database call worked; bResult tells whether the id_ds exist.
// Since each call overwrites bResult, the walk must end at the first miss.
bool ID_D::symbolExistsInType(MQLExecEnv* pEE, const std::string& object_type_name,
                              int object_type_id, bool& bResult) {
  bool bDBOK = true;
  bResult = true;
  forEachInWrittenOrder(this, idDBefore, [&](ID_D* p) {
    if (!pEE->m_pDB->objectID_DExistsInType(p->m_id_d, object_type_name, bResult)) {
      bDBOK = false;
      return false;
    }
    if (bResult) {
      p->m_object_type_id = object_type_id;
    } else {
      pEE->m_pError->append("Object with id_d " + idDToString(p->m_id_d) +
                            " does not exist in object type " + object_type_name + ".\n");
    }
    return bResult;
  });
  return bDBOK;
}

bool ID_D::symbolExists(MQLExecEnv* pEE, bool& bResult) {
  bool bDBOK = true;
  bResult = true;
  forEachInWrittenOrder(this, idDBefore, [&](ID_D* p) {
    if (!pEE->m_pDB->objectID_DExists(p->m_id_d, bResult, p->m_object_type_id)) {
      bDBOK = false;
      return false;
    }
    if (!bResult) {
      pEE->m_pError->append("Object with id_d " + idDToString(p->m_id_d) + " does not exist.\n");
    }
    return bResult;
  });
  return bDBOK;
}

void ID_D::symbolAllSameType(MQLExecEnv* pEE, int object_type_id, bool& bResult) {
  bResult = true;
  forEachInWrittenOrder(this, idDBefore, [&](ID_D* p) {
    if (p->m_object_type_id != object_type_id) {
      pEE->m_pError->append("Objects in id_d list are not all of the same type.\n");
      bResult = false;
    }
    return bResult;
  });
}

void ID_D::putIntoSetOfMonads(SetOfMonads& som) const {
  // Walks the chain directly, since order has no effect on a set.
  for (const ID_D* p = this; p != nullptr; p = p->m_pNext) som.add(p->m_id_d);
}

void ID_D::putIntoList(std::list<int>& id_ds) const {
  forEachInWrittenOrder(this, constIdDBefore, [&](const ID_D* p) {
    id_ds.push_back(p->m_id_d);
    return true;
  });
}
