/*
 * Renders a whole answer to text in advance, once for each value of a yes-or-no outcome, so that
 * writing it later needs no formatting. prepare must run for both values before choose takes
 * effect, and write then sends the chosen text.
 */
#include "mql_prepared_answer.h"

#include <sstream>

#include "mql_result.h"
#include "mql_results_envelope.h"
#include "whole_text.h"

void PreparedAnswer::clear() {
  m_bPrepared[0] = m_bPrepared[1] = false;
  m_chosen = -1;
}

std::string PreparedAnswer::answerText(const MQLResult* pResult,
                                       OvexOutput::Position& after) const {
  std::ostringstream text;
  {
    OvexOutput twin(m_pOut->getCharset(), &text, m_pOut->getKind(), m_pOut->getIndentWidth());
    // Starting where the real output stands makes the text continue it, and the position reached
    // is handed back for write to restore.
    twin.moveTo(m_pOut->position());
    MQLResultsEnvelope envelope(&twin);
    envelope.status(true, true, 0, std::string(), std::string());
    if (pResult != nullptr) pResult->out(&twin);
    twin.flush();
    envelope.endResult();
    after = twin.position();
  }
  // A text cut where the stream could not grow would be printed as the
  // answer.
  return wholeText(text);
}

void PreparedAnswer::prepare(const MQLResult& result, bool bAnswer) {
  m_text[bAnswer] = answerText(&result, m_after[bAnswer]);
  // Without its table the answer reads the same either way: made once.
  if (m_bWithoutTableToo && !m_bPrepared[0] && !m_bPrepared[1]) {
    m_bare = answerText(nullptr, m_bareAfter);
  }
  m_bPrepared[bAnswer] = true;
}

void PreparedAnswer::choose(bool bAnswer) {
  // With only one text prepared, m_chosen stays as it was.
  if (m_bPrepared[0] && m_bPrepared[1]) m_chosen = bAnswer;
}

void PreparedAnswer::write(bool bWithTable) {
  // The table text needs an earlier successful choose, since -1 is no valid index.
  const std::string& text = bWithTable ? m_text[m_chosen] : m_bare;
  m_pOut->getOutputStream()->write(text.data(), static_cast<std::streamsize>(text.size()));
  m_pOut->moveTo(bWithTable ? m_after[m_chosen] : m_bareAfter);
  m_pOut->flush();
  m_chosen = -1;
}
