// The reaction tests' stand-ins for question answering and the execution of
// orders.
#include "reaction/reaction_fixture.h"

namespace velmor::testing {

bool FakeQuestions::query_kb(dialogue::Dialogue&, const grammar::sent& q) {
  asked.push_back(grammar::to_text(q));
  return answer;
}

void FakeQuestions::know_about(dialogue::Dialogue& d, const grammar::nounp1& np) {
  about.push_back(grammar::to_text(np));
  d.write_stream(" known.\n");
}

std::string FakeExecution::execute(dialogue::Dialogue& d, const grammar::sent& s) {
  executed.push_back(grammar::to_text(s));
  return step ? step(d, s) : std::string("OK.");
}

}  // namespace velmor::testing
