// The date utilities against Python's datetime (the proleptic Gregorian
// calendar with ordinal 1 on 0001-01-01) on dates across leap years and year
// boundaries.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "vrm_dates.h"

namespace {

struct Day {
  int year, month, day;
};

// The dates sit where calendar rules change: 1900 and 2100 have no 29 February, 2000 and 2400 do.
// Others fall where the ISO year differs from the calendar year: 2008-12-29 is in week 1 of 2009,
// and 2010-01-03 in week 53 of 2009. The first and last entries are the limits of Python's date
// type.
const Day kDays[] = {
    {1, 1, 1},      {1, 12, 31},    {4, 2, 29},     {100, 2, 28},   {100, 3, 1},
    {400, 2, 29},   {1582, 10, 15}, {1899, 12, 31}, {1900, 2, 28},  {1900, 3, 1},
    {1969, 12, 31}, {1970, 1, 1},   {1999, 12, 31}, {2000, 1, 1},   {2000, 2, 29},
    {2000, 3, 1},   {2000, 12, 31}, {2001, 1, 1},   {2004, 2, 29},  {2008, 12, 29},
    {2009, 12, 31}, {2010, 1, 3},   {2010, 1, 4},   {2012, 12, 31}, {2015, 12, 31},
    {2016, 1, 1},   {2018, 12, 13}, {2019, 1, 5},   {2020, 12, 31}, {2021, 1, 3},
    {2024, 2, 29},  {2026, 12, 14}, {2100, 2, 28},  {2100, 3, 1},   {2400, 2, 29},
    {9999, 12, 31},
};

// Python's answer per day: ordinal, ISO weekday (Monday 1 .. Sunday 7), ISO
// year and ISO week.
std::string PythonTable() {
  // The script is generated from kDays, so its output has one line per day in the same order, and
  // the test can read both side by side.
  std::ostringstream script;
  script << "import datetime\nfor y, m, d in [";
  for (const Day& day : kDays) script << "(" << day.year << "," << day.month << "," << day.day << "),";
  script << "]:\n  t = datetime.date(y, m, d)\n  c = t.isocalendar()\n"
            "  print(t.toordinal(), t.isoweekday(), c[0], c[1])\n";
  const std::string path = testing::TempDir() + "dates.py";
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs(script.str().c_str(), file);
  std::fclose(file);
  FILE* pipe = popen((std::string(PYTHON3) + " " + path).c_str(), "r");
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  // A script that stops with an error exits non-zero and is reported here.
  EXPECT_EQ(pclose(pipe), 0);
  return out;
}

}  // namespace

TEST(Dates, AgreeWithPythonDatetime) {
  std::istringstream python(PythonTable());
  for (const Day& day : kDays) {
    SCOPED_TRACE(std::to_string(day.year) + "-" + std::to_string(day.month) + "-" +
                 std::to_string(day.day));
    int ordinal = 0, isoWeekday = 0, isoYear = 0, isoWeek = 0;
    // Stopping at once is needed, because after a short read the later days would have no answers
    // to be compared with.
    ASSERT_TRUE(python >> ordinal >> isoWeekday >> isoYear >> isoWeek);
    const int n = DateToDayNumber(day.year, day.month, day.day);
    EXPECT_EQ(n, ordinal);
    int year = 0, month = 0, dayOfMonth = 0;
    DateFromDayNumber(n, year, month, dayOfMonth);
    EXPECT_EQ(year, day.year);
    EXPECT_EQ(month, day.month);
    EXPECT_EQ(dayOfMonth, day.day);
    // Python numbers Sunday 7, while these functions number it 0; the remainder maps 7 to 0 and
    // leaves 1 to 6 as they are.
    EXPECT_EQ(DateWeekday(day.year, day.month, day.day), isoWeekday % 7);
    int weekYear = 0, weekday = 0, week = 0;
    DateToIsoWeek(n, weekYear, weekday, week);
    EXPECT_EQ(weekYear, isoYear);
    EXPECT_EQ(week, isoWeek);
    EXPECT_EQ(weekday, isoWeekday % 7);
    EXPECT_EQ(DateFromIsoWeek(isoYear, isoWeekday % 7, isoWeek), n);
    EXPECT_EQ(DateDaysInMonth(2, day.year), DateIsLeapYear(day.year) ? 29 : 28);
  }
}

TEST(Dates, DaysSince2000AndTheirText) {
  EXPECT_EQ(DateToDayNumber(1970, 1, 1), 719163);
  EXPECT_EQ(DateToDayNumber(2000, 1, 1), DateDayNumberOf2000());
  EXPECT_EQ(DaysSince2000FromDate(2000, 1, 1), 0);
  // The 18 years from 2000 to 2017 have 18 * 365 + 5 = 6575 days, and 13 December is 346 days
  // after 1 January, giving 6921.
  EXPECT_EQ(DaysSince2000FromDate(2018, 12, 13), 6921);
  EXPECT_EQ(DateToString(6921), "2018-12-13");
  // Month and day are written without leading zeros.
  EXPECT_EQ(DateToString(DaysSince2000FromDate(2019, 1, 5)), "2019-1-5");
  EXPECT_EQ(DateDayNumber() - DateDayNumberOf2000(), DaysSince2000(0));
  EXPECT_EQ(DaysSince2000(3) - DaysSince2000Minus(3), 6);
  // A day that already has the wanted weekday is returned itself; asking for Sunday, 0, goes one
  // day back.
  EXPECT_EQ(DateWeekdayOnOrBefore(1, DateToDayNumber(2026, 12, 14)),
            DateToDayNumber(2026, 12, 14));  // a Monday
  EXPECT_EQ(DateWeekdayOnOrBefore(0, DateToDayNumber(2026, 12, 14)),
            DateToDayNumber(2026, 12, 13));
}

TEST(Dates, ReadFromText) {
  struct Case {
    const char* text;
    int year, month, day;
    bool valid;
  };
  // Empty parts between dashes are skipped. The day is checked against 31 and not against the
  // month, so 30 February passes. Out-of-range numbers are still handed back, but a text without
  // exactly three parts gives 2010-1-1; "x-y-z" has three, which read as zeros.
  const Case cases[] = {
      {"2010-01-01", 2010, 1, 1, true},  {"2019-1-5", 2019, 1, 5, true},
      {"2019--1-5", 2019, 1, 5, true},   {"-2019-1-5", 2019, 1, 5, true},
      {"2019-2-30", 2019, 2, 30, true},  {"1999-1-1", 1999, 1, 1, false},
      {"2019-13-1", 2019, 13, 1, false}, {"2019-0-1", 2019, 0, 1, false},
      {"2019-1-32", 2019, 1, 32, false}, {"2019-1", 2010, 1, 1, false},
      {"2019-1-1-1", 2010, 1, 1, false}, {"", 2010, 1, 1, false},
      {"x-y-z", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The outputs start at values no case expects, so one that is left unset shows up as a
    // failure.
    int year = -1, month = -1, day = -1;
    bool valid = !c.valid;
    DateFromString(c.text, year, month, day, valid);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(valid, c.valid);
  }
}
