#include "mql_prepared_answer.h"

#include <sstream>

#include "mql_result.h"
#include "mql_results_envelope.h"
#include "whole_text.h"

void PreparedAnswer::clear() {
  m_bPrepared[0] = m_bPrepared[1] = false;
  m_chosen = -1;
}

void PreparedAnswer::prepare(const MQLResult& result, bool bAnswer) {
  std::ostringstream text;
  {
    OvexOutput twin(m_pOut->getCharset(), &text, m_pOut->getKind(), m_pOut->getIndentWidth());
    twin.moveTo(m_pOut->position());
    MQLResultsEnvelope envelope(&twin);
    envelope.status(true, true, 0, std::string(), std::string());
    result.out(&twin);
    twin.flush();
    envelope.endResult();
    m_after = twin.position();
  }
  // A text cut where the stream could not grow would be printed as the
  // answer.
  m_text[bAnswer] = wholeText(text);
  m_bPrepared[bAnswer] = true;
}

void PreparedAnswer::choose(bool bAnswer) {
  if (m_bPrepared[0] && m_bPrepared[1]) m_chosen = bAnswer;
}

void PreparedAnswer::write() {
  const std::string& text = m_text[m_chosen];
  m_pOut->getOutputStream()->write(text.data(), static_cast<std::streamsize>(text.size()));
  m_pOut->moveTo(m_after);
  m_pOut->flush();
  m_chosen = -1;
}
