// The program's own clock: the local time and date plus an offset that the
// time and date built-ins set. Setting them never touches the computer's
// clock, which other programs share and which only the administrator may
// change.
#pragma once

#include <cstdint>
#include <functional>

namespace velmor::builtins {

struct LocalTime {
  int year = 0, month = 0, day = 0;
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class ProgramClock {
 public:
  // `now_ms`: milliseconds since the epoch, the system's clock by default.
  explicit ProgramClock(std::function<std::int64_t()> now_ms = {});

  // The local time of the system's clock moved by the offset.
  LocalTime now() const;
  // Moves the offset so that now() gives this time of day on its present
  // date. Throws core::RuntimeError kBadTimeCode for a time that does not
  // exist (hour 25, minute 60, hundredths 100).
  void set_time(int hours, int minutes, int seconds, int hundredths);
  // Moves the offset so that now() gives this date at its present time of
  // day. Throws kBadDateCode for a date that does not exist (month 13,
  // 31 April, year 0).
  void set_date(int year, int month, int day);

  std::int64_t offset_ms() const { return offset_ms_; }

 private:
  std::function<std::int64_t()> now_ms_;
  std::int64_t offset_ms_ = 0;
};

}  // namespace velmor::builtins
