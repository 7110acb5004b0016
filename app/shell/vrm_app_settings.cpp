// The application object's settings (terms of use, date of the last update
// check) and its per-language statistics caches.
#include <string>

#include "app_config.h"
#include "korpex_exception.h"
#include "quiz_content.h"
#include "tags.h"
#include "vrm_app.h"
#include "vrm_dates.h"

namespace {

// A name's position here is its row in both m_tagStats and m_quizStats, and the loop in
// LanguageIndex counts on exactly six names.
const char* const kLanguages[6] = {"greek", "hebrew", "spanish", "italian", "latin", "aramaic"};

int LanguageIndex(const std::string& language) {
  for (int i = 0; i < 6; ++i)
    if (language == kLanguages[i]) return i;
  return -1;
}

}  // namespace

void VRMApp::LoadAgreementFlag() {
  wxConfigBase* config = AppConfig();
  FlushAppConfig(config);
  config->SetPath("/LicenseAgreement/");
  bool agreed = false;
  // Agreement needs both a successful read and a stored true. The && finishes the read before
  // agreed is looked at, so a failed read counts as not agreed.
  m_agreed = ReadConfigBool(config, "HasBeenAgreedTo", agreed) && agreed;
  FlushAppConfig(config);
}

void VRMApp::SaveAgreementFlag() {
  wxConfigBase* config = AppConfig();
  // The path is absolute because the load and save methods work on the application's configuration
  // and each moves its current group.
  config->SetPath("/LicenseAgreement/");
  config->Write("HasBeenAgreedTo", m_agreed);
  FlushAppConfig(config);
}

void VRMApp::SaveDateOfLastCheck() {
  wxConfigBase* config = AppConfig();
  config->SetPath("/Update/");
  // Going through the day count gives the text one form: 2019, 1, 5 becomes day 6944 and is
  // written as 2019-1-5.
  const int days = DaysSince2000FromDate(m_lastCheckYear, m_lastCheckMonth, m_lastCheckDay);
  config->Write("DateOfLastCheck", wxString::FromUTF8(DateToString(days)));
  FlushAppConfig(config);
}

void VRMApp::LoadDateOfLastCheck() {
  wxConfigBase* config = AppConfig();
  FlushAppConfig(config);
  config->SetPath("/Update/");
  wxString text = "2010-01-01";
  ReadConfigString(config, "DateOfLastCheck", text);
  bool valid = false;
  DateFromString(text.utf8_string(), m_lastCheckYear, m_lastCheckMonth, m_lastCheckDay, valid);
  // For three pieces out of range, such as 1999-5-3, DateFromString leaves the parsed numbers in
  // the members, so the default date has to be set here.
  if (!valid) {
    m_lastCheckYear = 2010;
    m_lastCheckMonth = 1;
    m_lastCheckDay = 1;
  }
  FlushAppConfig(config);
}

void VRMApp::StampDateOfLastCheck() {
  DateFromDaysSince2000(DaysSince2000(0), m_lastCheckYear, m_lastCheckMonth, m_lastCheckDay);
  SaveDateOfLastCheck();
}

// Counts a language on its first request and answers later ones from its row; -1 in the first
// column marks a row not yet counted. An unknown language throws.
void VRMApp::getTagStats(const std::string& language, int& forms, int& lemmas) {
  const int index = LanguageIndex(language);
  if (index < 0)
    KORPEX_THROW(KorpexException, "VRMapp::getTagStats(): Unknown language: " + language);
  std::int32_t* entry = m_tagStats[index];
  // Counted into a copy: content that cannot be counted leaves the entry
  // uncomputed, so that every request says so, not zeros after the first.
  if (entry[0] == -1) {
    std::int32_t counts[2] = {-1, -1};
    computeTagStats(language, counts[0], counts[1]);
    entry[0] = counts[0];
    entry[1] = counts[1];
  }
  forms = entry[0];
  lemmas = entry[1];
}

void VRMApp::getQuizStats(const std::string& language, int& totalQuizzes, int& second,
                          int& third, int& quizzableForms) {
  const int index = LanguageIndex(language);
  // Unlike getTagStats, an unknown language is no error here: the four outputs keep whatever the
  // caller put in them.
  if (index < 0) return;
  std::int32_t* entry = m_quizStats[index];
  if (entry[0] == -1) {
    std::int32_t counts[4] = {-1, -1, -1, -1};
    computeQuizStats(language, counts[0], counts[1], counts[2], counts[3]);
    // Stored only after the count has returned, so an exception on the way leaves the row marked
    // as uncounted.
    for (int i = 0; i < 4; ++i) entry[i] = counts[i];
  }
  totalQuizzes = entry[0];
  second = entry[1];
  third = entry[2];
  quizzableForms = entry[3];
}

void VRMApp::ResetStatisticsCaches() {
  for (auto& entry : m_tagStats) entry[0] = entry[1] = -1;
  for (auto& entry : m_quizStats) entry[0] = entry[1] = entry[2] = entry[3] = -1;
}
