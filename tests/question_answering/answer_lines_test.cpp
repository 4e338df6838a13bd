// The lines of a question's answers, each read into the answer before it:
// an answer that differs from the one before in the texts of its names
// alone reads as a whole writing of it would, however long the names and
// wherever they stand, and an answer that differs otherwise between such
// answers leaves no trace in those after it.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_loop/dialogue.h"
#include "support/dialogue_harness.h"

namespace velmor {
namespace {

using testing::DialogueSession;

TEST(AnswerLines, AnswersThatDifferInNamesReadAsWrittenWhole) {
  const struct {
    const char* facts;
    const char* question;
    const char* file;
  } cases[] = {
      // The object's name longer, shorter, and the same length again.
      {"John likes Aro. John likes Maximilian. John likes Bek. John likes Cyd.", "Whom does John like?",
       " JOHN likes ARO.\n JOHN likes MAXIMILIAN.\n JOHN likes BEK.\n JOHN likes CYD.\n"},
      // The subject's name changes, the text after it moving with it.
      {"Aro likes Mary. Maximilian likes Mary. Bek likes Mary.", "Who likes Mary?",
       " ARO likes MARY.\n MAXIMILIAN likes MARY.\n BEK likes MARY.\n"},
      // Both names change, or one of them, from one answer to the next.
      {"Aro likes Bek. Maximilian likes Cyd. Maximilian likes Dorothea. Edo likes Dorothea.", "Who likes @Q?",
       " ARO likes BEK.\n MAXIMILIAN likes CYD.\n MAXIMILIAN likes DOROTHEA.\n EDO likes DOROTHEA.\n"},
      // Names of two words, one of them changed, and of one and three.
      {"John likes Ann Lee. John likes Bob Lee. John likes Bob Smith. John likes Cid. John likes Ann Zora Lee.",
       "Whom does John like?",
       " JOHN likes ANN LEE.\n JOHN likes BOB LEE.\n JOHN likes BOB SMITH.\n JOHN likes CID.\n"
       " JOHN likes ANN ZORA LEE.\n"},
      // A common noun between names: it is no name, and the names after it
      // are read against it.
      {"John likes Aro. John likes dogs. John likes Bek. John likes cats. John likes Maximilian.",
       "Whom does John like?",
       " JOHN likes ARO.\n JOHN likes dogs.\n JOHN likes BEK.\n JOHN likes cats.\n JOHN likes MAXIMILIAN.\n"},
      // The same answer twice.
      {"John likes Aro. John likes Aro. John likes Bek.", "Whom does John like?",
       " JOHN likes ARO.\n JOHN likes ARO.\n JOHN likes BEK.\n"},
      // A rule's head with its variables' values: names longer, shorter,
      // of two and three words.
      {"@X admires @Y if @X likes @Y. Aro likes Bek. Maximilian likes Bek. Ann Lee likes Bek. "
       "Ann Zora Lee likes Bek. Cid likes Bek.",
       "Who admires Bek?",
       " ARO admires BEK.\n MAXIMILIAN admires BEK.\n ANN LEE admires BEK.\n ANN ZORA LEE admires BEK.\n"
       " CID admires BEK.\n"},
      // A rule's answers between stored facts of the same verb, and a
      // common noun among their names.
      {"Edo admires Bek. @X admires @Y if @X likes @Y. Aro likes Bek. The old dog likes Bek. "
       "Maximilian likes Bek. Fay admires Bek.",
       "Who admires Bek?",
       " EDO admires BEK.\n ARO admires BEK.\n dog admires BEK.\n MAXIMILIAN admires BEK.\n"
       " FAY admires BEK.\n"},
      // The heads of two rules, the second's answers through the first.
      {"@X is an ancestor of @Y if @X is a parent of @Y. "
       "@X is an ancestor of @Y if @Z is a parent of @Y and @X is an ancestor of @Z. "
       "Maximilian is a parent of Cid. Ann Lee is a parent of Maximilian. Bo is a parent of Ann Lee.",
       "Who is an ancestor of Cid?",
       " MAXIMILIAN is ancestor of CID.\n ANN LEE is ancestor of CID.\n BO is ancestor of CID.\n"},
  };
  for (const auto& c : cases) {
    DialogueSession s;
    s.run(c.facts);
    s.run(c.question);
    EXPECT_EQ(s.answer_file(), c.file) << c.question << s.run_messages();
    EXPECT_EQ(s.answers(), s.answer_file()) << c.question;
  }
}

// A question's answers are formed in the line the question before left,
// its first answer from that one's last where they differ in names alone:
// questions of the same and of other shapes, in full and in short form,
// one after another, each read as a whole writing of it would.
TEST(AnswerLines, AQuestionAfterAnotherReadsAsWrittenWhole) {
  DialogueSession s;
  s.run(
      "Edo admires Bek. @X admires @Y if @X likes @Y. Aro likes Bek. Maximilian likes Bek. Bo likes Cid. "
      "Ann Lee likes Cid. John owns the old dog.");
  const auto short_answers = [&](bool on) {
    s.dialogue().session().remove_all<dialogue::flag>();
    if (on) s.dialogue().session().add(dialogue::flag{1, 1});
  };
  const struct {
    const char* question;
    bool short_form;
    const char* file;
  } asked[] = {
      {"Who admires Bek?", false, " EDO admires BEK.\n ARO admires BEK.\n MAXIMILIAN admires BEK.\n"},
      // The rule's first answer from the last before it, both names changed.
      {"Who admires Cid?", false, " BO admires CID.\n ANN LEE admires CID.\n"},
      // Stored facts of another verb, then one from the last before it.
      {"Who likes Bek?", false, " ARO likes BEK.\n MAXIMILIAN likes BEK.\n"},
      {"Who likes Cid?", false, " BO likes CID.\n ANN LEE likes CID.\n"},
      // Another shape, then the rule's answers after it.
      {"What does John own?", false, " JOHN owns old dog.\n"},
      {"Who admires Cid?", false, " BO admires CID.\n ANN LEE admires CID.\n"},
      // In short form between two full ones: the next full answer is
      // written whole, not from the short line.
      {"Who admires Bek?", true, " EDO\n ARO\n MAXIMILIAN\n"},
      {"Who admires Cid?", false, " BO admires CID.\n ANN LEE admires CID.\n"},
      // No answer, then the same question as before it.
      {"Who admires John?", false, "\n"},
      {"Who admires Cid?", false, " BO admires CID.\n ANN LEE admires CID.\n"},
  };
  for (const auto& a : asked) {
    short_answers(a.short_form);
    s.run(a.question);
    EXPECT_EQ(s.answer_file(), a.file) << a.question << s.run_messages();
    EXPECT_EQ(s.answers(), s.answer_file()) << a.question;
  }
}

}  // namespace
}  // namespace velmor
