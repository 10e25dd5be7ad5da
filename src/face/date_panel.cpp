#include "face/date_panel.h"

#include <algorithm>  // std::min

#include "common/clock_state.h"      // the dial's geometry and colours, Low16, centring
#include "platform/graph/graph.h"    // text, viewport
#include "platform/host/services.h"  // GetDate, GetTime

const std::string_view DayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
PanelContents ShownPanel{};

namespace {

// A length-limited text: what does not fit is cut off, as a short string
// type of fixed capacity does.
template <size_t Capacity>
struct ShortText {
  char bytes[Capacity];
  size_t length = 0;

  void Append(std::string_view s) {
    const size_t n = std::min(s.size(), Capacity - length);
    for (size_t i = 0; i < n; ++i) bytes[length + i] = s[i];
    length += n;
  }
  std::string_view View() const { return {bytes, length}; }
};

// The number in decimal, without leading zeros or spaces.
template <size_t Capacity>
ShortText<Capacity> Decimal(uint16_t value) {
  char reversed[5];
  size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  char digits[5];
  for (size_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  ShortText<Capacity> text;
  text.Append({digits, n});
  return text;
}

// One-digit values get a leading zero.
ShortText<4> TwoDigits(uint16_t value) {
  const ShortText<4> plain = Decimal<4>(value);
  if (plain.length != 1) return plain;
  ShortText<4> text;
  text.Append("0");
  text.Append(plain.View());
  return text;
}

// The year in at least four digits: "0099" cannot be read as 1999, as "99"
// would, and a clock run on past 9999 shows 10000 in full rather than cut
// to a "1000" that looks right. A four-digit year is as it always was.
ShortText<5> YearDigits(uint16_t value) {
  const ShortText<5> plain = Decimal<5>(value);
  ShortText<5> text;
  for (size_t i = plain.length; i < 4; ++i) text.Append("0");
  text.Append(plain.View());
  return text;
}

}  // namespace

void ShowDate() {
  uint16_t year, month, day, dayOfWeek;
  GetDate(year, month, day, dayOfWeek);

  const ShortText<5> yearText = YearDigits(year);
  const ShortText<4> monthText = TwoDigits(month);
  const ShortText<4> dayText = TwoDigits(day);
  ShortText<11> dateText;
  dateText.Append(dayText.View());
  dateText.Append(".");
  dateText.Append(monthText.View());
  dateText.Append(".");
  dateText.Append(yearText.View());
  ShortText<13> dayName;
  dayName.Append(DayNames[dayOfWeek % 7]);

  SetColor(TextColor);
  SetTextStyle(SmallFont, HorizDir, 4);

  // The box reaches from the day line's top to the date line's last row
  // (the font's line height holds its descenders), so that a new day written
  // over the old one in copy mode leaves nothing of the old behind.
  const int32_t dayTop = ClockCenterY + ClockRadiusY / 3;
  const int32_t left = CentredLeft(int32_t{TextWidth(Spaces15)});
  const int32_t right = left + int32_t{TextWidth(Spaces15)};
  const int32_t bottom =
      dayTop + int32_t{TextHeight(HeightReference)} + 2 + int32_t{TextHeight(HeightReference)} - 1;
  SetViewPort(Low16(left), Low16(dayTop), Low16(right), Low16(bottom), ClipOff);
  SetBkColor(DateBackColor);
  ClearViewPort();
  SetViewPort(0, 0, Low16(ScreenMaxX), Low16(ScreenMaxY), ClipOff);

  uint16_t hour, minute, second, hundredths;
  GetTime(hour, minute, second, hundredths);
  const bool pm = hour >= 12;

  ShortText<255> dayLine;
  dayLine.Append(dayName.View());
  dayLine.Append(pm ? "  PM" : "  AM");
  OutTextXY(Low16(CentredLeft(int32_t{TextWidth(dayLine.View())})), Low16(dayTop), dayLine.View());
  OutTextXY(Low16(CentredLeft(int32_t{TextWidth(dateText.View())})),
            Low16(dayTop + int32_t{TextHeight(HeightReference)} + 2), dateText.View());

  ShownPanel = {true, year, month, day, dayOfWeek, pm};
}
