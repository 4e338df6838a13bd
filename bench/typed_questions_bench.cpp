// Questions typed into the real program and run with GO, beside
// SWI-Prolog answering the same queries over the same facts (timed inside
// swipl, so that its start-up does not count):
//   - "Whom does Aaron like?" over 1,000 and 10,000 statements "<Name>
//     likes <Name>.", 100 answers each: a proper name narrows the
//     candidates, so the time does not grow with the knowledge base;
//   - "Who is an ancestor of <Name>?" through a recursive rule over 1,000
//     statements "<Name> is a parent of <Name>." (a binary tree, 9 answers);
//   - beside the first, GO on a question with no answer: what a question
//     costs before it has anything to write.
// The time is GO on the question to its last answer, the median of five
// rounds' means of repeated GOs after the first (which is printed too),
// beside the median of five rounds for the peer; the statements are typed
// before, with GO too. Timings are printed, never judged.
//
// The answer window gets the answers when it can next be seen or read (at
// the next event pass, which the benchmark does not run): each question
// has a second line, GO and the answers put in the window.
//
// `typed_questions_bench <case> [times] [shown]` (case "name", "large",
// "rule" or "none") GOes on one question only, `times` times (1,000 unless
// told), with no peer run, and prints the mean and the best: a run to
// profile; with "shown" the answers are put in the window after each GO.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "dialogue_loop/dialogue.h"
#include "headless_program.h"
#include "median.h"
#include "platform_layer/gui/window.h"
#include "swipl_figure.h"

namespace {

using namespace velmor;

// Names of the starter dictionary's names list, capitalised, in order.
std::vector<std::string> names(std::size_t n) {
  std::ifstream in(VELMOR_NAMES_LIST);
  std::vector<std::string> out;
  std::string line;
  while (out.size() < n && std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::string name = line.substr(0, line.find('\t'));
    if (name.size() < 3 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      continue;
    out.push_back(std::string(1, static_cast<char>(name[0] - 'a' + 'A')) + name.substr(1));
  }
  return out;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The rounds each figure is the median of: a round that a busy machine
// slowed is left out on either side.
constexpr int kRounds = 5;

// SWI-Prolog's seconds for every solution of `goal` over `facts`, the
// median of kRounds rounds' means over 1,000 runs; negative when swipl
// cannot be run.
double swipl_seconds(const std::string& facts, const std::string& goal) {
  return bench::swipl_figure(":- style_check(-singleton).\n" + facts + "run(K) :- forall(between(1, K, _), forall(" +
                             goal + ", true)).\n" + "main :- K = 1000, findall(T, (between(1, " +
                             std::to_string(kRounds) +
                             ", _), get_time(T0), run(K), get_time(T1), T is (T1 - T0) / K), Ts),"
                             " msort(Ts, Sorted), length(Sorted, N), M is N // 2, nth0(M, Sorted, Median),"
                             " format('~9f~n', [Median]).\n");
}
// The answer window's lines.
int answer_lines(bench::HeadlessProgram& h) {
  gui::Window* a = h.program().dialogue.answer_window();
  if (!a) return 0;
  const std::string text = a->editor()->text();
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// GO on `question` and the answer window given the answers, which the
// window gets when it can next be seen or read (at the next event pass):
// the first GO alone, then GO alone and GO with the answers put in, each
// the median of kRounds rounds' means of kRepeats GOs after it, as the
// peer's figure is taken over repeated runs of the query.
constexpr int kRepeats = 200;

struct Asked {
  double first = 0, go = 0, shown = 0;
};

Asked ask(bench::HeadlessProgram& h, const std::string& question, int& lines) {
  Asked asked;
  asked.first = h.go(question);
  h.program().dialogue.answer_window();
  std::vector<double> go_means, shown_means;
  for (int r = 0; r < kRounds; ++r) {
    double go_mean = 0, shown_mean = 0;
    for (int i = 0; i < kRepeats; ++i) {
      const double go = h.go(question);
      const auto t = bench::Clock::now();
      h.program().dialogue.answer_window();
      go_mean += go / kRepeats;
      shown_mean += (go + bench::seconds_since(t)) / kRepeats;
    }
    go_means.push_back(go_mean);
    shown_means.push_back(shown_mean);
  }
  asked.go = bench::median(go_means);
  asked.shown = bench::median(shown_means);
  lines = answer_lines(h);
  return asked;
}

void report(const char* what, double ours, double peer, int lines) {
  if (peer > 0)
    std::printf("  %-44s %10.4f ms %10.4f ms %9.0f   (%d answer lines)\n", what, ours * 1e3, peer * 1e3, ours / peer,
                lines);
  else
    std::printf("  %-44s %10.4f ms %10s    %9s   (%d answer lines)\n", what, ours * 1e3, "-", "-", lines);
}

void report(const char* what, const Asked& ours, double peer, int lines) {
  report(what, ours.go, peer, lines);
  report("  and the answers put in the window", ours.shown, peer, lines);
  report("  the first GO on it alone", ours.first, peer, lines);
}

// "Whom does <subject> like?" over n statements, 100 objects a subject.
Asked name_question(int n, const std::vector<std::string>& who, double& peer, int& lines) {
  bench::HeadlessProgram h("typed-questions");
  std::string text, facts;
  for (int i = 0; i < n; ++i) {
    const std::string& s = who[static_cast<std::size_t>(100 + i / 100)];
    const std::string& o = who[static_cast<std::size_t>(i % 100)];
    text += s + " likes " + o + ". ";
    facts += "likes(" + lower(s) + ", " + lower(o) + ").\n";
  }
  h.go(text);
  int none = 0;
  std::printf("  GO on \"Is %s tall?\": %.2f ms\n", who[100].c_str(), ask(h, "Is " + who[100] + " tall?", none).go * 1e3);
  peer = swipl_seconds(facts, "likes(" + lower(who[100]) + ", _)");
  return ask(h, "Whom does " + who[100] + " like?", lines);
}

// "Who is an ancestor of <leaf>?" over a binary tree of n parents.
Asked rule_question(int n, const std::vector<std::string>& who, double& peer, int& lines) {
  bench::HeadlessProgram h("typed-questions");
  std::string text =
      "@X is an ancestor of @Y if @X is a parent of @Y. "
      "@X is an ancestor of @Y if @Z is a parent of @Y; @X is an ancestor of @Z. ";
  std::string facts;
  for (int i = 1; i <= n; ++i) {
    const std::string& p = who[static_cast<std::size_t>((i - 1) / 2)];
    const std::string& c = who[static_cast<std::size_t>(i)];
    text += p + " is a parent of " + c + ". ";
    facts += "parent(" + lower(p) + ", " + lower(c) + ").\n";
  }
  facts += "ancestor(X, Y) :- parent(X, Y).\nancestor(X, Y) :- parent(Z, Y), ancestor(X, Z).\n";
  h.go(text);
  peer = swipl_seconds(facts, "ancestor(_, " + lower(who[static_cast<std::size_t>(n)]) + ")");
  return ask(h, "Who is an ancestor of " + who[static_cast<std::size_t>(n)] + "?", lines);
}

// The knowledge base of `kind` typed into `h`; the question to ask of it.
std::string one_case(bench::HeadlessProgram& h, const std::string& kind, const std::vector<std::string>& who) {
  std::string text;
  if (kind == "rule") {
    text = "@X is an ancestor of @Y if @X is a parent of @Y. "
           "@X is an ancestor of @Y if @Z is a parent of @Y; @X is an ancestor of @Z. ";
    for (std::size_t i = 1; i <= 1000; ++i) text += who[(i - 1) / 2] + " is a parent of " + who[i] + ". ";
    h.go(text);
    return "Who is an ancestor of " + who[1000] + "?";
  }
  const std::size_t n = kind == "large" ? 10000 : 1000;
  for (std::size_t i = 0; i < n; ++i) text += who[100 + i / 100] + " likes " + who[i % 100] + ". ";
  h.go(text);
  return kind == "none" ? "Is " + who[100] + " tall?" : "Whom does " + who[100] + " like?";
}

int run_one(const std::string& kind, int times, bool show, const std::vector<std::string>& who) {
  if (kind != "name" && kind != "large" && kind != "rule" && kind != "none") {
    std::fprintf(stderr, "unknown case %s: name, large, rule or none\n", kind.c_str());
    return 2;
  }
  bench::HeadlessProgram h("typed-questions");
  const std::string question = one_case(h, kind, who);
  // With `show` the answers are put in the window after each GO, as the
  // event pass after a GO puts them.
  double best = 1e9, total = 0;
  for (int i = 0; i < times; ++i) {
    double s = h.go(question);
    if (show) {
      const auto t = bench::Clock::now();
      h.program().dialogue.answer_window();
      s += bench::seconds_since(t);
    }
    best = std::min(best, s);
    total += s;
  }
  std::printf("  %s%s: mean %.4f ms, best %.4f ms over %d (%d answer lines)\n", question.c_str(),
              show ? " (answers put in the window)" : "", total / times * 1e3, best * 1e3, times, answer_lines(h));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::vector<std::string> who = names(1200);
  if (argc > 1)
    return run_one(argv[1], argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000, argc > 3 && std::string(argv[3]) == "shown",
                   who);
  std::printf("Questions through GO beside SWI-Prolog:\n  %-44s %13s %13s %9s\n", "question", "ours", "swipl",
              "ratio");
  double peer = 0;
  int lines = 0;
  const Asked small = name_question(1000, who, peer, lines);
  report("proper name, 1,000 statements", small, peer, lines);
  const Asked large = name_question(10000, who, peer, lines);
  report("proper name, 10,000 statements", large, peer, lines);
  std::printf("  growth from 1,000 to 10,000 statements: %.2f\n", large.go / small.go);
  const Asked rule = rule_question(1000, who, peer, lines);
  report("recursive rule, 1,000 statements", rule, peer, lines);
  return 0;
}
