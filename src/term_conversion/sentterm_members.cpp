// The members of a sentence part by tag (copy, move, destruction,
// comparison, the conversions from its alternatives), compiled once here for
// every file that makes, copies or compares one.
#include "term_conversion/conversion.h"

namespace velmor::conv {

VELMOR_TERM_DOMAIN_MEMBERS(sentterm, stsent, stsubjp, stpredp, stdirobj, stindirobj, stadv_m,
                           stnounp, stdeterm, stword)

}  // namespace velmor::conv
