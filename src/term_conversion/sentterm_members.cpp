// The copy, move, destruction and comparison of a sentence part by tag,
// compiled once here for every file that copies or compares one.
#include "term_conversion/conversion.h"

namespace velmor::conv {

VELMOR_TERM_DOMAIN_MEMBERS(sentterm)

}  // namespace velmor::conv
