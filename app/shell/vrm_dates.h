// Calendar dates on plain integers in the proleptic Gregorian calendar. A day
// number counts 1 January of the year 1 as day 1; the application stores
// dates as days since 1 January 2000 (day 0). "Today" is the system clock's
// date in UTC.
#ifndef APP_VRM_DATES_H
#define APP_VRM_DATES_H

#include <string>

bool DateIsLeapYear(int year);
// Month 1 to 12.
int DateDaysInMonth(int month, int year);
int DateDayOfYear(int year, int month, int day);
int DateToDayNumber(int year, int month, int day);
// 0 Sunday, 1 Monday, ..., 6 Saturday.
int DateWeekday(int year, int month, int day);
void DateFromDayNumber(int dayNumber, int& year, int& month, int& day);
// The last day with weekday k on or before day n.
int DateWeekdayOnOrBefore(int k, int n);
// ISO 8601 week dates (weeks run Monday to Sunday; weekday 0 is Sunday).
int DateFromIsoWeek(int year, int weekday, int week);
void DateToIsoWeek(int dayNumber, int& year, int& weekday, int& week);

int DateDayNumber();
int DateDayNumberOf2000();
// Today plus (or minus) offset, as days since 2000-01-01.
int DaysSince2000(int offset);
int DaysSince2000Minus(int offset);
int DaysSince2000FromDate(int year, int month, int day);
void DateFromDaysSince2000(int n, int& year, int& month, int& day);
// Year-month-day without leading zeros ("2019-1-5").
std::string DateToString(int daysSince2000);
// Reads "year-month-day" (runs of hyphens count as one). Valid when there
// are exactly three pieces with year >= 2000, month 1..12 and day 1..31; any
// other number of pieces gives 2010, 1, 1 and not valid.
void DateFromString(const std::string& text, int& year, int& month, int& day, bool& valid);

#endif  // APP_VRM_DATES_H
