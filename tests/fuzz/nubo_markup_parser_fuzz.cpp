// Feeds arbitrary bytes to the markup parser. A refusal is an expected
// outcome; anything else escaping, a crash or a leak is a finding. The
// handler checks the event contract: startDocument first, endDocument last
// and once.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "nubo_qd_parser.h"

namespace {

class ContractHandler : public NuboQDDocHandler {
 public:
  void startElement(const std::string& name, const NuboAttributeMap& attributes) override {
    check();
    bytes += name.size() + attributes.size();
  }
  void endElement(const std::string& name) override {
    check();
    bytes += name.size();
  }
  void startDocument() override {
    if (started) std::abort();
    started = true;
  }
  void endDocument() override {
    check();
    ended = true;
  }
  void characters(const std::string& text) override {
    check();
    bytes += text.size();
  }
  void comment(const std::string& text) override {
    check();
    bytes += text.size();
  }

  bool started = false;
  bool ended = false;
  size_t bytes = 0;

 private:
  void check() const {
    if (!started || ended) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ContractHandler handler;
  NuboQDParser parser;
  try {
    parser.parse(&handler, &in);
    if (!handler.ended) std::abort();
  } catch (const NuboQDException& e) {
    if (handler.ended || e.what().find(" near line ") == std::string::npos) std::abort();
  }
  return 0;
}
