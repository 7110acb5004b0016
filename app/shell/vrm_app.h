// VRMApp: the application object. From start-up to exit it owns the content
// environment, the text renderer, the program directory, the statistics
// caches, the terms-of-use flag and the current update record, and it holds
// the main window. Free accessors give the rest of the program access.
//
// The content units reach the content environment, the text renderer and
// the program directory through their own accessors (GetVRMEnv,
// GetFontEnv, GetProgramBaseDir); the application keeps those in step with
// its members.
#ifndef APP_VRM_APP_H
#define APP_VRM_APP_H

#include <cstdint>
#include <string>

#include <wx/app.h>
#include <wx/string.h>

class FHFontEnv;
class FontEnv;
class UpdateInfo;
enum class UpdateFetch;
class VRMEnv;
class VRMFrame;

class VRMApp : public wxApp {
 public:
  VRMApp();
  ~VRMApp() override;

  bool OnInit() override;
  int OnExit() override;

  // Replaces the text renderer by a new one at this resolution and scale.
  virtual FontEnv* CreateFontEnv(int hdpi, int vdpi, double scale);

  // The directory of the executable, from argv[0], the working directory
  // and PATH; empty when none of them finds it.
  void FindProgramDir();

  // Settings (the toolkit's per-user configuration).
  void LoadAgreementFlag();
  void SaveAgreementFlag();
  void SaveDateOfLastCheck();
  void LoadDateOfLastCheck();
  void StampDateOfLastCheck();

  // Content statistics, computed once per language and run. getTagStats
  // throws KorpexException for a language outside the six; getQuizStats
  // leaves its outputs alone then.
  void getTagStats(const std::string& language, int& forms, int& lemmas);
  void getQuizStats(const std::string& language, int& totalQuizzes, int& second, int& third,
                    int& quizzableForms);
  void ResetStatisticsCaches();

  // The terms-of-use dialog when the terms are not yet accepted; true when
  // they are (now) accepted.
  bool ShowAgreementDialog();

  // The update check: replaces the update record, fetches and reads the
  // description. True when an update or an upgrade is offered; then the
  // outputs are set. fetch, when given, tells a failure from an answer that
  // offers nothing.
  bool FetchUpdateInfo(bool& updateAvailable, bool& upgradeAvailable, std::string& updateVersion,
                       std::string& upgradeVersion, std::string& updateMessage,
                       std::string& upgradeMessage, bool silent, UpdateFetch* fetch = nullptr);
  UpdateInfo* NewUpdateInfo();
  // The offer of an update (or upgrade) the user chose: fetched again,
  // confirmed, opened in the browser; then the main window closes.
  void RunUpdate(bool isUpgrade);
  // The part of start-up that waits until the home page is painted and
  // the event loop first has time: places the gradient images and reads
  // the content document (see VRMEnv); when that cannot be read, a home
  // page on show is shown again without the quizzes.
  void CompleteStartUp();

  VRMFrame* m_pMainFrame;
  VRMEnv* m_pVRMEnv;
  FontEnv* m_pFontEnv;
  wxString m_programDir;
  std::int32_t m_tagStats[6][2];
  std::int32_t m_quizStats[6][4];
  bool m_testFeed;
  int m_lastCheckYear;
  int m_lastCheckMonth;
  int m_lastCheckDay;
  bool m_agreed;
  UpdateInfo* m_pUpdateInfo;

 private:
  void SetFontEnvMember(FontEnv* env);

  wxDECLARE_EVENT_TABLE();
};

VRMApp* GetApp();
VRMFrame* GetMainFrame();
wxString GetProgramDir();
// GetProgramBaseDir (the program directory and "/../") and "doc/".
wxString GetDocDir();
// A new renderer with the two shipped fonts, black on white; the caller
// owns it.
FHFontEnv* CreateFHFontEnv(int hdpi, int vdpi, double scale);
// The two built-in gradient images in the in-memory file system; placing
// them twice or removing them when absent does nothing.
void AddGradientImages();
void RemoveGradientImages();

#endif  // APP_VRM_APP_H
