#include "platform/host/services_host.h"

#include <algorithm>  // std::min, std::max
#include <cstdlib>    // std::exit
#include <utility>    // std::move

#include "platform/host/host.h"      // Backend
#include "platform/os/clock.h"       // WallClockNow, SleepMs
#include "platform/os/local_zone.h"  // ZoneFieldsOf

namespace {

// No display and no keyboard: the clock still sleeps to its next second,
// so that a host that forgets SetBackend does not spin.
class SystemBackend final : public host::Backend {
 public:
  LocalTime Now() override { return SystemLocalTime(); }
  void PresentAndWait(const LocalTime& last, int maxMs) override {
    const int ms = MsUntilTimeOfDayChanges(last, 0);
    SleepMs(maxMs >= 0 ? std::min(ms, maxMs) : ms);
  }
};

SystemBackend systemBackend;
host::Backend* backend = &systemBackend;
void (*haltHandler)(int) = nullptr;
std::function<int(int)> haltCodeFilter;

// A small ring of keystrokes, as the BIOS keeps them.
constexpr int QueueSize = 16;
char queue[QueueSize];
int queueHead = 0, queueCount = 0;
bool ctrlHeld = false;

LocalTime lastReading{}, readingBefore{};
int readings = 0;

constexpr int LastYear = 65535;
constexpr LocalTime LastMoment{LastYear, 12, 31, 2, 23, 59, 59, 99};  // a Tuesday

bool SameTimeOfDay(const LocalTime& a, const LocalTime& b) {
  return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

}  // namespace

LocalTime LocalTimeFromEpoch(long long seconds, long nanoseconds) {
  LocalTime local{};
  // The services hand the year on in 16 bits: past the last moment that
  // fits (or past what the zone counts), the clock stays on it rather than
  // wrap to year 0. (Only --at and some fifty thousand years of running
  // reach it.)
  if (!ZoneFieldsOf(seconds, local) || local.year > LastYear) return LastMoment;
  local.hundredths = static_cast<int>(nanoseconds / 10000000);
  return local;
}

LocalTime SystemLocalTime() { return LocalTimeNow(0); }

LocalTime LocalTimeNow(long long clockOffsetSeconds) {
  const WallTime now = WallClockNow();
  return LocalTimeFromEpoch(now.seconds + clockOffsetSeconds, now.nanoseconds);
}

int MsUntilTimeOfDayChanges(const LocalTime& last, long long clockOffsetSeconds) {
  const WallTime now = WallClockNow();
  const LocalTime t = LocalTimeFromEpoch(now.seconds + clockOffsetSeconds, now.nanoseconds);
  if (!SameTimeOfDay(t, last)) return 0;
  const long ms = (1000000000L - now.nanoseconds + 999999) / 1000000;
  return static_cast<int>(std::max(ms, 1L));
}

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek) {
  const LocalTime t = backend->Now();
  year = static_cast<uint16_t>(t.year);
  month = static_cast<uint16_t>(t.month);
  day = static_cast<uint16_t>(t.day);
  dayOfWeek = static_cast<uint16_t>(t.dayOfWeek);
}

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  const LocalTime t = backend->Now();
  readingBefore = lastReading;
  lastReading = t;
  if (readings < 2) ++readings;
  hour = static_cast<uint16_t>(t.hour);
  minute = static_cast<uint16_t>(t.minute);
  second = static_cast<uint16_t>(t.second);
  hundredths = static_cast<uint16_t>(t.hundredths);
}

bool KeyPressed() {
  backend->Poll();
  return queueCount > 0;
}

char ReadKey() {
  backend->Poll();
  if (queueCount == 0) return 0;
  const char key = queue[queueHead];
  queueHead = (queueHead + 1) % QueueSize;
  --queueCount;
  return key;
}

uint8_t ReadShiftState() {
  // Two readings of the same time of day in a row: the caller is waiting for
  // the next second, and nothing but input can change before it comes.
  const bool waiting = readings == 2 && SameTimeOfDay(lastReading, readingBefore);
  if (waiting)
    backend->PresentAndWait(lastReading, ctrlHeld ? CtrlStepMs : -1);
  else
    backend->Poll();
  return ctrlHeld ? CtrlHeldBit : 0;
}

void Halt(int code) {
  if (haltCodeFilter) code = haltCodeFilter(code);
  if (haltHandler != nullptr) haltHandler(code);
  std::exit(code);
}

void SetBackend(host::Backend* b) { backend = b != nullptr ? b : &systemBackend; }

void PushKeystroke(char key) {
  if (queueCount == QueueSize) return;  // a full buffer drops the key, as the BIOS does
  queue[(queueHead + queueCount) % QueueSize] = key;
  ++queueCount;
}

void SetCtrlHeld(bool held) { ctrlHeld = held; }

void ResetServices() {
  queueHead = queueCount = 0;
  ctrlHeld = false;
  readings = 0;
  lastReading = readingBefore = LocalTime{};
}

void SetHaltHandler(void (*handler)(int)) { haltHandler = handler; }

void SetHaltCodeFilter(std::function<int(int)> filter) { haltCodeFilter = std::move(filter); }
