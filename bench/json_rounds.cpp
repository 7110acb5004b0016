// JSONReader next to RapidJSON's DOM parse of the same bytes, in alternating
// rounds within one process, so that a busy machine slows both alike; prints
// the minimum and the median of each time and of the ratio per round.
//
//   json_rounds [FILE] [ROUNDS]   rounds on FILE, or on the generated
//                                 content-shaped document (3.4 MB)
//   json_rounds --larger FILE OUT writes a document of FILE's shape (the
//                                 program's content document) with five
//                                 times its word forms, under new ids
//   json_rounds --once reader|rapidjson FILE
//                                 one parse in this fresh process, of a text
//                                 handed over as the program hands over its
//                                 document: prints the milliseconds from the
//                                 start of main to the parsed tree and the
//                                 peak resident size
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "json_documents.h"
#include "json_reader.h"
#include "peak_resident.h"

namespace {

double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  in.seekg(0, std::ios::end);
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(&text[0], static_cast<std::streamsize>(text.size()));
  return text;
}

// A request above the small sizes makes glibc merge the small blocks freed
// so far; done outside the timed parts, so that no parse pays for the
// other's garbage.
void consolidate() { std::free(std::malloc(4096)); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Times of one round, in milliseconds of this thread's CPU and of the wall.
struct Sample {
  double cpu;
  double wall;
};

template <typename F>
Sample timed(F&& f) {
  const double c0 = threadSeconds();
  const double w0 = wallSeconds();
  f();
  return {(threadSeconds() - c0) * 1e3, (wallSeconds() - w0) * 1e3};
}

struct Series {
  std::vector<double> cpu, wall;
  void add(const Sample& s) {
    cpu.push_back(s.cpu);
    wall.push_back(s.wall);
  }
};

void printSeries(const char* name, const Series& s) {
  std::printf("%-28s cpu ms min %8.2f median %8.2f   wall ms min %8.2f median %8.2f\n", name,
              minimum(s.cpu), median(s.cpu), minimum(s.wall), median(s.wall));
}

void printRatio(const char* name, const Series& a, const Series& b) {
  std::vector<double> cpu, wall;
  for (std::size_t i = 0; i < a.cpu.size(); ++i) {
    cpu.push_back(a.cpu[i] / b.cpu[i]);
    wall.push_back(a.wall[i] / b.wall[i]);
  }
  std::printf("%-28s cpu    min %8.2f median %8.2f   wall    min %8.2f median %8.2f\n", name,
              minimum(cpu), median(cpu), minimum(wall), median(wall));
}

int once(const char* which, const char* path) {
  const double w0 = wallSeconds();
  std::string text = readFile(path);
  bool ok = false;
  if (std::strcmp(which, "rapidjson") == 0) {
    static rapidjson::Document document;  // kept, as the program keeps its tree
    document.Parse(text.c_str(), text.size());
    ok = !document.HasParseError();
  } else {
    JSONReader reader;
    // Handed over and kept, as the program does with its document.
    JSONValue* root = reader.parse(std::move(text), ok);
    ok = ok && root != nullptr;
  }
  const double ms = (wallSeconds() - w0) * 1e3;
  std::printf("%s %.2f ms peak %ld KB%s\n", which, ms, peakResidentKB(), ok ? "" : " FAILED");
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);  // like a program that keeps its tree to the end
}

// The content document with every word form of each language copied
// four times more under ids above the existing ones.
int writeLarger(const char* path, const char* out) {
  const std::string text = readFile(path);
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  if (document.HasParseError() || !document.IsObject()) return 1;
  auto& allocator = document.GetAllocator();
  for (auto& language : document.GetObject()) {
    if (!language.value.IsObject() || !language.value.HasMember("imagelist")) continue;
    rapidjson::Value& images = language.value["imagelist"]["images"];
    const rapidjson::SizeType count = images.MemberCount();
    for (int copy = 1; copy <= 4; ++copy) {
      for (rapidjson::SizeType i = 0; i < count; ++i) {
        const auto& member = images.MemberBegin()[i];
        const std::string id = std::to_string(std::atol(member.name.GetString()) + copy * 1000000L);
        rapidjson::Value name(id.c_str(), static_cast<rapidjson::SizeType>(id.size()), allocator);
        rapidjson::Value value(member.value, allocator);
        images.AddMember(name, value, allocator);
      }
    }
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  std::ofstream(out, std::ios::binary) << buffer.GetString();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--once") == 0) return once(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--larger") == 0) return writeLarger(argv[2], argv[3]);
  const std::string text =
      argc > 1 && std::strcmp(argv[1], "-") != 0 ? readFile(argv[1]) : json_documents::contentDocument(6);
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
  // Memory freed stays with the process: on a virtual machine a page handed
  // back and touched again costs more than many parses, and randomly so.
  // The fresh-process mode above measures that cost on its own.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  std::printf("%zu bytes, %d rounds\n", text.size(), rounds);

  Series reader, readerFree, rapid, rapidFree;
  for (int round = 0; round < rounds; ++round) {
    {
      JSONValue* root = nullptr;
      JSONReader parser;
      bool ok = false;
      // Handed over, as the program hands over its document.
      std::string handed = text;
      reader.add(timed([&] { root = parser.parse(std::move(handed), ok); }));
      if (!ok) {
        std::fprintf(stderr, "JSONReader failed: %s\n", parser.getErrorMessage().c_str());
        return 1;
      }
      const Sample freeing = timed([&] { delete root; });
      readerFree.add({reader.cpu.back() + freeing.cpu, reader.wall.back() + freeing.wall});
      consolidate();
    }
    {
      auto* document = new rapidjson::Document;
      rapid.add(timed([&] { document->Parse(text.c_str(), text.size()); }));
      if (document->HasParseError()) {
        std::fprintf(stderr, "RapidJSON failed\n");
        return 1;
      }
      const Sample freeing = timed([&] { delete document; });
      rapidFree.add({rapid.cpu.back() + freeing.cpu, rapid.wall.back() + freeing.wall});
      consolidate();
    }
  }
  printSeries("JSONReader parse", reader);
  printSeries("RapidJSON parse", rapid);
  printSeries("JSONReader parse+free", readerFree);
  printSeries("RapidJSON parse+free", rapidFree);
  printRatio("ratio parse", reader, rapid);
  printRatio("ratio parse+free", readerFree, rapidFree);
  return 0;
}
