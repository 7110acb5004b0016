// Parse throughput of JSONReader on a content-shaped document, next to
// RapidJSON's DOM parse of the same text. Both build and free a whole tree
// per iteration.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "json_documents.h"
#include "json_reader.h"

namespace {

// The text is built on the first call and kept, and the benchmarks fetch it before their loops, so
// that generating it is never timed and both parsers read the same bytes.
const std::string& contentText() {
  static const std::string text = json_documents::contentDocument(6);
  return text;
}

const std::string& smallDocuments() {
  // Many small documents, as the update checker's replies and assembled lists
  // are; joined only to count their bytes.
  static const std::string joined = [] {
    json_documents::Generator generator(5);
    std::string all;
    // A separator follows every document, the last one included, so there are exactly as many
    // separators as documents; splitDocuments and the byte counts below rely on that.
    for (int i = 0; i < 3000; ++i) all += generator.document() + '\x1e';
    return all;
  }();
  return joined;
}

// A document is stored only when its separator is reached. Text after the last separator would be
// dropped, but the joined string ends with one.
std::vector<std::string> splitDocuments() {
  std::vector<std::string> documents;
  std::string current;
  for (char c : smallDocuments()) {
    if (c == '\x1e') {
      documents.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return documents;
}

// Call it after the timing loop, when the iteration count is final. kIsRate divides the total by
// the measured time: 2,000,000 bytes over 10 iterations give 20, and in 0.5 s that shows as 40
// MB/s.
void reportThroughput(benchmark::State& state, std::size_t bytesPerIteration) {
  state.counters["MB/s"] = benchmark::Counter(
      static_cast<double>(bytesPerIteration) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(bytesPerIteration);
}

void BM_JSONReader_Content(benchmark::State& state) {
  const std::string& text = contentText();
  for (auto _ : state) {
    // Reader and tree both go out of scope within the iteration, so freeing them is part of the
    // time.
    JSONReader reader;
    bool ok = false;
    std::unique_ptr<JSONValue> root(reader.parse(text, ok));
    if (!ok) {
      state.SkipWithError("parse failed");
      break;
    }
    benchmark::DoNotOptimize(root.get());
  }
  reportThroughput(state, text.size());
}
BENCHMARK(BM_JSONReader_Content)->Unit(benchmark::kMillisecond);

// The same without freeing the tree in the timed part, since the application
// reads its content once and keeps it for the whole run.
void BM_JSONReader_Content_ParseOnly(benchmark::State& state) {
  const std::string& text = contentText();
  for (auto _ : state) {
    JSONReader reader;
    bool ok = false;
    std::unique_ptr<JSONValue> root(reader.parse(text, ok));
    // The clock stops before the tree is released; the reader itself is destroyed after it
    // resumes.
    state.PauseTiming();
    if (!ok) state.SkipWithError("parse failed");
    root.reset();
    state.ResumeTiming();
    if (!ok) break;
  }
  reportThroughput(state, text.size());
}
BENCHMARK(BM_JSONReader_Content_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_RapidJSON_DOM_Content(benchmark::State& state) {
  const std::string& text = contentText();
  for (auto _ : state) {
    rapidjson::Document document;
    // This form of Parse copies strings into the document and leaves the shared text unchanged for
    // the next iteration.
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
      state.SkipWithError("parse failed");
      break;
    }
    benchmark::DoNotOptimize(&document);
  }
  reportThroughput(state, text.size());
}
BENCHMARK(BM_RapidJSON_DOM_Content)->Unit(benchmark::kMillisecond);

void BM_JSONReader_SmallDocuments(benchmark::State& state) {
  const std::vector<std::string> documents = splitDocuments();
  for (auto _ : state) {
    for (const std::string& text : documents) {
      JSONReader reader;
      bool ok = false;
      std::unique_ptr<JSONValue> root(reader.parse(text, ok));
      benchmark::DoNotOptimize(root.get());
    }
  }
  // Separators are not parsed, so one byte per document is taken off: "{}" and "[1]" join to 7
  // bytes and count as 5.
  reportThroughput(state, smallDocuments().size() - documents.size());
}
BENCHMARK(BM_JSONReader_SmallDocuments)->Unit(benchmark::kMillisecond);

// Each text gets a new Document, so its setup and teardown weigh on every small parse, as the
// reader's do above.
void BM_RapidJSON_DOM_SmallDocuments(benchmark::State& state) {
  const std::vector<std::string> documents = splitDocuments();
  for (auto _ : state) {
    for (const std::string& text : documents) {
      rapidjson::Document document;
      document.Parse(text.c_str(), text.size());
      benchmark::DoNotOptimize(&document);
    }
  }
  reportThroughput(state, smallDocuments().size() - documents.size());
}
BENCHMARK(BM_RapidJSON_DOM_SmallDocuments)->Unit(benchmark::kMillisecond);

}  // namespace
