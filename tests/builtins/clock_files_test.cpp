// The program's clock offset and the user file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_shell/temp_folder.h"
#include "builtins/clock.h"
#include "builtins/user_files.h"
#include "platform_layer/core/runtime_error.h"

namespace velmor::builtins {
namespace {

TEST(ProgramClock, SettingTimeAndDateMovesOnlyTheOffset) {
  std::int64_t system_ms = 1'700'000'000'000;  // a fixed system clock
  // The clock reads its system time through this callable, which captures system_ms by reference,
  // so a later change of the variable is seen by the clock as passing time.
  ProgramClock clock([&] { return system_ms; });
  const LocalTime before = clock.now();
  clock.set_time(10, 20, 30, 40);
  LocalTime t = clock.now();
  EXPECT_EQ(t.hours, 10);
  EXPECT_EQ(t.minutes, 20);
  EXPECT_EQ(t.seconds, 30);
  EXPECT_EQ(t.hundredths, 40);
  // Setting the time of day keeps the date that the clock showed before.
  EXPECT_EQ(t.day, before.day);
  clock.set_date(2031, 2, 28);
  t = clock.now();
  EXPECT_EQ(t.year, 2031);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 28);
  // The new date in turn keeps the time of day set earlier; the two settings add up in one offset.
  EXPECT_EQ(t.hours, 10);
  EXPECT_EQ(t.minutes, 20);
  // The program's time runs on with the system's clock.
  system_ms += 60'000;
  EXPECT_EQ(clock.now().minutes, 21);
  // A fresh clock still reads the system's time: nothing global moved.
  ProgramClock other([&] { return system_ms; });
  EXPECT_EQ(other.offset_ms(), 0);
}

TEST(ProgramClock, TimesAndDatesThatDoNotExistAreRefused) {
  ProgramClock clock([] { return std::int64_t{1'700'000'000'000}; });
  // Returns -1 when nothing is thrown, so an accepted value fails the comparison with the expected
  // code.
  auto code = [](auto f) {
    try {
      f();
    } catch (const core::RuntimeError& e) {
      return e.code();
    }
    return -1;
  };
  EXPECT_EQ(code([&] { clock.set_time(25, 0, 0, 0); }), core::kBadTimeCode);
  EXPECT_EQ(code([&] { clock.set_time(10, 60, 0, 0); }), core::kBadTimeCode);
  EXPECT_EQ(code([&] { clock.set_time(10, 0, 0, 100); }), core::kBadTimeCode);
  EXPECT_EQ(code([&] { clock.set_date(2024, 13, 1); }), core::kBadDateCode);
  // 2023 is no leap year, so its February ends at 28.
  EXPECT_EQ(code([&] { clock.set_date(2023, 2, 29); }), core::kBadDateCode);
  // A refused setting leaves the offset as it was, here 0.
  EXPECT_EQ(clock.offset_ms(), 0);
}

TEST(UserFile, AppendsAndASecondOpenClosesTheFirst) {
  shell::testing::TempFolder tmp;
  UserFile f;
  EXPECT_THROW(f.sink(), core::RuntimeError);
  f.open(tmp.path() / "a.txt");
  f.sink().write("one");
  // No close() comes before this open, yet "two" must land in b.txt alone.
  f.open(tmp.path() / "b.txt");
  f.sink().write("two");
  f.close();
  // Opening an existing file keeps its content: "one" followed by "+" reads "one+".
  f.open(tmp.path() / "a.txt");
  f.sink().write("+");
  f.close();
  EXPECT_EQ(tmp.read("a.txt"), "one+");
  EXPECT_EQ(tmp.read("b.txt"), "two");
  try {
    f.open(tmp.path() / "missing" / "c.txt");
    ADD_FAILURE() << "opened a file in a missing folder";
  } catch (const core::RuntimeError& e) {
    EXPECT_EQ(e.code(), core::kFileErrorCode);
  }
  EXPECT_FALSE(f.is_open());
}

}  // namespace
}  // namespace velmor::builtins
