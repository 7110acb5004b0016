// Prints what the JSON reader makes of each text it is given: the flag, the
// status, the error text and the compact tree, through parse of a copy, of
// a text handed over and in place. json_differential.py feeds two builds
// the same texts and compares what they print.
//
//   json_outcomes < TEXTS   texts separated by a line "\x01\x02END\x02\x01"
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "json_reader.h"

int main() {
  const std::string all((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const std::string separator = "\n\x01\x02" "END\x02\x01\n";
  std::size_t at = 0;
  for (int number = 0; at <= all.size(); ++number) {
    std::size_t end = all.find(separator, at);
    if (end == std::string::npos) end = all.size();
    const std::string text = all.substr(at, end - at);
    at = end + separator.size();
    for (int way = 0; way < 3; ++way) {
      JSONReader reader;
      bool ok = false;
      std::unique_ptr<JSONValue> value(way == 0   ? reader.parse(text, ok)
                                       : way == 1 ? reader.parse(std::string(text), ok)
                                                  : reader.parseInPlace(text, ok));
      std::cout << '#' << number << '.' << way << " ok=" << ok << " status=" << reader.getStatus() << " error=["
                << reader.getErrorMessage() << "] ";
      if (value) value->printCompact(std::cout, false);
      std::cout << '\n';
    }
  }
  return 0;
}
