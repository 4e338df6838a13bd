// The dictionary source format: a reviewable text from which the dictionary
// builder makes "fdic.prt" and "fdic.dic".
//
// FORMAT (UTF-8 text, one entry a line)
//
//   BASE <TAB> PART [<TAB> REF REF ...]
//
// Fields are separated by a tab; any run of blanks and tabs is accepted as
// a separator too. Empty lines and lines whose first non-blank character is
// '#' are ignored, and a field beginning with '#' starts a comment that runs
// to the end of the line. Line ends LF, CRLF and CR are all accepted.
//
// BASE  the base word, stored as the key in full. It must be lower-case
//       (no ASCII capital) and hold no blank; at most kMaxKeyBytes bytes.
// PART  one of:  v  n  adj  adv  pre  c  pt  art(TEXT)  pro(TEXT)  name
//       TEXT may be written bare or in double quotes: pro(rel) and
//       pro("rel") are the same; pro() is the empty group. No blank inside.
//       "name" is no part of speech: it puts BASE in the dictionary's list
//       of proper names (a capitalised first word that is one reads as the
//       name), and gives the word no reading.
// REF   one of, in any order (only for v, n, adj, adv):
//       K=FORM  the true form number K of the word is FORM (K from 2 to 5
//               for verbs, 2 to 9 for "be", 2 for nouns, 2 and 3 for
//               adjectives and adverbs). Several K=FORM for one K are
//               allowed: the first is the form the program generates, the
//               others are recognised too (far: 2=farther 2=further).
//       -K      form K does not exist (K from 1 up; -1 removes the base
//               form itself, e.g. a noun used only in the plural).
//       dbl     the final consonant is doubled before ed/ing (verbs) and
//               er/est (adjectives).
//
// Examples (all accepted):
//   run	v	2=ran 4=run dbl
//   be	v	2=was 3=being 4=been 5=is 6=am 7=are 8=was 9=were
//   must	v	-2 -3 -4 -5
//   who	pro(rel)
//   the	art(def)
//   child	n	2=children
//   stop	v	dbl
//   good	adj	2=better 3=best
//   bob	name
//
// MEANING. The builder never copies an anomaly list from the source: it
// computes it against the program's own form rules, so the two cannot
// disagree. For each form K of the entry:
//   - "-K" gives the element K (code 0: absent);
//   - K=FORM whose first FORM differs from what the rules make gives the
//     element 256+K and one irregular record per FORM, in source order;
//     when the first FORM equals the rule's form no element is set and any
//     further, different FORMs become recognition-only records;
//   - for a verb the rule's participle 2 (K=4) is the rule's past, so
//     "run v 2=ran 4=run" needs both 258 and 260, and "find v 2=found
//     4=found" too.
// Doubling (512) is set by "dbl", and also when a reference form is what
// the rules make only with doubling (stop v 2=stopped gives [512]).
// The list is ascending, so 512 comes last; for "be" it comes out as
// [258,259,260,261,262,263,264,265].
// Several lines for one base are several readings of it, stored in source
// order: put first the reading that should be met first (the modal "can"
// before the verb "to can"). Two lines with the same base and the same
// computed part are an error.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/part.h"

namespace velmor::lexicon {

// Longest key (base word or form, in bytes) the dictionary trees hold.
inline constexpr std::size_t kMaxKeyBytes = 64;

// One reference form K=FORM of a source line.
struct SourceForm {
  int form_no = 0;
  std::string form;
  friend bool operator==(const SourceForm&, const SourceForm&) = default;
};

// One parsed source line: the base, the part kind with its text (art/pro)
// and the references as written. The anomaly list of `part` is empty; the
// builder computes it (see compute_entry).
struct SourceEntry {
  std::string base;
  Part part;
  std::vector<SourceForm> forms;  // in source order
  std::vector<int> absent;        // the K of each "-K", in source order
  bool dbl = false;
  bool name = false;  // a proper name of the names list; `part` is unknown
  int line = 0;       // 1-based line number in its source
};

// A malformed source: the message names the source and the line.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a whole source text. `name` is used in messages ("fixture.src:12:
// unknown part 'verb'"). Throws SourceError at the first malformed line.
std::vector<SourceEntry> parse_dic_source(std::string_view text, const std::string& name);

// Parses one line; returns false for an empty or comment line.
// Throws SourceError (with `name` and `line_no`) for a malformed line.
bool parse_dic_source_line(std::string_view line, const std::string& name, int line_no,
                           SourceEntry& out);

// An entry as it is stored: the part with its computed anomaly list and
// the irregular records a(base, part, FormNo, Form), in storing order
// (form number, then source order).
struct ComputedEntry {
  std::string base;
  Part part;
  std::vector<SourceForm> records;
  bool name = false;  // a proper name: stored in the names list, no reading
};

class LetterClasses;

// Computes the anomaly list and the records of one entry against the
// form rules under `letters` (see MEANING above). Throws SourceError
// (naming `name` and the entry's line) when a form is both given and
// marked absent.
ComputedEntry compute_entry(const SourceEntry& entry, const LetterClasses& letters,
                            const std::string& name);

}  // namespace velmor::lexicon
