// The import's line reader and HTML conversion, the value conversions and
// the small pieces of field recognition, each over a table of cases.
#include <gtest/gtest.h>

#include "record_db/import_run.h"

namespace velmor::record_db::import_detail {
namespace {

namespace st = ::velmor::state;

// One row of the table: the input, the settings it is read under and the lines expected. An empty
// html_state leaves the HtmlState at its defaults; the prefixes "bg:" and "leave:" each set one
// member of it.
struct LinesCase {
  const char* name;
  std::string input;                // the physical lines
  std::vector<std::string> rules;   // db_config facts
  std::vector<std::string> lines;   // what successive readln1 calls give
  std::string html_state = "";      // "bg:<colour>" starts colour tracking
};

// GoogleTest finds this overload by argument lookup and shows the case name on a failure; without
// it the struct would be printed as raw bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class LineReaderTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineReaderTest, ReadsTheLogicalLines) {
  const LinesCase& c = GetParam();
  st::DbConfig cfg;
  for (const std::string& r : c.rules) ASSERT_TRUE(cfg.consult_text(r, "db.cfg").ok()) << r;
  st::HtmlSymbols symbols;
  // The order of the two entities matters to entities_in_table_order: "&amp;lt;" first becomes
  // "&lt;" through the first entry, and the second entry then turns that into "<".
  ASSERT_TRUE(symbols.consult_text("html_symb(\"&amp;\",\"&\")\nhtml_symb(\"&lt;\",\"<\")\n", "import.cfg").ok());
  ImportInput in(c.input);
  HtmlState html;
  // Sets only the flag. The colour to hide comes from the BGCOLOR in the input, as in
  // background_colour_hides.
  if (c.html_state.starts_with("bg:")) html.chk_bgcolor_flag = true;
  // Drops the six characters of the prefix, so "leave:<BR>" keeps the tag "<BR>". The match is
  // exact: "<br>" is still removed.
  if (c.html_state.starts_with("leave:")) html.leave_flag = c.html_state.substr(6);
  LineReader reader(cfg, symbols, in, html);
  // The loop below ends at nullopt alone, so an empty line is collected as "" and counts in the
  // comparison.
  std::vector<std::string> got;
  while (auto line = reader.readln1()) got.emplace_back(*line);
  EXPECT_EQ(got, c.lines);
}

const std::string kHtml = "inp_format(\"html\")";
// Drops a line that became empty by losing its tags, but not one that was empty in the input:
// "<P>", "" and "Text" give "" and "Text". A tag-only line at the end of the file has no line
// after it to go on to and still comes back as "".
const std::string kSkip = "html_skip_empty_lines";

// Hidden text is replaced by as many spaces as it had characters, six for "hidden", so what
// follows keeps its column. The last line is returned with or without a newline after it, and a
// final newline adds no extra line. The function at the end makes each case name part of a test
// name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Html, LineReaderTest,
    ::testing::Values(
        LinesCase{"text_input_untouched", "<B>x</B> &amp;\n\nlast", {}, {"<B>x</B> &amp;", "", "last"}},
        LinesCase{"tags_and_entities", "Title: <B>Tcp</B> &amp; more\n", {kHtml}, {"Title: Tcp & more"}},
        LinesCase{"entities_in_table_order", "&amp;lt; &lt;\n", {kHtml}, {"< <"}},
        LinesCase{"tag_only_line_kept", "<P>\nText\n", {kHtml}, {"", "Text"}},
        LinesCase{"tag_only_line_skipped", "<P>\n\nText\n<P>\n", {kHtml, kSkip}, {"", "Text", ""}},
        LinesCase{"tag_over_two_lines", "Name <A\nHREF=x>Smith\n", {kHtml}, {"Name Smith"}},
        LinesCase{"head_skipped", "<HEAD>\n<TITLE>x</TITLE>\n</HEAD>rest\nBody\n", {kHtml}, {"", "Body"}},
        LinesCase{"head_skipped_to_next_text", "<HEAD>\n<TITLE>x</TITLE>\n</HEAD>rest\nBody\n", {kHtml, kSkip},
                  {"Body"}},
        LinesCase{"lower_case_head_is_a_tag", "<head><title>x</title></head>\n", {kHtml}, {"x"}},
        // A longer tag name is no head: the rest of the file stays.
        LinesCase{"header_tag_is_no_head", "<HEADER>a\nb\n", {kHtml}, {"a", "b"}},
        // A "<" that opens no tag is text.
        LinesCase{"less_than_is_text", "a < b\nc <= d\n", {kHtml}, {"a < b", "c <= d"}},
        LinesCase{"hidden_colour_blanked", "Title: <FONT COLOR=\"#FFFFFF\">hidden</FONT> visible\n",
                  {kHtml, "reject_color(\"#FFFFFF\")"}, {"Title: " + std::string(6, ' ') + " visible"}},
        LinesCase{"colour_compared_exactly", "Title: <FONT COLOR=\"#ffffff\">hidden</FONT> visible\n",
                  {kHtml, "reject_color(\"#FFFFFF\")"}, {"Title: hidden visible"}},
        LinesCase{"hidden_text_must_end_on_its_line", "<FONT COLOR=\"#FFFFFF\">hidden\n</FONT>x\n",
                  {kHtml, "reject_color(\"#FFFFFF\")"}, {"hidden", "x"}},
        LinesCase{"font_closed_before_its_tag_ends", "<FONT COLOR=\"#FFFFFF\"</FONT>>x\n",
                  {kHtml, "reject_color(\"#FFFFFF\")"}, {">x"}},
        LinesCase{"background_colour_hides", "<BODY BGCOLOR=\"#000080\">\n<FONT COLOR=\"#000080\">x</FONT>y\n",
                  {kHtml, "html_skip_spaces"}, {"", "y"}, "bg:"},
        LinesCase{"kept_tag", "a<BR>b\na<br>b\n", {kHtml}, {"a<BR>b", "ab"}, "leave:<BR>"},
        LinesCase{"leading_spaces_removed", "  <B> x</B>\t\n", {kHtml, "html_skip_spaces"}, {"x\t"}},
        LinesCase{"open_tag_at_end_of_file", "x <A HREF\n", {kHtml}, {"x "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, SkipsEmptyLinesAndTablesToTheNextLine) {
  st::DbConfig cfg;
  st::HtmlSymbols symbols;
  ImportInput in("\n\nA\n<TR><TD>x\n</TABLE>\nX\n");
  HtmlState html;
  LineReader reader(cfg, symbols, in, html);
  reader.skip_emplines();
  EXPECT_EQ(reader.readln1(), "A");
  // Skips to the end of the line that holds the searched text, not just past the text: the ">"
  // after "</TABLE" is dropped too, and "X" is the next line read.
  reader.skip_raw_past("</TABLE");
  EXPECT_EQ(reader.readln1(), "X");
  reader.skip_emplines();  // at the end it stays at the end
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(reader.readln1(), std::nullopt);
}

// ---- Values ----

struct DateCase {
  std::string field;
  std::string value;
  std::string expected;
  // Every row below keeps the default, so each also checks that no warning is given; the next test
  // covers the values that warn.
  bool warned = false;
};

TEST(ValueConversion, LaysOutDatesByPosition) {
  st::DbConfig cfg;
  cfg.add(st::conversion{"date", "date"});
  // The first number is the width the value is padded to; then come three pairs of position,
  // counted from 1, and length. "12/31/1999" gives 4 characters from 7, "1999", 2 from 1, "12",
  // and 2 from 4, "31". "5/3/1999" is padded with two spaces to 10, and the same cuts give "99  ",
  // "5/" and "/1".
  cfg.add(st::conv_date_par{10, 7, 4, 1, 2, 4, 2, "%s-%s-%s"});
  const std::vector<DateCase> cases = {
      {"date", "12/31/1999", "1999-12-31"},
      {"date", "5/3/1999", "99  -5/-/1"},  // cut by position only
      {"date", "12/31/1999 AD", "1999-12-31"},
      {"date", "", ""},  // no date: nothing to lay out
      {"Date", "12/31/1999", "12/31/1999"},
      {"title", "12/31/1999", "12/31/1999"},
  };
  for (const DateCase& c : cases) {
    std::string warning;
    // The field name must equal the configured one exactly, so "Date" passes through unconverted.
    EXPECT_EQ(conv_value(cfg, c.field, c.value, &warning), c.expected) << c.field << " " << c.value;
    EXPECT_EQ(!warning.empty(), c.warned) << c.value;
  }
}

TEST(ValueConversion, AValueOrFormatTheLayoutCannotTakeStaysWithAWarning) {
  // The layouts differ in their first two numbers and their format; the
  // rest is 4, 1, 2, 4, 2 in each.
  const struct {
    unsigned p1, p2;
    const char* format;
    const char* value;
  } cases[] = {
      {6, 7, "%s-%s-%s", "5/3/99"},       // part 1 past the padded value
      {10, 0, "%s-%s-%s", "12/31/1999"},  // position 0
      {10, 7, "%s-%s", "12/31/1999"},     // too few placeholders
      {10, 7, "%s%s%s%n", "12/31/1999"},  // too many
  };
  for (const auto& c : cases) {
    // A new configuration for each row, so that no layout of an earlier row is left to be found
    // first.
    st::DbConfig cfg;
    cfg.add(st::conversion{"date", "date"});
    cfg.add(st::conv_date_par{c.p1, c.p2, 4, 1, 2, 4, 2, c.format});
    std::string warning;
    // A failed layout gives back the whole value unchanged, never a partly converted one, and says
    // so only through the warning.
    EXPECT_EQ(conv_value(cfg, "date", c.value, &warning), c.value) << c.format;
    EXPECT_FALSE(warning.empty()) << c.format;
  }
  st::DbConfig cfg;
  cfg.add(st::conversion{"date", "number"});
  cfg.add(st::conv_date_par{10, 7, 4, 1, 2, 4, 2, "%s-%s-%s"});
  // The layout is present but the conversion kind is not "date", so the value stays; the warning
  // pointer may be null here.
  EXPECT_EQ(conv_value(cfg, "date", "12/31/1999", nullptr), "12/31/1999");
}

TEST(ValueConversion, FormatPlaceholdersTakeWidthAndPrecision) {
  // "%4s" pads "b" on the left, "%-4s" pads "c" on the right, "%.1s" cuts "dd" to "d", and the
  // lone "%" at the end still takes the fifth part, "e".
  EXPECT_EQ(format_parts("%s/%4s|%-4s|%.1s%", {"a", "b", "c", "dd", "e"}), "a/   b|c   |de");
  // The part is laid out as text even for "d": printf would give leading zeros for this precision,
  // here they are spaces.
  EXPECT_EQ(format_parts("%10.10d", {"7"}), "         7");
  // The number of placeholders must match the number of parts; otherwise there is no result.
  EXPECT_EQ(format_parts("no placeholder", {"x"}), std::nullopt);
}

TEST(SourceLine, IsCutAtItsFirstBarUntrimmed) {
  // "x|" and a line without a bar both give an empty second part, so the result does not tell
  // whether a bar was there.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"Vol. 12, no. 3|45-67", "Vol. 12, no. 3", "45-67"},
      {"A|B|C", "A", "B|C"},
      {"|x", "", "x"},
      {"x|", "x", ""},
      {"no bar", "no bar", ""},
      {" a | b ", " a ", " b "},
  };
  for (const auto& [line, first, second] : cases)
    EXPECT_EQ(parse_source(line), std::pair(first, second)) << line;
}

TEST(Thesaurus, FirstEntryWinsInBothDirections) {
  st::FieldSynonyms syn;
  // "au" has two targets and "authors" has two sources, so each direction has a later entry that
  // must lose. A name with no entry, or in another case, is returned as it was given.
  syn.add(st::field_syn{"au", "authors"});
  syn.add(st::field_syn{"au", "editors"});
  syn.add(st::field_syn{"a1", "authors"});
  EXPECT_EQ(get_field_syn(syn, "au"), "authors");
  EXPECT_EQ(get_field_syn(syn, "AU"), "AU");
  EXPECT_EQ(get_field_name(syn, "authors"), "au");
  EXPECT_EQ(get_field_name(syn, "title"), "title");
}

TEST(ImportMask, IsHtmlOnlyForTheHtmlFormat) {
  st::DbConfig cfg;
  EXPECT_EQ(make_imp_mask(cfg), "*.txt");
  // The format is compared exactly: "HTML" leaves the text mask in place, and only "html" switches
  // it.
  cfg.add(st::inp_format{"HTML"});
  EXPECT_EQ(make_imp_mask(cfg), "*.txt");
  cfg.add(st::inp_format{"html"});
  EXPECT_EQ(make_imp_mask(cfg), "*.htm");
}

// The Import dialog offers the formats the shipped settings read; the
// database's input format comes first.
TEST(ImportMask, TheFileDialogOffersRisEndNoteAndHtmlFiles) {
  st::DbConfig cfg;
  // Captures cfg by reference and builds the request anew on each call, so the second call sees
  // the format added in between.
  auto patterns = [&] {
    std::vector<std::string> out;
    for (const gui::FileFilter& f : make_imp_request(cfg).filters) out.push_back(f.pattern);
    return out;
  };
  EXPECT_EQ(patterns(), (std::vector<std::string>{"*.txt", "*.ris", "*.enw", "*.htm;*.html", "*.*"}));
  cfg.add(st::inp_format{"html"});
  // The HTML filter moves to the front instead of being added again, so there are still five.
  EXPECT_EQ(patterns(), (std::vector<std::string>{"*.htm;*.html", "*.txt", "*.ris", "*.enw", "*.*"}));
  EXPECT_EQ(make_imp_request(cfg).initial_name, "*.htm");
}

}  // namespace
}  // namespace velmor::record_db::import_detail
