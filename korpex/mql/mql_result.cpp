#include "mql_result.h"

#include "output_form.h"
#include "ovex_output.h"

MQLResult::MQLResult() = default;

MQLResult::~MQLResult() = default;

void MQLResult::out(OvexOutput* pOut) const { printInOutputForm<Table>(*this, pOut); }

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
