#include "platform/os/stop_signals.h"

#include <fcntl.h>   // pipe2, fcntl: the wake-up pipe
#include <signal.h>  // sigaction, raise, the signal set
#include <time.h>    // timer_create, timer_settime
#include <unistd.h>  // read, write, _exit

#include <cerrno>  // EINTR, errno kept across the handler

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t installed = 0;
volatile sig_atomic_t deferred = 0;
volatile sig_atomic_t noted = 0;  // the signal noted while deferred
volatile sig_atomic_t watchdogArmed = 0;

// The handler writes 's' for a noted signal, ReleaseStopWait 'q'.
int wakeRead = -1, wakeWrite = -1;

// One timer, delivering SIGALRM: the connect watchdog, or the grace of a
// noted signal.
timer_t timer{};
bool haveTimer = false;

void StartTimer(int ms) {
  if (!haveTimer) return;
  itimerspec when{};
  when.it_value.tv_sec = ms / 1000;
  when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  timer_settime(timer, 0, &when, nullptr);  // async-signal-safe
}

void StopTimer() { StartTimer(0); }

// Only async-signal-safe calls: this runs inside the handlers.
[[noreturn]] void DieNow(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the default action of each ends the process
}

void OnStopSignal(int signal) {
  if (deferred == 0) DieNow(signal);
  if (noted != 0) return;
  noted = signal;
  const int savedErrno = errno;
  if (wakeWrite >= 0) {
    const char wake = 's';
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &wake, 1);  // a full pipe is awake already
  }
  errno = savedErrno;
  StartTimer(StopGraceMs);
}

// A SIGALRM that the timer did not send keeps the meaning it had.
volatile sig_atomic_t alarmIgnored = 0;

void OnAlarm(int, siginfo_t* info, void*) {
  if (info == nullptr || info->si_code != SI_TIMER) {
    if (alarmIgnored == 0) DieNow(SIGALRM);
    return;
  }
  const int signal = noted;
  if (signal != 0) DieNow(signal);
  if (watchdogArmed != 0) _exit(1);
}

// One handler at a time; a system call a handler returns into carries on.
struct sigaction OneAtATime() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (const int s : StopSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGALRM);
  action.sa_flags = SA_RESTART;
  return action;
}

}  // namespace

void InstallStopSignals() {
  if (installed != 0) return;
  installed = 1;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) == 0) {
    // Started with standard input or output closed, the program would get
    // them for the pipe, and what it prints would go into it, not fail.
    for (int& end : ends) {
      if (end > STDERR_FILENO) continue;
      const int above = fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      close(end);
      end = above;
    }
    wakeRead = ends[0];
    wakeWrite = ends[1];
    fcntl(wakeWrite, F_SETFL, fcntl(wakeWrite, F_GETFL) | O_NONBLOCK);  // the handler never blocks
  }
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  haveTimer = timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
  struct sigaction old {};
  sigaction(SIGALRM, nullptr, &old);
  alarmIgnored = old.sa_handler == SIG_IGN ? 1 : 0;
  struct sigaction alarm = OneAtATime();
  alarm.sa_sigaction = OnAlarm;
  alarm.sa_flags |= SA_SIGINFO;
  sigaction(SIGALRM, &alarm, nullptr);
  for (const int signal : StopSignals) {
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction stop = OneAtATime();
    stop.sa_handler = OnStopSignal;
    sigaction(signal, &stop, nullptr);
  }
}

void SetStopDeferred(bool defer) { deferred = defer ? 1 : 0; }

int PendingStopSignal() { return noted; }

void DieOfSignal(int signal) {
  sigset_t all{};
  sigemptyset(&all);
  for (const int s : StopSignals) sigaddset(&all, s);
  sigaddset(&all, SIGALRM);
  sigprocmask(SIG_BLOCK, &all, nullptr);  // no handler between here and the end
  DieNow(signal);
}

bool WaitForStopSignal() {
  if (wakeRead < 0) return false;
  for (;;) {
    char why = 0;
    const ssize_t n = read(wakeRead, &why, 1);
    if (n == 1) return why == 's';
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

WaitHandle StopSignalHandle() { return wakeRead >= 0 ? WaitHandle{wakeRead} : NoWaitHandle; }

void ReleaseStopWait() {
  if (wakeWrite < 0) return;
  const char release = 'q';
  [[maybe_unused]] const ssize_t n = write(wakeWrite, &release, 1);
}

void ArmConnectWatchdog(int ms) {
  watchdogArmed = 1;
  StartTimer(ms);
}

void DisarmConnectWatchdog() {
  watchdogArmed = 0;
  if (noted == 0) StopTimer();
}
