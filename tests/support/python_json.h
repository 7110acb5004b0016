// Python's json module as the reference for our JSON reader and writer.
#ifndef PYTHON_JSON_H
#define PYTHON_JSON_H

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace python_json {

inline bool available() {
  return std::system("python3 -c 'import json' >/dev/null 2>&1") == 0;
}

inline bool writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  out.close();  // flushed before anyone reads it
  return static_cast<bool>(out);
}

// For each document, json.dumps(json.loads(document), sort_keys=True,
// separators=(",", ":"), ensure_ascii=False). The documents travel through
// temporary files, separated by a byte that no generated document holds
// raw (0x1e); the dumps come back one per line (they hold no raw line
// break). Returns false when python fails or gives the wrong count.
inline bool sortedCompactDumps(const std::vector<std::string>& documents,
                               std::vector<std::string>& dumps) {
  static const char kScript[] =
      "import json, sys\n"
      "docs = open(sys.argv[1], encoding='utf-8', newline='').read().split('\\x1e')\n"
      "with open(sys.argv[2], 'w', encoding='utf-8', newline='\\n') as out:\n"
      "    for d in docs:\n"
      "        out.write(json.dumps(json.loads(d), sort_keys=True, separators=(',', ':'),\n"
      "                             ensure_ascii=False) + '\\n')\n";
  char pattern[] = "/tmp/python_jsonXXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return false;
  const std::string dir = made;
  const std::string script = dir + "/dump.py";
  const std::string input = dir + "/documents";
  const std::string output = dir + "/dumps";
  std::string joined;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (i > 0) joined += '\x1e';
    joined += documents[i];
  }
  bool ok = writeFile(script, kScript) && writeFile(input, joined) &&
            std::system(("python3 '" + script + "' '" + input + "' '" + output + "'").c_str()) == 0;
  dumps.clear();
  if (ok) {
    std::ifstream in(output, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) dumps.push_back(line);
    ok = dumps.size() == documents.size();
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return ok;
}

}  // namespace python_json

#endif  // PYTHON_JSON_H
