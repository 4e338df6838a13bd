// The program's own clock over Qt's local time.
#include "builtins/clock.h"

#include <QDateTime>

#include "platform_layer/core/runtime_error.h"

namespace velmor::builtins {

namespace {

// Keeps a clock as a millisecond offset from a time source, read through Qt's local time. Reading
// adds the offset to the source, so the clock runs on after it is set. Both setters check their
// input first, leaving the old offset in place when they throw.
QDateTime local_at(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

}  // namespace

ProgramClock::ProgramClock(std::function<std::int64_t()> now_ms) : now_ms_(std::move(now_ms)) {
  if (!now_ms_) now_ms_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

LocalTime ProgramClock::now() const {
  const QDateTime t = local_at(now_ms_() + offset_ms_);
  const QDate d = t.date();
  const QTime tm = t.time();
  return LocalTime{d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(), tm.msec() / 10};
}

void ProgramClock::set_time(int hours, int minutes, int seconds, int hundredths) {
  const QTime wanted(hours, minutes, seconds, 0);
  if (!wanted.isValid() || hundredths < 0 || hundredths > 99)
    throw core::RuntimeError(core::kBadTimeCode, "The time of day does not exist.");
  // One reading serves both the shown date and the new offset, so no time slips in between.
  const std::int64_t base = now_ms_();
  const QDateTime shown = local_at(base + offset_ms_);
  const QDateTime target(shown.date(), wanted.addMSecs(hundredths * 10));
  // The new offset replaces the old one: with the source at 10:00 today, setting 12:00 on that
  // date gives 7200000 on a day without a clock change.
  offset_ms_ = target.toMSecsSinceEpoch() - base;
}

void ProgramClock::set_date(int year, int month, int day) {
  const QDate wanted(year, month, day);
  if (!wanted.isValid() || year <= 0)
    throw core::RuntimeError(core::kBadDateCode, "The date does not exist.");
  const std::int64_t base = now_ms_();
  const QDateTime shown = local_at(base + offset_ms_);
  const QDateTime target(wanted, shown.time());
  offset_ms_ = target.toMSecsSinceEpoch() - base;
}

}  // namespace velmor::builtins
