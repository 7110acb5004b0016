// The mql_results envelope that the pipeline writes around the results of
// one run when results are printed: the XML document (declaration, DTD,
// root element) or the JSON object {"mql_results": [...]}, one mql_result
// per statement with its status and, for a failed statement, its error. The
// console kind has no envelope: every call writes nothing there.
#ifndef MQL_RESULTS_ENVELOPE_H
#define MQL_RESULTS_ENVELOPE_H

#include <string>

class OvexOutput;

class MQLResultsEnvelope {
 public:
  explicit MQLResultsEnvelope(OvexOutput* pOut) : m_pOut(pOut) {}

  void open();
  void startResult();
  // The status, and for a failed statement the error block: its source
  // ("db" when the database flag is false, else "compiler"), the name of
  // the stage reached and both error texts.
  void status(bool bDBResult, bool bCompilerResult, int stage, const std::string& db_error,
              const std::string& compiler_error);
  void endResult();
  void close();

  // "none", "parse", ... "exec"; throws "Unknown compiler stage" otherwise.
  static std::string stageName(int stage);

 private:
  bool isXML() const;
  bool isJSON() const;
  void xmlErrorMessage(const std::string& element, const std::string& text);
  void jsonMember(const std::string& label, const std::string& text);

  OvexOutput* m_pOut;
};

#endif  // MQL_RESULTS_ENVELOPE_H
