/*
 * Prints a query's result batch by batch as the matcher delivers straws, in XML, console or JSON
 * form. The calls run startSheaf, nextStraws for each batch, then endSheaf. The header waits for
 * the first batch or, without one, for endSheaf, because its JSON form depends on whether straws
 * follow. m_bHeaderWritten carries that state between calls, and reset must clear it before
 * another sheaf is printed, or that sheaf gets no header.
 */
#include "mql_result_callback_output.h"

#include "korpex_exception.h"
#include "mql_execution_environment.h"
#include "mql_sheaf.h"
#include "ovex_output.h"

namespace {

bool isXML(eOutputKind kind) { return kind == kOutputXML || kind == kOutputCompactXML; }
bool isJSON(eOutputKind kind) { return kind == kOutputJSON || kind == kOutputCompactJSON; }

}  // namespace

MQLResultCallbackOutput::MQLResultCallbackOutput(MQLExecEnv* pEE, bool bFlushAfterEachBatch)
    : m_pEE(pEE), m_bActive(false), m_bHeaderWritten(false),
      m_bFlushAfterEachBatch(bFlushAfterEachBatch) {}

bool MQLResultCallbackOutput::startSheaf(bool& keep_straws) {
  // Each batch is printed and then dropped by the matcher.
  keep_straws = false;
  m_bActive = true;
  // m_bContinue is handed back here and after each batch, so clearing it in the environment tells
  // the caller to stop.
  return m_pEE->m_bContinue;
}

void MQLResultCallbackOutput::writeHeader(bool bWithStraws) {
  OvexOutput* pOut = m_pEE->m_pOut;
  const eOutputKind kind = pOut->getKind();
  if (isXML(kind)) {
    Sheaf::printXMLStart(pOut);
  } else if (kind == kOutputConsole) {
    Sheaf::printConsoleStart(pOut);
  } else if (isJSON(kind)) {
    Sheaf::printJSONStart(pOut, bWithStraws);
  } else {
    KORPEX_THROW(KorpexException, "Unknown eOutputKind");
  }
  m_bHeaderWritten = true;
}

bool MQLResultCallbackOutput::nextStraws(ListOfStraws* pStraws) {
  OvexOutput* pOut = m_pEE->m_pOut;
  const eOutputKind kind = pOut->getKind();
  if (!m_bHeaderWritten) {
    writeHeader(true);
    if (kind == kOutputConsole) ListOfStraws::printConsoleOpen(pOut);
  }
  if (isXML(kind)) {
    pStraws->printXML(pOut);
  } else if (kind == kOutputConsole) {
    pStraws->printConsole(pOut, false);
  } else if (isJSON(kind)) {
    pStraws->printJSON(pOut);
  } else {
    KORPEX_THROW(KorpexException, "Unknown eOutputKind");
  }
  if (m_bFlushAfterEachBatch) pOut->flush();
  return m_pEE->m_bContinue;
}

void MQLResultCallbackOutput::endSheaf(bool failed) {
  OvexOutput* pOut = m_pEE->m_pOut;
  const eOutputKind kind = pOut->getKind();
  // Copied before writeHeader(false) sets the flag: here it still means that a batch was printed,
  // which printJSONEnd needs to match the start.
  const bool bStrawsWritten = m_bHeaderWritten;
  if (bStrawsWritten) {
    if (kind == kOutputConsole) ListOfStraws::printConsoleClose(pOut);
  } else {
    writeHeader(false);
  }
  if (isXML(kind)) {
    Sheaf::printXMLEnd(pOut);
  } else if (kind == kOutputConsole) {
    // Only the console form looks at failed; XML and JSON are closed the same way in both cases.
    if (failed) pOut->newline();
  } else if (isJSON(kind)) {
    Sheaf::printJSONEnd(pOut, bStrawsWritten);
  } else {
    KORPEX_THROW(KorpexException, "Unknown eOutputKind");
  }
}

void MQLResultCallbackOutput::reset() {
  m_bActive = false;
  m_bHeaderWritten = false;
}
