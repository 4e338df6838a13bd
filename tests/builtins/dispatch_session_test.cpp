// The dispatcher's calls of the dialogue: repeat, the session flags, goto,
// the program's clock, waits and the input dialog.
#include <cmath>

#include "builtin_fixture.h"
#include "dispatch_fixture.h"
#include "dialogue_loop/session_state.h"

namespace velmor::builtins::testing {
namespace {

using kb::Form;

TEST_F(Dispatch, RepeatSucceedsAgainWhileItsFlagHolds) {
  int calls = 0;
  auto count = [&](int stop_at) {
    calls = 0;
    // The callback runs once for each solution. Returning true accepts it, which ends the search
    // and makes call_nondet return true; returning false asks for the next one.
    return b().call_nondet(h, "repeat", list({s("a")}), [&](kb::term) {
      ++calls;
      if (calls == 3) {
        // The flag goes while the third solution is being handled, so no fourth follows and the
        // count stops at 3.
        EXPECT_EQ(call("repeat_off", list({s("a")})), "s(\"\")");
      }
      return calls == stop_at;
    });
  };
  EXPECT_FALSE(count(100));
  EXPECT_EQ(calls, 1);  // no flag: once
  EXPECT_EQ(call("repeat_on", list({s("a")})), "s(\"\")");
  EXPECT_EQ(call("repeat_on", list({s("a")})), "s(\"\")");
  // Switching the same label on twice keeps one fact, so a single repeat_off is enough to end the
  // loop.
  EXPECT_EQ(b().facts.count<repfun_flag>(), 1u);
  EXPECT_FALSE(count(100));
  EXPECT_EQ(calls, 3);  // again on each backtrack until repeat_off
  EXPECT_EQ(call("repeat_on", list({s("a")})), "s(\"\")");
  // Accepted at the second solution, before the third would have called repeat_off.
  EXPECT_TRUE(count(2));
  // The callback would accept a solution at once, so false means that none was offered: a number
  // is no label for repeat, and exp does not answer on this road.
  EXPECT_FALSE(b().call_nondet(h, "repeat", list({i(1)}), [](kb::term) { return true; }));
  EXPECT_FALSE(b().call_nondet(h, "exp", list({i(1)}), [](kb::term) { return true; }));
  EXPECT_TRUE(Builtins::nondet_fun("repeat"));
  EXPECT_TRUE(Builtins::userdef_fun("ehandler"));
  EXPECT_TRUE(Builtins::userdef_fun("mydraw"));
  EXPECT_FALSE(Builtins::userdef_fun("repeat"));
}

TEST_F(Dispatch, DialogueControlSetsTheSessionFlags) {
  dialogue::SessionState& st = session.dialogue().session();
  EXPECT_EQ(call("stop", list({i(1)})), "fail");
  // A wrong argument list has to fail before the flag is set.
  EXPECT_FALSE(st.contains<dialogue::edit_flag>());
  EXPECT_EQ(call("stop", list({})), "s(\"\")");
  EXPECT_TRUE(st.contains<dialogue::edit_flag>());
  st.remove_all<dialogue::edit_flag>();

  EXPECT_EQ(call("trace", list({s("ON")})), "fail");
  EXPECT_EQ(call("trace", list({s("on")})), "s(\"\")");
  EXPECT_EQ(call("trace", list({s("on")})), "s(\"\")");
  // Switching the trace on twice leaves one fact, so one "off" clears it.
  EXPECT_EQ(st.count<dialogue::trace_flag>(), 1u);
  EXPECT_EQ(call("trace", list({s("off")})), "s(\"\")");
  EXPECT_FALSE(st.contains<dialogue::trace_flag>());
  // Switching off a label that was never on still succeeds.
  EXPECT_EQ(call("repeat_off", list({s("never")})), "s(\"\")");

  EXPECT_EQ(call("write_to", list({s("answer")})), "s(\"\")");
  EXPECT_EQ(call("write_to", list({s("screen")})), "s(\"\")");
  // The second destination replaces the first, so "screen" is the one left.
  EXPECT_EQ(st.count<dialogue::write_to>(), 1u);
  EXPECT_EQ(st.first<dialogue::write_to>()->dest, "screen");
  EXPECT_EQ(call("write_to", list({i(1)})), "fail");
  EXPECT_EQ(call("beep", list({i(1)})), "s(\"\")");  // the sound is off: silent
  // tell reaches the program's chain teller: a chain that does not exist
  // tells nothing. Outside a proof there is no engine to write a term with:
  // to_str and note fail.
  EXPECT_EQ(call("tell", list({s("story")})), "s(\"\")");
  EXPECT_EQ(call("to_str", list({s("word")})), "fail");
  EXPECT_EQ(call("note", list({s("a"), s("b")})), "fail");
}

TEST_F(Dispatch, GotoFindsTheFirstLabelCommentAndMovesTheCursorBehindIt) {
  dialogue::SessionState& st = session.dialogue().session();
  // Before the target %b. stand three near matches: the quoted b of the goto itself, the plain
  // word b, and the comment %bb., which merely begins with b.
  const std::string text = "#goto(\"b\"). Tom runs. b is here. %bb. %b. Ann runs.";
  session.program().state.main_facts.replace(state::tmp_str1{text});
  // A starting place that no successful search would give, so the check after the failed calls
  // shows that they left the cursor alone.
  st.replace(dialogue::pos{3});
  EXPECT_EQ(call("goto", list({s("B")})), "fail");  // the case counts
  EXPECT_EQ(call("goto", list({s("")})), "fail");   // an empty label never ends a search
  EXPECT_EQ(call("goto", list({s("c")})), "fail");
  EXPECT_EQ(dialogue::get_pos(st), 3);
  EXPECT_FALSE(st.contains<dialogue::not_shift_pos_flag>());
  EXPECT_EQ(call("goto", list({s("b")})), "s(\"\")");
  // find("%b.") passes over "%bb.", and the 3 skips the percent sign, the label and the full stop,
  // so the cursor rests on the blank before "Ann".
  EXPECT_EQ(dialogue::get_pos(st), static_cast<int>(text.find("%b.") + 3));
  EXPECT_EQ(text.substr(static_cast<std::size_t>(dialogue::get_pos(st))), " Ann runs.");
  EXPECT_TRUE(st.contains<dialogue::not_shift_pos_flag>());
}

TEST_F(Dispatch, TimeAndDateReadAndSetTheProgramsClock) {
  // Three elements have the form i with an unbound value and the fourth is wholly unbound; the
  // call has to bind both kinds.
  const kb::term hh = free(Form::i), mm = free(Form::i), ss = free(Form::i), cc = var();
  EXPECT_EQ(call("time", list({hh, mm, ss, cc})), "s(\"\")");
  for (kb::term t : {hh, mm, ss, cc}) EXPECT_NE(show(h, t).find("i("), std::string::npos);
  // One free value among given ones is neither a reading nor a setting, hence the free-value
  // error; a list of three elements fails quietly instead.
  EXPECT_EQ(call("time", list({var(), i(10), i(0), i(0)})), "error 1040");
  EXPECT_EQ(call("time", list({i(10), i(0), i(0)})), "fail");
  EXPECT_EQ(call("time", list({i(25), i(0), i(0), i(0)})), "error 1114");
  EXPECT_EQ(call("date", list({i(2024), i(13), i(1)})), "error 1113");
  // The refused time and date have not moved the clock.
  EXPECT_EQ(b().clock.offset_ms(), 0);
  EXPECT_EQ(call("date", list({i(2031), i(2), i(28)})), "s(\"\")");
  EXPECT_EQ(call("time", list({i(9), i(8), i(7), i(6)})), "s(\"\")");
  const kb::term y = var(), mo = var(), d = var();
  EXPECT_EQ(call("date", list({y, mo, d})), "s(\"\")");
  // The time was set after the date, so this also shows that setting the time keeps the date.
  EXPECT_EQ(show(h, y) + show(h, mo) + show(h, d), "i(2031)i(2)i(28)");
  const kb::term h2 = var(), m2 = var();
  EXPECT_EQ(call("time", list({h2, m2, var(), var()})), "s(\"\")");
  // Seconds and hundredths are left out of the comparison, because the clock runs on from
  // 9:08:07.06 between the calls.
  EXPECT_EQ(show(h, h2) + show(h, m2), "i(9)i(8)");
  EXPECT_NE(b().clock.offset_ms(), 0);
}

TEST_F(Dispatch, WaitLengthIsStoredInHundredths) {
  dialogue::SessionState& st = session.dialogue().session();
  EXPECT_EQ(call("wait_t", list({r(0.005)})), "s(\"\")");
  // 0.005 seconds is half a hundredth, which rounds up to 1.
  EXPECT_EQ(st.first<dialogue::wait_t>()->hundredths, 1u);
  EXPECT_EQ(call("wait_t", list({s("abc")})), "fail");
  // A text fails without touching the length stored before.
  EXPECT_EQ(st.first<dialogue::wait_t>()->hundredths, 1u);
  EXPECT_EQ(call("wait_t", list({i(-2)})), "s(\"\")");
  EXPECT_EQ(st.first<dialogue::wait_t>()->hundredths, 0u);
  // 5e7 seconds would be 5,000,000,000 hundredths, more than the 4,294,967,295 that a 32-bit
  // unsigned count can hold.
  EXPECT_EQ(call("wait_t", list({r(5e7)})), "error 1031");
  EXPECT_EQ(st.count<dialogue::wait_t>(), 1u);
  EXPECT_EQ(call("wait", list({})), "s(\"\")");
  EXPECT_FALSE(st.contains<dialogue::wait_flag1>());
}

}  // namespace
}  // namespace velmor::builtins::testing

namespace velmor::builtins::testing {
namespace {

TEST_F(Dispatch, AskShowsTheInputDialogAndFailsOnCancel) {
  // The answers are queued and used up in order by the three dialogs that open: a long text, a
  // cancel (nullopt) and an empty text.
  session.dialogs.answerString(std::string(600, 'y'));
  session.dialogs.answerString(std::nullopt);
  session.dialogs.answerString("");
  // The answer is cut to 499 characters, so 101 of the 600 are dropped.
  EXPECT_EQ(call("ask", list({s("Title"), s("Your name?"), s("Tom")})), "s(\"" + std::string(499, 'y').append("\")"));
  const auto& q = session.dialogs.last();
  EXPECT_EQ(q.title, "Title");
  EXPECT_EQ(q.text, "Your name?");
  EXPECT_EQ(q.initial, "Tom");
  EXPECT_EQ(call("ask", list({s("T"), s("P"), s("D")})), "fail");
  // An empty answer is a success with an empty text; just the cancel above makes the call fail.
  EXPECT_EQ(call("ask", list({s("T"), s("P"), s("D")})), "s(\"\")");
  EXPECT_EQ(call("ask", list({s("T"), s("P")})), "fail");
  EXPECT_EQ(call("ask", list({s("T"), free(kb::Form::s), s("D")})), "error 1040");
  // The short list and the free prompt are turned away before a dialog opens, so five calls have
  // asked three times.
  EXPECT_EQ(session.dialogs.asked().size(), 3u);
}

}  // namespace
}  // namespace velmor::builtins::testing
