// Terms as text in the facts layout: the one term writer and term reader.
//
// The layout, as a save writes it (no blanks):
//   integer      decimal, "-" for a negative value          12  -7
//   real         format_real ("%lg" convention)             2.5  1.0E+10  8
//   text/symbol  "..." with \n \r \" \\ escapes              "a \"b\""
//   char         '.' with \n \r \0 escapes, others as is     'x'  '\n'  '''
//   list         [a,b,...]                                   []  [1,2]
//   compound     name(arg,...); without arguments: name      rct(1,2,3,4)  flag
// A name begins with a letter or "_" and goes on with letters, digits and
// "_" (ASCII).
//
// A real whose value is whole is written without a point ("8") and reads
// back as an integer: the typed fact layer (fact_codec.h) turns an integer
// into a real where a field is declared real. Texts and symbols look alike;
// both read back as texts, and a field declared symbol takes a text. A
// Char is one byte; one multi-byte UTF-8 character in single quotes ('я')
// reads as a text of that character.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform_layer/core/runtime_error.h"
#include "platform_layer/facts/term.h"

namespace velmor::facts {

// A text that is not one term of the layout. line() and column() (1-based,
// the column counted in bytes) say where the reader stopped; what() says why.
// code() is core::kLimitCode when the text nests deeper than kMaxTermDepth,
// else core::kTermTextCode.
class TermSyntaxError : public core::RuntimeError {
 public:
  TermSyntaxError(int line, int column, const std::string& what,
                  int code = core::kTermTextCode)
      : core::RuntimeError(code, what), line_(line), column_(column) {}
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};

// Appends the text of `t` to `out`. Throws std::invalid_argument when a
// compound's name is not a name of the layout, and core::LimitError when
// `t` nests deeper than kMaxTermDepth (neither could be read back); `out`
// may then hold part of the text.
void write_term(const Term& t, std::string& out);
std::string write_term(const Term& t);

// Reads `text` as exactly one term; blanks (spaces, tabs, line ends) may
// stand between tokens and around the term. Throws TermSyntaxError.
Term read_term(std::string_view text);

}  // namespace velmor::facts
