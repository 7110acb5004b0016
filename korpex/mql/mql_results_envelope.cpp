/*
 * Writes the frame around the results of a run: the document start, then for each statement a
 * result with its status and any error, then the document end. The calls must run open, then
 * startResult, status and endResult for each statement, then close, since the later ones close or
 * continue what the earlier ones opened. XML and JSON have their own frames; for console output
 * only the writer's reset in open has an effect. XML is flushed at the end of each step, while
 * JSON is not flushed here.
 */
#include "mql_results_envelope.h"

#include "korpex_exception.h"
#include "mql_execution_environment.h"
#include "mql_flat_sheaf.h"
#include "mql_result.h"
#include "mql_sheaf.h"
#include "ovex_output.h"
#include "table.h"

namespace {

AttributePairList oneAttribute(const std::string& name, const std::string& value) {
  AttributePairList attributes;
  attributes.push_back(std::make_pair(name, value));
  return attributes;
}

// A failed statement has at least one flag down; both up is a fault of the
// caller.
std::string errorSource(bool bDBResult, bool bCompilerResult) {
  // The database flag is tested first, so with both flags down the source is db.
  if (!bDBResult) return "db";
  if (!bCompilerResult) return "compiler";
  KORPEX_THROW(KorpexException, "Source of error should be either DB or compiler...");
}

}  // namespace

bool MQLResultsEnvelope::isXML() const {
  return m_pOut->getKind() == kOutputXML || m_pOut->getKind() == kOutputCompactXML;
}

bool MQLResultsEnvelope::isJSON() const {
  return m_pOut->getKind() == kOutputJSON || m_pOut->getKind() == kOutputCompactJSON;
}

// These words are the values that MQLResult::printDTD allows for the stage attribute. A new stage
// needs its word in both places, or a validating XML reader will reject the document.
std::string MQLResultsEnvelope::stageName(int stage) {
  switch (stage) {
    case kStageNone:
      return "none";
    case kStageParse:
      return "parse";
    case kStageWeed:
      return "weed";
    case kStageSymbol:
      return "symbol";
    case kStageType:
      return "type";
    case kStageMonads:
      return "monads";
    case kStageExec:
      return "exec";
    default:
      KORPEX_THROW(KorpexException, "Unknown compiler stage");
  }
}

void MQLResultsEnvelope::open() {
  // A run's document stands alone: what an earlier run left in the writer
  // (a value written before, indentation of output that stopped half-way)
  // must not put a separator in front of it or shift it.
  m_pOut->reset();
  // XML wants the document type declaration ahead of the root element, so the four classes add
  // their parts to the DTD before the mql_results tag opens.
  if (isXML()) {
    m_pOut->printXMLDecl();
    m_pOut->startDTD("mql_results");
    MQLResult::printDTD(m_pOut);
    Table::printDTD(m_pOut);
    Sheaf::printDTD(m_pOut);
    FlatSheaf::printDTD(m_pOut);
    m_pOut->endDTD();
    m_pOut->startTag("mql_results", true);
    m_pOut->newline();
    m_pOut->flush();
  } else if (isJSON()) {
    m_pOut->jsonStartStruct();
    m_pOut->jsonLabel("mql_results");
    m_pOut->jsonStartArray();
  }
}

void MQLResultsEnvelope::startResult() {
  if (isXML()) {
    m_pOut->startTag("mql_result", true);
    m_pOut->flush();
  } else if (isJSON()) {
    m_pOut->jsonStartStruct();
  }
}

void MQLResultsEnvelope::xmlErrorMessage(const std::string& element, const std::string& text) {
  m_pOut->startTag(element, true);
  // Error text may hold a less-than sign or an ampersand, which would break the element if printed
  // as it is.
  m_pOut->printEscapedXML(text);
  m_pOut->endTag(element, true);
}

void MQLResultsEnvelope::jsonMember(const std::string& label, const std::string& text) {
  m_pOut->jsonLabel(label);
  m_pOut->jsonOutString(text);
}

void MQLResultsEnvelope::status(bool bDBResult, bool bCompilerResult, int stage,
                                const std::string& db_error, const std::string& compiler_error) {
  const bool success = bDBResult && bCompilerResult;
  if (isXML()) {
    m_pOut->emptyTagWithAttributes("status", oneAttribute("success", success ? "true" : "false"),
                                   true);
    if (!success) {
      // Both words are worked out before the error tag opens, so a throw for an unknown stage
      // leaves no half-written error element. The stage is looked up for failures alone; on
      // success its value does not matter.
      const std::string source = errorSource(bDBResult, bCompilerResult);
      const std::string stage_name = stageName(stage);
      m_pOut->startTag("error", true);
      m_pOut->emptyTagWithAttributes("error_source", oneAttribute("source", source), true);
      m_pOut->emptyTagWithAttributes("error_stage", oneAttribute("stage", stage_name), true);
      xmlErrorMessage("error_message_db", db_error);
      xmlErrorMessage("error_message_compiler", compiler_error);
      m_pOut->endTag("error", true);
    }
    m_pOut->flush();
  } else if (isJSON()) {
    m_pOut->jsonLabel("status_success");
    m_pOut->jsonOutBool(success);
    if (!success) {
      const std::string source = errorSource(bDBResult, bCompilerResult);
      const std::string stage_name = stageName(stage);
      m_pOut->jsonLabel("error");
      m_pOut->jsonStartStruct();
      jsonMember("error_source", source);
      jsonMember("error_stage", stage_name);
      jsonMember("error_message_db", db_error);
      jsonMember("error_message_compiler", compiler_error);
      m_pOut->jsonEndStruct();
    }
  }
}

void MQLResultsEnvelope::endResult() {
  if (isXML()) {
    m_pOut->endTag("mql_result", true);
    m_pOut->newline();
    m_pOut->flush();
  } else if (isJSON()) {
    m_pOut->jsonEndStruct();
  }
}

void MQLResultsEnvelope::close() {
  if (isXML()) {
    m_pOut->endTag("mql_results", true);
    m_pOut->newline();
    m_pOut->flush();
  } else if (isJSON()) {
    // The array and the struct begun in open are closed in reverse order.
    m_pOut->jsonEndArray();
    m_pOut->jsonEndStruct();
    m_pOut->newline();
  }
}
