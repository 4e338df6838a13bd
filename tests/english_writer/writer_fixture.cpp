// The writer tests' sentences read from their facts notation.
#include "english_writer/writer_fixture.h"

namespace velmor::english::testing {

S WriterTest::sentence(const S& text) { return write_sent(term<grammar::sent>(text)); }

}  // namespace velmor::english::testing
