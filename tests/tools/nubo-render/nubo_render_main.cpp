// nubo-render [--width W] [--scale S] PAGE.html OUT.png
//
// Lays a page out at width W (default 800), paints its full height into
// OUT.png and prints the laid-out cell tree. A page the markup parser refuses
// prints the error text and exits 1.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "nubo_qd_parser.h"

namespace {

struct Options {
  int width = 800;
  double scale = 1.0;
  std::string page;
  std::string out;
};

int usage() {
  std::cerr << "usage: nubo-render [--width W] [--scale S] PAGE.html OUT.png\n";
  return 2;
}

// Only checks the markup: the events are not used yet.
class SilentHandler : public NuboQDDocHandler {
 public:
  void startElement(const std::string&, const NuboAttributeMap&) override {}
  void endElement(const std::string&) override {}
  void startDocument() override {}
  void endDocument() override {}
  void characters(const std::string&) override {}
  void comment(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--width" && i + 1 < argc)
      o.width = std::atoi(argv[++i]);
    else if (a == "--scale" && i + 1 < argc)
      o.scale = std::atof(argv[++i]);
    else
      break;
  }
  if (argc - i != 2 || o.width <= 0 || o.scale <= 0) return usage();
  o.page = argv[i];
  o.out = argv[i + 1];

  std::ifstream in(o.page, std::ios::binary);
  if (!in) {
    std::cerr << "nubo-render: cannot read " << o.page << "\n";
    return 2;
  }
  SilentHandler handler;
  NuboQDParser parser;
  try {
    parser.parse(&handler, &in);
  } catch (const NuboQDException& e) {
    std::cout << e.what();
    return 1;
  }
  // Building a cell tree from markup needs the page builder, which the
  // engine does not have yet.
  std::cerr << "nubo-render: the markup is well-formed; building pages from markup is not available yet\n";
  return 3;
}
