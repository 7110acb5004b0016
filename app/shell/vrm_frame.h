// VRMFrame: the application's main window. The custom toolbar across the
// top, the page view below it, the menus "&Go" and "&Help" and a one-field
// status bar. It holds the page history and the link dispatcher GoToURL
// (the one road by which the window changes what it shows), writes the home
// and statistics pages, keeps the running score and plays the answer sound.
#ifndef APP_VRM_FRAME_H
#define APP_VRM_FRAME_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "quiz_host.h"

class MyHtmlWindow;
class MyStyledToolBar;
class wxHtmlHelpController;
class wxMenu;
class wxMenuBar;
class wxStatusBar;

enum {
  ID_GREEK_QUIZ = 10000,
  ID_HEBREW_QUIZ = 10001,
  ID_SPANISH_QUIZ = 10002,
  ID_ITALIAN_QUIZ = 10003,
  ID_LATIN_QUIZ = 10004,
  ID_ARAMAIC_QUIZ = 10005,
  ID_TOOL_WEBSITE = 10006,
  ID_BACK = 10007,
  ID_FORWARD = 10008,
  ID_HOME = 10009,
  ID_CHECK_FOR_UPDATE = 10011,
  ID_MENU_WEBSITE = 10012,
  ID_HTML_WINDOW = 10016
};

class VRMFrame : public wxFrame, public QuizHost {
 public:
  // The page view shows its scrollbars only with this much room (pixels)
  // across and below the toolbar.
  static constexpr int kMinScrollbarRoom = 60;

  VRMFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
           const wxSize& size, long style);
  ~VRMFrame() override;

  // The play-sounds setting ("/Options/" "PlaySounds", true when missing).
  void LoadOptions();
  void SaveOptions();
  // Re-creates the text renderer at 96 dpi and the window's content scale.
  virtual void UpdateFontEnv();
  // The content's stored image of that name as a bitmap; an invalid bitmap
  // when the content lacks it.
  wxBitmap LoadToolbarBitmap(const std::string& name);

  // Link dispatch and page history.
  void GoToURL(const std::string& url, bool fromHistory);
  void ShowQuizPage(const std::string& url);
  // The answer page on show is laid out for the width it was built at:
  // once the window's width has changed, it is built again for the new one
  // and shown, where that changes it, at the same place, counting nothing.
  void RefitAnswerPage();
  // How far down its page the view shows, 0 (the top) to 1 (the foot).
  double ReadTo() const;
  // Gives the keyboard focus to the page's first submit button, without
  // scrolling to it.
  void FocusSubmitButton();
  void OpenExternalURL(const std::string& url);
  bool OpenURLInBrowser(const wxString& url);
  void AddToHistory(const std::string& url);
  bool CanGoBack() const;
  bool CanGoForward() const;
  std::string StepBackInHistory();
  std::string StepForwardInHistory();
  void OnBack(wxCommandEvent& event);
  void OnForward(wxCommandEvent& event);
  void OnUpdateBack(wxUpdateUIEvent& event);
  void OnUpdateForward(wxUpdateUIEvent& event);

  // The pages the window writes itself.
  void ShowHomePage();
  void ShowStatisticsPage();
  std::string MakeStatisticsTable();

  // Running score and answer sound (what the quiz pages ask of the window).
  void RegisterAnswer(bool correct) override;
  std::int32_t GetPoints() const override { return m_points; }
  std::int32_t GetAnswered() const override { return m_answered; }
  std::int32_t GetRightAnswers() const override { return m_right; }
  double GetPercentageRight() const override;
  void PlaySound(const std::string& name) override;
  wxString GetAnswerSoundPath() const;
  bool IsShowingFromHistory() const override { return m_showingFromHistory; }
  AnsweredQuestions& GetAnsweredQuestions() override { return m_answeredQuestions; }
  // The room the quiz pages have: the client area less the tool bar.
  void GetClientAreaSize(int& width, int& height) const override;
  int GetImageWidth(const std::string& location) override;

  // Commands.
  virtual void OnMaximize(wxMaximizeEvent& event);
  virtual void OnSize(wxSizeEvent& event);
  virtual void OnQuit(wxCommandEvent& event);
  virtual void OnCheckForUpdate(wxCommandEvent& event);
  virtual void CheckForUpdate();
  virtual void OnVisitWebsite(wxCommandEvent& event);
  virtual void OnHelp(wxCommandEvent& event);
  virtual void OnAbout(wxCommandEvent& event);
  virtual void OnHome(wxCommandEvent& event);
  virtual void OnGreekQuiz(wxCommandEvent& event);
  virtual void OnHebrewQuiz(wxCommandEvent& event);
  virtual void OnLatinQuiz(wxCommandEvent& event);
  virtual void OnAramaicQuiz(wxCommandEvent& event);
  virtual void OnSpanishQuiz(wxCommandEvent& event);
  virtual void OnItalianQuiz(wxCommandEvent& event);
  virtual void OnPreferences(wxCommandEvent& event);
  void OnUpdatePreferences(wxUpdateUIEvent& event);
  // While the terms of use are not accepted: the terms dialog on the first
  // idle moment that finds the window stored in the application.
  void OnFirstIdle(wxIdleEvent& event);

  // Update offers.
  bool ShowUpdateDialog(bool isUpgrade, const std::string& message);
  // Closing while an update exchange waits cancels it; the window then goes
  // once the exchange has returned (CloseIfAsked), not under its feet.
  void OnClose(wxCloseEvent& event);
  void CloseIfAsked();

  MyHtmlWindow* GetHtmlWindow() const { return m_pHtmlWindow; }
  MyStyledToolBar* GetToolBarPanel() const { return m_pToolBar; }
  const std::vector<std::string>& GetHistory() const { return m_history; }
  int GetHistoryIndex() const { return m_historyIndex; }
  // Whether the page on show is the home page (the history's current entry).
  bool IsShowingHomePage() const {
    return m_historyIndex >= 0 && static_cast<size_t>(m_historyIndex) < m_history.size() &&
           m_history[m_historyIndex].compare(0, 5, "home:") == 0;
  }
  bool GetPlaySounds() const { return m_playSounds; }
  void SetPlaySounds(bool play) { m_playSounds = play; }

 private:
  wxMenuBar* m_pMenuBar;
  wxMenu* m_pGoMenu;
  wxMenu* m_pHelpMenu;
  MyStyledToolBar* m_pToolBar;
  wxStatusBar* m_pStatusBar;
  MyHtmlWindow* m_pHtmlWindow;
  bool m_playSounds;
  std::vector<std::string> m_history;
  std::int32_t m_historyIndex;
  std::int32_t m_points;
  std::int32_t m_answered;
  std::int32_t m_right;
  // Which questions of quiz runs have been answered in this run of the
  // program; true while Back or Forward re-shows a page, and while the answer
  // page on show is built again for a new width (mostly; see below).
  AnsweredQuestions m_answeredQuestions;
  bool m_showingFromHistory;
  // The answer page on show, enough to build it again as it was built.
  struct ShownAnswerPage {
    std::string url;
    // Built again, it is built as from the history (which counts nothing),
    // except a page that counted nothing when it was built anew: a later
    // answer to a question, which says it was not counted again.
    bool asFromHistory;
    int width;  // of the client area it was built for
    std::wstring markup;
    // How far down the page the reader was, 0 to 1, when the width began to
    // change (before the view laid the page out again).
    double readTo;
  };
  std::optional<ShownAnswerPage> m_answerPage;
  bool m_refitPending = false;
  // The viewer of the guide: one window at a time, which Help brings to the
  // front while it is open.
  std::unique_ptr<wxHtmlHelpController> m_helpController;
  bool m_closeAfterExchange = false;
  bool m_checkingForUpdate = false;

  wxDECLARE_EVENT_TABLE();
};

#endif  // APP_VRM_FRAME_H
