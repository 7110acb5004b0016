// A document handler that writes every parser event into one line of text,
// so that tables of cases can compare whole event sequences.
#ifndef TESTS_NUBO_RECORDING_HANDLER_H
#define TESTS_NUBO_RECORDING_HANDLER_H

#include <sstream>
#include <string>

#include "nubo_qd_parser.h"

class RecordingHandler : public NuboQDDocHandler {
 public:
  void startElement(const std::string& name, const NuboAttributeMap& attributes) override {
    log += "<" + name;
    for (const auto& a : attributes) log += " " + a.first + "=[" + a.second + "]";
    log += ">";
  }
  void endElement(const std::string& name) override { log += "</" + name + ">"; }
  void startDocument() override { log += "{"; }
  void endDocument() override { log += "}"; }
  void characters(const std::string& text) override { log += "T[" + text + "]"; }
  void comment(const std::string& text) override { log += "C[" + text + "]"; }

  std::string log;
};

// Parses the text; gives the event log, or "!" and the exception's message
// after the events that came before it.
inline std::string parseEvents(const std::string& text) {
  RecordingHandler handler;
  std::istringstream in(text);
  NuboQDParser parser;
  try {
    parser.parse(&handler, &in);
  } catch (const NuboQDException& e) {
    return handler.log + "!" + e.what();
  }
  return handler.log;
}

#endif  // TESTS_NUBO_RECORDING_HANDLER_H
