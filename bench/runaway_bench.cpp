// Rules that call themselves first, asked through GO of the real program:
// "Sue likes @X if @X likes Sue. Whom does Sue like?" and the left
// recursion "@X knows @Y if @X knows @Z; @Z likes @Y. Whom does Ann know?"
// run into the proof's bounds. The time until the message and the memory
// taken (peak, and what stays), then ten questions each ended by Break
// (what the process holds after them, against before), beside SWI-Prolog
// running the same left-recursive predicate to its resource error (its own
// clock; the first rule SWI-Prolog runs for ever in constant memory, its
// call being the last). Timings are printed, never judged. In a build with
// AddressSanitizer run it with ASAN_OPTIONS=quarantine_size_mb=0.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "dialogue_loop/dialogue.h"
#include "headless_program.h"
#include "swipl_figure.h"

namespace {

using namespace velmor;

// The resident memory of the process now, in KiB.
long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// SWI-Prolog's seconds until its resource error for the same predicate,
// by its own clock; negative when swipl cannot be run.
double swipl_seconds() {
  return bench::swipl_figure(
      ":- dynamic likes/2.\n"
      "knows(X, Y) :- knows(X, Z), likes(Z, Y).\n"
      "main :- get_time(T0), catch(knows(ann, _), _, true), get_time(T1), T is T1 - T0, format('~6f~n', [T]).\n",
      120);
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  {
    bench::HeadlessProgram h("runaway-bench");
    h.go("Sue likes @X if @X likes Sue. @X knows @Y if @X knows @Z; @Z likes @Y.");
    const long before = resident_kib();
    const double first_s = h.go("Whom does Sue like?");
    const long peak = bench::peak_kib();
    const long after_first = resident_kib();
    std::printf("Sue likes @X if @X likes Sue: stopped by its bound after %.3f s, peak memory %ld KiB"
                " (%ld KiB before it), %ld KiB held after it\n",
                first_s, peak, before, after_first);
    const double left_s = h.go("Whom does Ann know?");
    std::printf("@X knows @Y if @X knows @Z; @Z likes @Y: stopped by its bound after %.3f s, peak memory %ld KiB,"
                " %ld KiB held after it\n",
                left_s, bench::peak_kib(), resident_kib());
    // Ten questions each ended by Break a moment into the proof.
    dialogue::Dialogue& d = h.program().dialogue;
    QTimer press;
    int pressed = 0;
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (d.running()) {
        d.press_break();
        ++pressed;
      }
    });
    const long before_ten = resident_kib();
    press.start(50);
    double ten_s = 0;
    for (int k = 0; k < 10; ++k) ten_s += h.go("Whom does Sue like?");
    press.stop();
    const long after_ten = resident_kib();
    std::printf("ten such questions ended by Break (%d presses, %.3f s): %ld KiB held before, %ld KiB after"
                " (%+ld KiB)\n",
                pressed, ten_s, before_ten, after_ten, after_ten - before_ten);
    const double peer = swipl_seconds();
    if (peer > 0) {
      std::printf("SWI-Prolog, the left recursion to its resource error: %.3f s (ours/peer %.2f)\n", peer,
                  left_s / peer);
    } else {
      std::printf("SWI-Prolog gave no time (is swi-prolog-nox installed?)\n");
    }
  }
  return 0;
}
