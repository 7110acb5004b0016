/*
 * Holds a statement's answer in one of three forms, a sheaf, a flat sheaf or the object's own
 * table, and prints whichever is present. A constructor takes the sheaf and moves the object block
 * descriptions from the environment to it; flatten can then derive the flat sheaf. The destructor
 * deletes what the two delete flags cover.
 */
#include "mql_result.h"

#include "mql_execution_environment.h"
#include "mql_sheaf.h"
#include "output_form.h"
#include "ovex_output.h"

MQLResult::MQLResult()
    : m_pSheaf(nullptr), m_pFlatSheaf(nullptr), m_bDeleteSheaf(true), m_bDeleteFlatSheaf(true) {}

MQLResult::MQLResult(Sheaf* pSheaf, MQLExecEnv* pEE) : MQLResult() {
  m_pSheaf = pSheaf;
  // The environment's pointer is cleared once the sheaf has the vector, so a later result cannot
  // pick up the same one.
  if (pEE != nullptr && pEE->m_pOBBVec != nullptr) {
    m_pSheaf->setOBBVec(pEE->m_pOBBVec);
    pEE->m_pOBBVec = nullptr;
  }
}

MQLResult::MQLResult(FlatSheaf* pFlatSheaf, MQLExecEnv* pEE) : MQLResult() {
  m_pFlatSheaf = pFlatSheaf;
  if (pEE != nullptr && pEE->m_pOBBVec != nullptr) {
    m_pFlatSheaf->setOBBVec(pEE->m_pOBBVec);
    pEE->m_pOBBVec = nullptr;
  }
}

MQLResult::~MQLResult() {
  if (m_bDeleteSheaf) delete m_pSheaf;
  if (m_bDeleteFlatSheaf) delete m_pFlatSheaf;
}

void MQLResult::out(OvexOutput* pOut) const {
  if (m_pSheaf != nullptr) {
    printInOutputForm(*m_pSheaf, pOut);
  } else if (m_pFlatSheaf != nullptr) {
    printInOutputForm(*m_pFlatSheaf, pOut);
  } else {
    // The template argument is spelled out because deduction would pick MQLResult; this way the
    // object prints as its Table part.
    printInOutputForm<Table>(*this, pOut);
  }
}

bool MQLResult::flatten(const ListOfObjectTypes& objectTypes) {
  // The address of m_pSheaf is passed so that flattening can change the pointer. As out tries the
  // sheaf first, the flat sheaf is printed only once m_pSheaf is null.
  return setFlatSheaf(mql_flatten_sheaf(objectTypes, &m_pSheaf));
}

bool MQLResult::flatten() { return setFlatSheaf(mql_flatten_sheaf(&m_pSheaf)); }

bool MQLResult::flatten(const StringList* pObjectTypeNames, OvexDB* pDB) {
  return setFlatSheaf(mql_flatten_sheaf(pObjectTypeNames, pDB, &m_pSheaf));
}

bool MQLResult::setFlatSheaf(FlatSheaf* pFlatSheaf) {
  if (pFlatSheaf == nullptr) return false;
  if (m_bDeleteFlatSheaf) delete m_pFlatSheaf;
  m_pFlatSheaf = pFlatSheaf;
  return true;
}

// Commas decide the line breaks: the mql_result declaration is two adjacent literals that join
// into one line, while the error declaration is two entries and prints as two.
void MQLResult::printDTD(OvexOutput* pOut) {
  // Readers validate against these lines: every blank counts.
  static const char* const kLines[] = {
      "  <!ELEMENT mql_results (mql_result)* >",
      "  <!ELEMENT mql_result ((mql_progress)?, status, (error)?, (warning)?, "
      "(table|sheaf|flatsheaf)?) >",
      "  <!ELEMENT mql_progress (#PCDATA)* >",
      "  <!ELEMENT status EMPTY >",
      "  <!ELEMENT error (error_source, error_stage, ",
      "                   error_message_db, error_message_compiler) >",
      "  <!ELEMENT error_source EMPTY >",
      "  <!ELEMENT error_stage EMPTY >",
      "  <!ELEMENT error_message_db (#PCDATA)* >",
      "  <!ELEMENT error_message_compiler (#PCDATA)* >",
      "  <!ELEMENT warning (#PCDATA)* >",
      "  <!ATTLIST mql_results >",
      "  <!ATTLIST mql_result  >",
      "  <!ATTLIST status ",
      "                success (true|false) #REQUIRED >",
      "  <!ATTLIST error >",
      "  <!ATTLIST error_source ",
      "                source  (compiler|db) #REQUIRED >",
      "  <!ATTLIST error_stage  ",
      "                stage   (none|parse|weed|symbol|type|monads|exec) #REQUIRED >",
      "  <!ATTLIST error_message_db >",
      "  <!ATTLIST error_message_compiler >",
      "  <!ATTLIST warning >",
  };
  for (const char* line : kLines) {
    *pOut->getOutputStream() << line;
    pOut->newline();
  }
}
