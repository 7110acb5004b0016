// The program in-process, timed where a learner waits. One mode per run;
// bench/app_rounds.py runs the modes of two builds in alternating rounds and
// prints min / median and their ratios.
//
//   app_bench pages ROUNDS   the home page's quiz, ROUNDS times: every
//                            "Check answer" (a wrong choice) and "Next
//                            question" submitted through the page's own form,
//                            timed to the new page painted; prints the times
//                            and a digest of every page shown
//   app_bench startup        the program's start-up (settings as a learner
//                            has them, the update server a local stand-in
//                            named by VRM_BENCH_SERVER); prints the time from
//                            the spawn (VRM_BENCH_SPAWN_NS, CLOCK_MONOTONIC)
//                            to the painted home page
//   app_bench minimal        the same for a frame with a page view showing a
//                            short page, the yardstick
//   app_bench memory         start-up and one whole quiz; prints the peak
//                            resident size
//   app_bench minimal-memory the yardstick's peak resident size
//   app_bench markup         the markup of question and answer pages for
//                            fixed rand() seeds, as digests
//
// Run under a virtual X server, from a fresh HOME (the settings file is
// written here). Never part of the test suite.
#include <stdlib.h>
#include <time.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/radiobox.h>

#include "my_html_window.h"
#include "nubo_container_cell.h"
#include "nubo_forms.h"
#include "nubo_html_window.h"
#include "peak_resident.h"
#include "quiz_url.h"
#include "tags.h"
#include "toolkit_gl.h"
#include "vrm_accessors.h"
#include "vrm_app.h"
#include "vrm_frame.h"

namespace {

const char kQuizURL[] =
    "quiz://latin/question?question_limit=all&right_answers=0&no_of_answers=0&quiz_name="
    "The_verb__sum__in_the_indicative&quiz_kind=multiplechoice&question_array=2322%201961%"
    "201960%201959%20902%20904%20VP%2dI%2e%2e%2e%2e%2e%2e";

double monotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double sinceSpawnMs() {
  const char* spawn = std::getenv("VRM_BENCH_SPAWN_NS");
  if (spawn == nullptr) return -1;
  return monotonicMs() - static_cast<double>(std::strtoll(spawn, nullptr, 10)) / 1e6;
}

// FNV-1a over UTF-8 text.
unsigned long long digest(const std::string& text, unsigned long long h = 1469598103934665603ULL) {
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string cellText(const NuboHtmlCell* cell) {
  std::string text;
  for (; cell != nullptr; cell = cell->GetNext()) {
    text += cell->IsLeaf() ? std::string(cell->ToText(nullptr).utf8_str()) + "|" : cellText(cell->GetFirstChild());
  }
  return text;
}

template <class Widget>
Widget* findWidget(wxWindow* parent) {
  for (wxWindow* child : parent->GetChildren()) {
    if (Widget* widget = dynamic_cast<Widget*>(child)) return widget;
    if (Widget* widget = findWidget<Widget>(child)) return widget;
  }
  return nullptr;
}

// What the page shows: its text and its radio boxes' choices and selection.
unsigned long long pageDigest(MyHtmlWindow* view) {
  std::string text = cellText(view->GetRootCell());
  if (wxRadioBox* box = findWidget<wxRadioBox>(view)) {
    for (unsigned i = 0; i < box->GetCount(); ++i) text += std::string(box->GetString(i).utf8_str()) + ";";
    text += std::to_string(box->GetSelection());
  }
  return digest(text);
}

// With VRM_BENCH_SMAPS set: the mappings that hold at least that many KB
// (256 when it is no number), on stderr.
void printLargestMappings() {
  const char* smapsMin = std::getenv("VRM_BENCH_SMAPS");
  if (smapsMin == nullptr) return;
  const long minKB = std::isdigit(static_cast<unsigned char>(smapsMin[0])) ? std::atol(smapsMin) : 256;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, mapping;
  while (std::getline(smaps, line)) {
    // A mapping's line begins with its address; its fields with a capital.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        !std::isupper(static_cast<unsigned char>(line[0])))
      mapping = line;
    if (line.compare(0, 4, "Rss:") == 0) {
      const long kb = std::atol(line.c_str() + 4);
      if (kb >= minKB) std::fprintf(stderr, "%8ld KB %s\n", kb, mapping.c_str());
    }
  }
}

void writeSettings() {
  const char* home = std::getenv("HOME");
  const char* server = std::getenv("VRM_BENCH_SERVER");
  std::ofstream out(std::string(home) + "/.VormindelLatinApp", std::ios::trunc);
  out << "[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=" << (server ? server : "127.0.0.1:1") << "\n";
}

void runPending() {
  wxTheApp->ProcessPendingEvents();
}

// Submits the page's form (the view's own submission, as its button does)
// and returns the milliseconds to the next page painted.
double submit(MyHtmlWindow* view) {
  const NuboHtmlCell* before = view->GetRootCell();
  const int form = view->GetForms() != nullptr && !view->GetForms()->GetFormList().empty()
                       ? view->GetForms()->GetFormList().front()->number
                       : 0;
  const double t0 = monotonicMs();
  view->SubmitForm(form);
  while (view->GetRootCell() == before) runPending();
  view->Update();
  const double ms = monotonicMs() - t0;
  // A learner reads the page before the next click, and the program handles
  // what is queued and goes idle meanwhile (not timed). VRM_BENCH_NO_READING
  // leaves that out: the next click then comes straight after the page.
  if (std::getenv("VRM_BENCH_NO_READING") == nullptr) {
    runPending();
    wxTheApp->ProcessIdle();
  }
  return ms;
}

// A wrong choice where there is one: the first option that is none of the
// form's analyses.
void chooseWrongly(MyHtmlWindow* view, const std::string& formId) {
  wxRadioBox* box = findWidget<wxRadioBox>(view);
  if (box == nullptr) return;
  const TagList right = getImageTagList("latin", formId);
  for (unsigned i = 0; i < box->GetCount(); ++i) {
    bool isRight = false;
    for (const std::string& analysis : right) {
      if (box->GetString(i) == wxString::FromUTF8(describeTags("latin", analysis))) isRight = true;
    }
    if (!isRight) {
      box->SetSelection(static_cast<int>(i));
      return;
    }
  }
}

int startProgram() {
  writeSettings();
  VRMApp& app = *GetApp();
  static char program[] = STAGE_DIR "/bin/vormindel";
  static char* arguments[] = {program, nullptr};
  app.argv.Init(1, arguments);
  app.argc = 1;
  app.OnInit();
  return GetMainFrame() != nullptr ? 0 : 1;
}

// One quiz of the home page; calls back with the kind and time of every
// submission.
void runQuiz(const std::function<void(const char*, double, unsigned long long)>& report, unsigned seed) {
  VRMFrame* frame = GetMainFrame();
  MyHtmlWindow* view = frame->GetHtmlWindow();
  std::srand(seed);
  frame->GoToURL(kQuizURL, false);
  view->Update();
  static const char* const kForms[] = {"2322", "1961", "1960", "1959", "902", "904"};
  for (int q = 0; q < 6; ++q) {
    chooseWrongly(view, kForms[q]);
    std::srand(seed + 100 + q);
    const double answer = submit(view);
    report("check_answer", answer, pageDigest(view));
    std::srand(seed + 200 + q);
    const double next = submit(view);  // the next question, or the evaluation after the last
    report(q < 5 ? "next_question" : "evaluation", next, pageDigest(view));
  }
}

class MinimalFrame : public wxFrame {
 public:
  MinimalFrame() : wxFrame(nullptr, wxID_ANY, "Minimal", wxDefaultPosition, wxSize(1020, 730)) {
    m_view = new NuboHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0x000C);
  }
  NuboHtmlWindow* m_view;
};

int startMinimal() {
  MinimalFrame* frame = new MinimalFrame();
  frame->Show(true);
  wxTheApp->SetTopWindow(frame);
  wxTheApp->Yield();
  std::string error;
  frame->m_view->SetPage(
      "<?xml version='1.0' encoding='utf-8' ?><html><body padding=\"0\" font-face=\"Open Sans\">"
      "<h1>Welcome</h1><p>A short page.</p></body></html>",
      error);
  frame->m_view->Update();
  return 0;
}

}  // namespace

class BenchApp : public VRMApp {};

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: app_bench pages ROUNDS|startup|minimal|memory|minimal-memory|markup\n");
    return 2;
  }
  const std::string mode = argv[1];
  SkipToolkitGLProbe();
  const bool minimal = mode == "minimal" || mode == "minimal-memory";
  if (minimal) {
    wxApp::SetInstance(new wxApp());
  } else {
    wxApp::SetInstance(new VRMApp());
  }
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(toolkitArgc, toolkitArgv)) return 2;
  delete wxLog::SetActiveTarget(new wxLogStderr);
  if (minimal) {
    RestoreToolkitGLSetting();
    wxInitAllImageHandlers();
    startMinimal();
    if (mode == "minimal") std::printf("startup_ms %.3f\n", sinceSpawnMs());
    else std::printf("peak_kb %ld\n", peakResidentKB());
    if (mode == "minimal-memory") printLargestMappings();
    std::fflush(stdout);
    std::_Exit(0);
  }
  if (startProgram() != 0) return 1;
  if (mode == "startup") {
    std::printf("startup_ms %.3f\n", sinceSpawnMs());
  } else if (mode == "pages") {
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    runQuiz([](const char*, double, unsigned long long) {}, 1);  // warm: images fetched once per run
    for (int r = 0; r < rounds; ++r) {
      runQuiz([](const char* kind, double ms, unsigned long long page) {
        std::printf("%s %.3f %016llx\n", kind, ms, page);
      }, 1000 + static_cast<unsigned>(r));
    }
  } else if (mode == "memory") {
    runQuiz([](const char*, double, unsigned long long) {}, 7);
    std::printf("peak_kb %ld\n", peakResidentKB());
    printLargestMappings();
  } else if (mode == "markup") {
    const std::string base =
        "quiz://latin/question?right_answers=0&no_of_answers=0&quiz_name=Q&quiz_kind=";
    for (const char* kind : {"multiplechoice", "fullparse"}) {
      for (const char* array : {"2322%20VP%2dI%2e%2e%2e%2e%2e%2e", "902%20VP%2dI%2e%2e%2e%2e%2e%2e",
                                "100%20N%2e%2e%2e%2e", "4000%20A%2e%2e%2e%2e%2e"}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
          std::srand(seed);
          const std::wstring page = getQuizPage(base + kind + "&question_array=" + array);
          std::printf("question %s %s %u %016llx\n", kind, array, seed,
                      digest(std::string(wxString(page).utf8_str())));
        }
      }
    }
    const TagList ids = getImageIds("latin");
    std::string previous = ids.back();
    for (const std::string& id : ids) {
      if (std::atoi(id.c_str()) % 97 != 0) continue;
      // Another form's analysis: mostly a wrong answer, which lists the
      // lemma's forms that it fits.
      const TagList tags = getImageTagList("latin", previous);
      previous = id;
      const std::string url = "quiz://latin/answer?right_answers=0&no_of_answers=0&quiz_name=Q&quiz_kind="
                              "multiplechoice&question_array=1%202%20N%2e%2e%2e%2e&question_image_number=" +
                              id + "&choice=" + urlEncode(tags.front());
      std::srand(3);
      std::printf("answer %s %016llx\n", id.c_str(),
                  digest(std::string(wxString(getQuizPage(url)).utf8_str())));
    }
  }
  std::fflush(stdout);
  std::_Exit(0);  // the numbers are out; the toolkit's teardown is not measured
}
