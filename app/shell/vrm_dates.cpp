/*
 * Converts between calendar dates, running day numbers, ISO weeks and text, all in integer
 * arithmetic. DateToDayNumber is the base: DateFromDayNumber inverts it by searching upwards from
 * a low estimate, and the week functions build on both. The functions based on 2000 only shift the
 * day number by a constant. No state is kept; the current day comes from the system clock.
 */
#include "vrm_dates.h"

#include <ctime>
#include <list>

#include "string_func.h"

namespace {

// The three constants must agree: 719163 + 10957 = 730120, and each day number equals
// DateToDayNumber for 1 January of its year.
const int kDayNumberOf1970 = 719163;
const int kDayNumberOf2000 = 730120;
const int kDaysFrom1970To2000 = 10957;
const int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int DaysSince1970() { return static_cast<int>(std::time(nullptr) / 86400); }

// The first day of the month after (year, month), as a day number.
int FirstDayOfNextMonth(int year, int month) {
  return month == 12 ? DateToDayNumber(year + 1, 1, 1) : DateToDayNumber(year, month + 1, 1);
}

}  // namespace

bool DateIsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateDaysInMonth(int month, int year) {
  if (month == 2 && DateIsLeapYear(year)) return 29;
  return kMonthLengths[month - 1];
}

int DateDayOfYear(int year, int month, int day) {
  int result = day + 31 * (month - 1);
  if (month >= 3) {
    // Takes back the days counted too many by treating every earlier month as 31 days long. For 1
    // March, 1 + 62 - 35 / 10 gives 60, and 61 in a leap year.
    result -= (4 * month + 23) / 10;
    if (DateIsLeapYear(year)) result += 1;
  }
  return result;
}

int DateToDayNumber(int year, int month, int day) {
  const int y = year - 1;
  // Whole years before this one, plus their leap days: for 1 January 2000, 729635 + 499 - 19 + 4 +
  // 1 = 730120.
  return 365 * y + y / 4 - y / 100 + y / 400 + DateDayOfYear(year, month, day);
}

int DateWeekday(int year, int month, int day) { return DateToDayNumber(year, month, day) % 7; }

void DateFromDayNumber(int dayNumber, int& year, int& month, int& day) {
  // No year is longer than 366 days, so for positive day numbers this estimate is never too late
  // and the loop need only go up. Day 730120 starts at 1994 and climbs to 2000.
  year = dayNumber / 366;
  while (dayNumber >= DateToDayNumber(year + 1, 1, 1)) ++year;
  month = 1;
  while (month < 12 && dayNumber >= FirstDayOfNextMonth(year, month)) ++month;
  day = dayNumber - DateToDayNumber(year, month, 1) + 1;
}

// Relies on day number modulo 7 being the weekday, and needs n >= k because % keeps the sign. For
// Monday (1) and day 730120, a Saturday, it gives 730115.
int DateWeekdayOnOrBefore(int k, int n) { return n - ((n - k) % 7); }

int DateFromIsoWeek(int year, int weekday, int week) {
  const int lastDayOfPreviousYear = DateToDayNumber(year, 1, 1) - 1;
  const int mondayBased = weekday == 0 ? 6 : weekday - 1;
  // The last two terms move back to the Monday of the week holding 4 January, which is week 1. For
  // 2000, week 1, Monday: 7 + 0 + 730119 - 3 - 1 = 730122, which is 3 January.
  return 7 * week + mondayBased + lastDayOfPreviousYear - 3 - ((lastDayOfPreviousYear + 3) % 7);
}

void DateToIsoWeek(int dayNumber, int& year, int& weekday, int& week) {
  int month = 0;
  int day = 0;
  // The first days of January can belong to the previous ISO year, and the loop below only raises
  // the year. Three days back gives a start that is not too late: 1 January 2000 starts from 1999
  // and comes out as week 52.
  DateFromDayNumber(dayNumber - 3, year, month, day);
  while (dayNumber >= DateFromIsoWeek(year + 1, 1, 1)) ++year;
  week = (dayNumber - DateFromIsoWeek(year, 1, 1)) / 7 + 1;
  weekday = dayNumber % 7;
}

int DateDayNumber() { return DaysSince1970() + kDayNumberOf1970; }

int DateDayNumberOf2000() { return kDayNumberOf2000; }

int DaysSince2000(int offset) { return DaysSince1970() - kDaysFrom1970To2000 + offset; }

int DaysSince2000Minus(int offset) { return DaysSince1970() - kDaysFrom1970To2000 - offset; }

int DaysSince2000FromDate(int year, int month, int day) {
  return DateToDayNumber(year, month, day) - kDayNumberOf2000;
}

void DateFromDaysSince2000(int n, int& year, int& month, int& day) {
  DateFromDayNumber(n + kDayNumberOf2000, year, month, day);
}

std::string DateToString(int daysSince2000) {
  int year = 0;
  int month = 0;
  int day = 0;
  DateFromDaysSince2000(daysSince2000, year, month, day);
  return longToString(year) + "-" + longToString(month) + "-" + longToString(day);
}

void DateFromString(const std::string& text, int& year, int& month, int& day, bool& valid) {
  std::list<std::string> pieces;
  splitString(text, "-", pieces);
  if (pieces.size() != 3) {
    year = 2010;
    month = 1;
    day = 1;
    valid = false;
    return;
  }
  auto piece = pieces.begin();
  year = static_cast<int>(stringToLong(*piece++));
  month = static_cast<int>(stringToLong(*piece++));
  day = static_cast<int>(stringToLong(*piece));
  // Out-of-range numbers stay in the outputs, so callers must test valid before using them.
  valid = year >= 2000 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}
