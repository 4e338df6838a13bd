// The tokenizer: the next-token step, strings, calls, proper names,
// variables, words with their readings, and tokl.
#include "grammar/tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>

#include "platform_layer/core/text_case.h"

namespace velmor::grammar {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool digit_at(std::string_view t, std::size_t i) { return i < t.size() && is_digit(t[i]); }

// After a run of digits at `i`: does a real number go on here?
bool real_follows(std::string_view t, std::size_t i) {
  if (i >= t.size() || (t[i] != '.' && t[i] != 'e' && t[i] != 'E')) return false;
  return digit_at(t, i + 1) || (i + 1 < t.size() && t[i + 1] == '-' && digit_at(t, i + 2));
}

std::size_t skip_digits(std::string_view t, std::size_t i) {
  while (digit_at(t, i)) ++i;
  return i;
}

std::size_t number_end(std::string_view t, std::size_t i) {
  i = skip_digits(t, i);
  if (!real_follows(t, i)) return i;
  if (t[i] == '.' && digit_at(t, i + 1)) i = skip_digits(t, i + 1);
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
    if (digit_at(t, j)) i = skip_digits(t, j);
  }
  return i;
}

bool is_name(std::string_view tok) { return !tok.empty() && is_letter(tok[0]); }

// A number token that no real holds: is it above the largest real? Else it
// is below the smallest one. Decided by where its first significant digit
// stands (digits before the point, or zeros after it) plus its exponent.
bool above_reals(std::string_view tok) {
  std::string_view mantissa = tok.substr(0, tok.find_first_of("eE"));
  long long exponent = 0;
  if (mantissa.size() < tok.size()) {
    std::string_view e = tok.substr(mantissa.size() + 1);
    if (!e.empty() && e[0] == '+') e.remove_prefix(1);
    auto [p, ec] = std::from_chars(e.data(), e.data() + e.size(), exponent);
    if (ec == std::errc::result_out_of_range) return e[0] != '-';
  }
  std::string_view whole = mantissa.substr(0, mantissa.find('.'));
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  long long first = static_cast<long long>(whole.size());
  if (first == 0 && whole.size() < mantissa.size()) {
    std::string_view fraction = mantissa.substr(mantissa.find('.') + 1);
    first = -static_cast<long long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
  }
  return first + exponent > 0;
}

// The number a whole token reads as: i(N) when it fits a 32-bit integer,
// else r(X); nullopt when the token is no number, or when it is a number
// too large for a real (then `too_large` is set). A number too small for a
// real reads as r(0), the real nearest to it.
std::optional<onetok> number_token(std::string_view tok, bool negate, bool& too_large) {
  too_large = false;
  if (tok.empty() || !is_digit(tok[0])) return std::nullopt;
  std::int64_t n = 0;
  auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), n);
  if (ec == std::errc() && p == tok.data() + tok.size()) {
    if (negate) n = -n;
    if (n >= INT32_MIN && n <= INT32_MAX) return onetok::i{static_cast<std::int32_t>(n)};
  }
  double x = 0;
  auto [q, ec2] = std::from_chars(tok.data(), tok.data() + tok.size(), x);
  if (ec2 == std::errc::result_out_of_range && q == tok.data() + tok.size()) {
    if (above_reals(tok)) {
      too_large = true;
      return std::nullopt;
    }
    x = 0;
  } else if (ec2 != std::errc() || q != tok.data() + tok.size()) {
    return std::nullopt;
  }
  return onetok::r{negate ? -x : x};
}

// A token as a scan error shows it: whole when short, else its first
// kEchoBytes bytes (never half a character) and "...".
constexpr std::size_t kEchoBytes = 40;
std::string echo(std::string_view tok) {
  if (tok.size() <= kEchoBytes) return std::string(tok);
  std::size_t cut = kEchoBytes;
  while (cut > 0 && (static_cast<unsigned char>(tok[cut]) & 0xC0) == 0x80) --cut;
  return std::string(tok.substr(0, cut)) + "...";
}

sterm as_sterm(const onetok& t) {
  if (const auto* i = t.get_if<onetok::i>()) return sterm::i{i->value};
  return sterm::r{t.as<onetok::r>().value};
}

// The punctuation and operator tokens that stand for themselves.
std::optional<onetok> punctuation(std::string_view tok) {
  if (tok.size() == 1) {
    switch (tok[0]) {
      case '(': return onetok::lpar{};
      case ')': return onetok::rpar{};
      case '+': return onetok::plus{};
      case '-': return onetok::minus{};
      case '*': return onetok::mult{};
      case '/': return onetok::div{};
      case '=': return onetok::equal{};
      case ',': return onetok::comma{};
      case '.': return onetok::fullstop{};
      case '?': return onetok::questionmark{};
      case '!': return onetok::exclmmark{};
      case ';': return onetok::semicolon{};
      case ':': return onetok::colon{};
      case '|': return onetok::eol{};
      default: break;
    }
  }
  if (tok == "not") return onetok::no{};
  if (tok == "nt") return onetok::nt{};
  return std::nullopt;
}

// The state of one tokl call.
class Scanner {
 public:
  Scanner(int pos, std::string_view text, WordSource& dict, SentenceReadings& readings,
          core::OutputRouter& out)
      : pos_(pos), text_(text), dict_(dict), readings_(readings), out_(out) {}

  TokenizeResult run() {
    // Room for the tokens of a sentence of words of a few letters each, so
    // that the lists seldom grow while they are read.
    const std::size_t room = text_.size() / 3 + 2;
    result_.tokens.reserve(room);
    result_.offsets.reserve(room);
    std::size_t cursor = 0;
    while (auto ft = next_token(text_, cursor)) {
      std::optional<std::size_t> next = classify(*ft);
      if (!next) return std::move(result_);
      cursor = *next;
    }
    return std::move(result_);
  }

 private:
  std::string_view piece(FrontToken ft) const { return text_.substr(ft.begin, ft.end - ft.begin); }
  int offset_of(std::size_t index) const { return pos_ + static_cast<int>(index); }

  std::size_t emit(onetok tok, std::size_t begin, std::size_t next) {
    result_.tokens.push_back(std::move(tok));
    result_.offsets.push_back(offset_of(begin));
    return next;
  }

  // Writes the message; the first error of a construct decides the offset.
  void scan_error(std::string_view message, std::size_t at) {
    if (result_.status != TokenizeResult::Status::scan_error) {
      result_.status = TokenizeResult::Status::scan_error;
      result_.error_offset = offset_of(at);
    }
    std::string line = "\n";
    line += message;
    out_.write(line);
  }

  std::optional<std::size_t> classify(FrontToken ft) {
    std::string_view tok = piece(ft);
    if (tok == ">" || tok == "<") {
      bool eq = ft.end < text_.size() && text_[ft.end] == '=';
      onetok t = tok == ">" ? (eq ? onetok(onetok::ge{}) : onetok(onetok::greater{}))
                            : (eq ? onetok(onetok::le{}) : onetok(onetok::less{}));
      return emit(std::move(t), ft.begin, ft.end + (eq ? 1 : 0));
    }
    if (auto p = punctuation(tok)) return emit(std::move(*p), ft.begin, ft.end);
    bool too_large = false;
    if (auto n = number_token(tok, false, too_large)) return emit(std::move(*n), ft.begin, ft.end);
    if (too_large) {
      scan_error(std::string(kNumberTooLarge) + echo(tok), ft.begin);
      return std::nullopt;
    }
    if (tok == "\"") return string_token(ft);
    if (tok == "_") return call(ft, false);
    if (is_name(tok) && core::starts_upper(tok)) {
      // "I" is written in capitals wherever it stands: the pronoun, and no
      // word of a name.
      if (tok == "I") return word(ft);
      return proper_name(ft);
    }
    if (tok == "@") return variable(ft);
    if (tok == "#") return call(ft, true);
    if (is_name(tok)) return word(ft);
    // A character that is no token of the language: reported, not offered
    // to the add-word dialogue.
    scan_error(std::string(kStrayCharacter) + echo(tok), ft.begin);
    return std::nullopt;
  }

  std::optional<std::size_t> string_token(FrontToken ft) {
    auto s = scan_str('"', text_.substr(ft.end));
    if (!s) {
      scan_error(kQuotesNotClosed, ft.begin);
      return std::nullopt;
    }
    return emit(onetok::s{std::move(s->str)}, ft.begin, ft.end + s->close + 1);
  }

  // The words of a proper name, the last word first: gathered in reading
  // order and turned round once, so that a long run of capitalised words
  // costs time in proportion to its length.
  std::optional<std::size_t> proper_name(FrontToken ft) {
    stringlist names{core::to_upper(piece(ft))};
    std::size_t end = ft.end;
    while (auto next = next_token(text_, end)) {
      std::string_view w = piece(*next);
      if (!is_name(w) || !core::starts_upper(w) || w == "I") break;
      names.push_back(core::to_upper(w));
      end = next->end;
    }
    std::reverse(names.begin(), names.end());
    return emit(onetok::p{std::move(names)}, ft.begin, end);
  }

  std::optional<std::size_t> variable(FrontToken ft) {
    auto name_tok = next_token(text_, ft.end);
    if (!name_tok || !is_name(piece(*name_tok))) {
      // The rest of the sentence would otherwise be dropped unread.
      scan_error(kVariableSyntax, ft.begin);
      return std::nullopt;
    }
    std::string_view name = piece(*name_tok);
    if (name[0] >= 'a' && name[0] <= 'z') {
      std::size_t k = 0;
      while (k < name.size() && ((name[k] >= 'a' && name[k] <= 'z') || is_digit(name[k]))) ++k;
      return emit(onetok::f{"@" + core::to_upper(name.substr(k)), std::string(name.substr(0, k))},
                  ft.begin, name_tok->end);
    }
    return emit(onetok::v{"@" + core::to_upper(name)}, ft.begin, name_tok->end);
  }

  // Whether the text from `at` is "@Name )": one variable and the closing
  // bracket.
  bool lone_variable_call(std::size_t at) const {
    auto at_sign = next_token(text_, at);
    if (!at_sign || piece(*at_sign) != "@") return false;
    auto name = next_token(text_, at_sign->end);
    if (!name || !is_name(piece(*name))) return false;
    auto close = next_token(text_, name->end);
    return close && piece(*close) == ")";
  }

  // "#name(...)" or "_name(...)": `ft` is the "#" or "_".
  std::optional<std::size_t> call(FrontToken ft, bool is_fun) {
    const std::string_view kind = is_fun ? kFunctionSyntax : kPredicateSyntax;
    const std::string mark = is_fun ? "#" : "_";
    std::string name;
    // The message names the call and what was wrong in it.
    auto fail = [&](const std::string& what) -> std::optional<std::size_t> {
      scan_error(std::string(kind) + (name.empty() ? std::string(":") : " " + mark + name + ":") + " " + what + ".",
                 ft.begin);
      return std::nullopt;
    };
    auto name_tok = next_token(text_, ft.end);
    if (!name_tok) return fail("a name must follow \"" + mark + "\"");
    name = core::to_lower(piece(*name_tok));
    auto after = next_token(text_, name_tok->end);
    if (!after) return fail("the sentence ends after its name");
    auto make = [&](sterml args) -> onetok {
      if (is_fun) return onetok::fun{name, std::move(args)};
      return onetok::pred{name, std::move(args)};
    };
    if (piece(*after) != "(") return emit(make({}), ft.begin, name_tok->end);
    // #num(...) carries an arithmetic expression: its bracket is read as
    // ordinary tokens. A lone variable in it is the call of the count fold
    // ("Calculate #num(@X); ..."), read as any call is.
    if (name == "num" && !lone_variable_call(after->end)) return emit(make({}), ft.begin, after->end);
    sterml args;
    std::size_t cursor = after->end;
    bool too_large = false;
    while (true) {
      auto item = next_token(text_, cursor);
      if (!item) return fail("\")\" is missing after its arguments");
      std::string_view t = piece(*item);
      cursor = item->end;
      if (t == ")") break;
      if (t == ",") continue;
      if (t == "@") {
        auto name_of_var = next_token(text_, cursor);
        if (!name_of_var || !is_name(piece(*name_of_var))) return fail("\"@\" must be followed by a variable's name");
        args.push_back(sterm::v{"@" + core::to_upper(piece(*name_of_var))});
        cursor = name_of_var->end;
      } else if (t == "\"") {
        auto s = scan_str('"', text_.substr(cursor));
        if (!s) {
          // The string's own message says what was wrong; the caret goes
          // to the call.
          scan_error(kQuotesNotClosed, ft.begin);
          return std::nullopt;
        }
        args.push_back(sterm::s{std::move(s->str)});
        cursor += s->close + 1;
      } else if (auto n = number_token(t, false, too_large)) {
        args.push_back(as_sterm(*n));
      } else if (too_large) {
        scan_error(std::string(kNumberTooLarge) + echo(t), ft.begin);
        return std::nullopt;
      } else if (t == "-") {
        auto num = next_token(text_, cursor);
        std::optional<onetok> n2;
        if (num) n2 = number_token(piece(*num), true, too_large);
        if (too_large) {
          scan_error(std::string(kNumberTooLarge) + echo(piece(*num)), ft.begin);
          return std::nullopt;
        }
        if (!n2) return fail("\"-\" must be followed by a number");
        args.push_back(as_sterm(*n2));
        cursor = num->end;
      } else {
        return fail("\"" + echo(t) + "\" cannot stand among its arguments, which are numbers, strings and variables "
                    "separated by commas");
      }
    }
    return emit(make(std::move(args)), ft.begin, cursor);
  }

  std::optional<std::size_t> word(FrontToken ft) {
    std::string_view typed = piece(ft);
    std::string lower = core::to_lower(typed);
    while (true) {
      const std::vector<lexicon::Reading>& found = dict_.lookup(lower);
      if (!found.empty()) {
        for (const auto& r : found) readings_.add_tw(lower, r);
        return emit(onetok::t{std::move(lower)}, ft.begin, ft.end);
      }
      readings_.add_tw(Tw{lower, lower, lexicon::Part::simple(lexicon::PartKind::unknown), 0});
      std::string line = "\n";
      line += kUnknownWord;
      line += typed;
      out_.write(line);
      if (!dict_.add_word(typed)) {
        result_.status = TokenizeResult::Status::refused;
        result_.error_offset = offset_of(ft.begin);
        return std::nullopt;
      }
    }
  }

  int pos_;
  std::string_view text_;
  WordSource& dict_;
  SentenceReadings& readings_;
  core::OutputRouter& out_;
  TokenizeResult result_;
};

}  // namespace

std::optional<FrontToken> next_token(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size() && is_white(text[i])) ++i;
  if (i >= text.size()) return std::nullopt;
  std::size_t end = i + 1;
  if (is_digit(text[i])) {
    end = number_end(text, i);
  } else if (is_letter(text[i])) {
    while (end < text.size() && (is_letter(text[end]) || is_digit(text[end]) || text[end] == '_'))
      ++end;
  }
  return FrontToken{i, end};
}

std::optional<std::size_t> search_ch(char c, std::string_view text, std::size_t start) {
  std::size_t k = text.find(c);
  if (k == std::string_view::npos) return std::nullopt;
  return start + k;
}

std::optional<ScannedString> scan_str(char quote, std::string_view text) {
  std::size_t close = 0;
  for (;; ++close) {
    close = text.find(quote, close);
    if (close == std::string_view::npos) return std::nullopt;
    if (close == 0 || text[close - 1] != '\\') break;
  }
  ScannedString s;
  s.close = close;
  for (std::size_t k = 0; k < close; ++k) {
    if (text[k] == '\\' && k + 1 < close) {
      ++s.escapes;
      ++k;
    }
    s.str += text[k];
  }
  return s;
}

TokenizeResult tokl(int pos, std::string_view text, WordSource& dict, SentenceReadings& readings,
                    core::OutputRouter& out) {
  return Scanner(pos, text, dict, readings, out).run();
}

TokenizeResult first_word_apart(const TokenizeResult& as_typed, int pos, std::string_view text) {
  TokenizeResult out = as_typed;
  split_first_word(out, pos, text);
  return out;
}

FirstWordSplit split_first_word(TokenizeResult& as_typed, int pos, std::string_view text) {
  const FrontToken first = *next_token(text, 0);
  std::string lower = core::to_lower(text.substr(first.begin, first.end - first.begin));
  onetok word = lower == "not" ? onetok(onetok::no{}) : onetok(onetok::t{std::move(lower)});
  FirstWordSplit split;
  // The name's words stand last word first: the first word is its last.
  stringlist& names = std::get<onetok::p>(as_typed.tokens[0].alt).names;
  if (names.size() < 2) {
    split.name = std::exchange(as_typed.tokens[0], std::move(word));
    return split;
  }
  split.alone = false;
  split.first = std::move(names.back());
  names.pop_back();
  as_typed.tokens.insert(as_typed.tokens.begin(), std::move(word));
  as_typed.offsets.insert(as_typed.offsets.begin() + 1, pos + static_cast<int>(next_token(text, first.end)->begin));
  return split;
}

void join_first_word(TokenizeResult& apart, FirstWordSplit&& split) {
  if (split.alone) {
    apart.tokens[0] = std::move(split.name);
    return;
  }
  apart.tokens.erase(apart.tokens.begin());
  apart.offsets.erase(apart.offsets.begin() + 1);
  std::get<onetok::p>(apart.tokens[0].alt).names.push_back(std::move(split.first));
}

}  // namespace velmor::grammar
