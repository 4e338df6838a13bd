// The draw built-in: its forms tried in the order of their table, each
// taking the calls whose keyword and argument kinds it matches. A form
// reads the call's arguments and hands the work to the graphics folder's
// drawing (graphics/draw.h): the settings forms set the drawing's state,
// the forms that make objects number, store and draw them. A form whose
// work fails after it matched leaves what it did and fails the call.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "builtins/call_args.h"
#include "builtins/calls.h"
#include "builtins/numeric.h"
#include "dialogue_loop/dialogue.h"
#include "dialogue_loop/session_state.h"
#include "graphics/draw.h"
#include "knowledge_base/engine.h"
#include "platform_layer/core/dispatch.h"
#include "record_db/record_db.h"

namespace velmor::builtins {

namespace {

// ---- Arguments ----

// The elements after the keyword when the first element is, or becomes by
// unification, the text `keyword`; nullopt otherwise.
std::optional<std::vector<kb::term>> after_keyword(kb::Heap& h, kb::terml args, std::string_view keyword) {
  std::vector<kb::term> all = elements(h, args);
  if (all.empty() || !h.unify(all.front(), h.str(keyword))) return std::nullopt;
  all.erase(all.begin());
  return all;
}

// to_relist: the reals of number elements; nullopt at one that is none.
std::optional<std::vector<double>> reals(const kb::Heap& h, const std::vector<kb::term>& items, std::size_t from = 0) {
  std::vector<double> out;
  for (std::size_t i = from; i < items.size(); ++i) {
    const auto x = number(h, items[i]);
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

// The text of a string element; nullopt for an element of another form.
std::optional<std::string> text_element(const kb::Heap& h, kb::term element) {
  const kb::term t = h.deref(element);
  if (h.is_unbound(t)) free_value();
  if (!h.is_form(t, kb::Form::s)) return std::nullopt;
  return need_text(h, t);
}

std::optional<std::int64_t> int_element(const kb::Heap& h, kb::term element) {
  const kb::term t = h.deref(element);
  if (h.is_unbound(t)) free_value();
  if (!h.is_form(t, kb::Form::i)) return std::nullopt;
  return need_int(h, t);
}

// A drawing object's number: an integer element within the numbering's
// range; nullopt for an element of another form and for a number beyond
// the range, which names no object.
std::optional<std::int32_t> object_number(const kb::Heap& h, kb::term element) {
  const auto n = int_element(h, element);
  if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*n);
}

// ---- The forms ----

// A call of the draw built-in as its forms read it.
struct DrawCall {
  Builtins& b;
  kb::Heap& h;
  graphics::Graphics& g;
  kb::terml args;

  // The drawing over the knowledge base of the proof that calls; nullopt
  // outside a proof, where the forms that need it fail.
  std::optional<graphics::Drawing> drawing() const {
    if (b.engine == nullptr) return std::nullopt;
    return graphics::Drawing({g, *b.engine, b.env.state.output, b.env.dialogue.session(), b.pump()});
  }
  // The chart forms forget the record type that the chart last showed.
  void clear_prevtype() const {
    b.env.records.current.prevtype = "";
  }
};

// A form reads the elements after its keyword (`a`); the one form without
// a keyword reads the whole argument list.
using Form = Result (*)(const DrawCall&, const std::vector<kb::term>& a);

Result done(kb::Heap& h) { return h.str(""); }
Result done_if(kb::Heap& h, bool ok) { return ok ? done(h) : std::nullopt; }

// ("Text", X, N): the rolling chart's next value.
Result rolling_chart(const DrawCall& c, const std::vector<kb::term>&) {
  kb::Heap& h = c.h;
  const auto a = match(h, c.args, {Want::s, Want::r, Want::i});
  if (!a) return std::nullopt;
  need_text(h, (*a)[0]);
  const double x = *number(h, (*a)[1]);
  const auto n = need_int(h, (*a)[2]);
  c.clear_prevtype();
  c.g.draw_obj(x, static_cast<int>(n));
  return done(h);
}

Result clear(const DrawCall& c, const std::vector<kb::term>& a) {
  if (!a.empty()) return std::nullopt;
  c.clear_prevtype();
  c.g.draw_obj_clear();
  return done(c.h);
}

Result clear_obj(const DrawCall& c, const std::vector<kb::term>& a) {
  auto drawing = a.empty() ? c.drawing() : std::nullopt;
  if (!drawing) return std::nullopt;
  drawing->clear_obj();
  return done(c.h);
}

Result set_scale(const DrawCall& c, const std::vector<kb::term>& a) {
  if (a.size() != 5) return std::nullopt;
  const auto mode = int_element(c.h, a[0]);
  const auto xs = mode ? reals(c.h, a, 1) : std::nullopt;
  return done_if(c.h, xs && c.g.dr_set_scale(static_cast<int>(*mode), (*xs)[0], (*xs)[1], (*xs)[2], (*xs)[3]));
}

Result set_dot(const DrawCall& c, const std::vector<kb::term>& a) {
  if (a.size() != 2) return std::nullopt;
  const auto colour = text_element(c.h, a[0]);
  const auto radius = colour ? number(c.h, a[1]) : std::nullopt;
  return done_if(c.h, radius && c.g.dr_set_dot(*radius, *colour));
}

Result set_string(const DrawCall& c, const std::vector<kb::term>& a) {
  if (a.size() != 2) return std::nullopt;
  const auto back = text_element(c.h, a[0]);
  const auto fore = back ? text_element(c.h, a[1]) : std::nullopt;
  return done_if(c.h, fore && c.g.dr_set_string(*back, *fore));
}

Result set_text(const DrawCall& c, const std::vector<kb::term>& a) {
  if (a.empty()) return std::nullopt;
  const auto align = text_element(c.h, a[0]);
  return done_if(c.h, align && c.g.dr_set_text(*align));
}

Result redraw_on(const DrawCall& c, const std::vector<kb::term>& a) {
  if (!a.empty()) return std::nullopt;
  c.b.env.dialogue.session().replace(dialogue::redraw_flag{});
  return done(c.h);
}

Result redraw_off(const DrawCall& c, const std::vector<kb::term>& a) {
  if (!a.empty()) return std::nullopt;
  c.b.env.dialogue.session().remove_all<dialogue::redraw_flag>();
  return done(c.h);
}

Result set_font(const DrawCall& c, const std::vector<kb::term>& a) {
  kb::Heap& h = c.h;
  if (a.empty()) return std::nullopt;
  const auto size = int_element(h, a[0]);
  if (!size) return std::nullopt;
  std::vector<int> styles;
  for (std::size_t i = 1; i < a.size(); ++i) {
    // to_fontstyle: a free style is taken as the first style, "bold".
    const kb::term t = h.deref(a[i]);
    if (h.is_unbound(t) || (h.is_form(t, kb::Form::s) && !value_bound(h, t))) {
      if (!h.unify(t, h.str("bold"))) return std::nullopt;
    }
    const auto word = text_element(h, t);
    const auto flag = word ? graphics::font_style(*word) : std::nullopt;
    if (!flag) return std::nullopt;
    styles.push_back(*flag);
  }
  return done_if(h, c.g.dr_set_font(static_cast<int>(*size), styles));
}

Result dot(const DrawCall& c, const std::vector<kb::term>& a) {
  const auto xs = reals(c.h, a);
  auto drawing = xs && xs->size() == 2 ? c.drawing() : std::nullopt;
  return done_if(c.h, drawing && drawing->dot((*xs)[0], (*xs)[1]));
}

Result line(const DrawCall& c, const std::vector<kb::term>& a) {
  const auto xs = reals(c.h, a);
  auto drawing = xs && xs->size() == 4 ? c.drawing() : std::nullopt;
  return done_if(c.h, drawing && drawing->line((*xs)[0], (*xs)[1], (*xs)[2], (*xs)[3]));
}

Result polyline(const DrawCall& c, const std::vector<kb::term>& a) {
  if (a.empty() || c.b.engine == nullptr) return std::nullopt;
  const auto name = text_element(c.h, a[0]);
  const auto xs = name ? reals(c.h, a, 1) : std::nullopt;
  if (!xs || xs->size() != 2) return std::nullopt;
  return done_if(c.h, c.drawing()->polyline(*name, (*xs)[0], (*xs)[1]));
}

Result end_polyline(const DrawCall& c, const std::vector<kb::term>& a) {
  if (a.size() != 1 || c.b.engine == nullptr) return std::nullopt;
  const auto name = text_element(c.h, a[0]);
  return done_if(c.h, name && c.drawing()->end_polyline(*name));
}

// The fill colour and the coordinates of the area forms: a known colour
// name, then numbers.
struct Area {
  std::uint32_t fill;
  std::vector<double> coords;
};
std::optional<Area> area_args(kb::Heap& h, const std::vector<kb::term>& a) {
  if (a.empty()) return std::nullopt;
  const auto name = text_element(h, a[0]);
  const auto fill = name ? graphics::colour_value(*name) : std::nullopt;
  const auto xs = fill ? reals(h, a, 1) : std::nullopt;
  if (!xs) return std::nullopt;
  return Area{*fill, *xs};
}

// The rectangle and the ellipse: a fill colour and four numbers (corners,
// or radii and centre), drawn by `draw`.
using BoxDraw = bool (graphics::Drawing::*)(std::uint32_t, double, double, double, double);
Result box_form(const DrawCall& c, const std::vector<kb::term>& a, BoxDraw draw) {
  const auto area = area_args(c.h, a);
  auto drawing = area && area->coords.size() == 4 ? c.drawing() : std::nullopt;
  if (!drawing) return std::nullopt;
  const auto& v = area->coords;
  return done_if(c.h, ((*drawing).*draw)(area->fill, v[0], v[1], v[2], v[3]));
}

Result rectangle(const DrawCall& c, const std::vector<kb::term>& a) {
  return box_form(c, a, &graphics::Drawing::rectangle);
}
Result ellipse(const DrawCall& c, const std::vector<kb::term>& a) { return box_form(c, a, &graphics::Drawing::ellipse); }

Result polygon(const DrawCall& c, const std::vector<kb::term>& a) {
  const auto area = area_args(c.h, a);
  auto drawing = area ? c.drawing() : std::nullopt;
  // Only whole coordinate pairs, at least one, make a polygon: anything
  // else fails before a number is taken or a vertex stored, so that no
  // stray vertex is left for a later redraw.
  if (!drawing || area->coords.empty() || area->coords.size() % 2 != 0) return std::nullopt;
  return done_if(c.h, drawing->polygon(area->fill, area->coords));
}

// The string and text forms: the text (a string, which may be unbound
// until the object is numbered) and its coordinates.
Result text_form(const DrawCall& c, const std::vector<kb::term>& a, std::size_t count) {
  kb::Heap& h = c.h;
  if (a.empty() || c.b.engine == nullptr) return std::nullopt;
  const kb::term str = h.deref(a[0]);
  if (!h.is_unbound(str) && !h.is_form(str, kb::Form::s)) return std::nullopt;
  const auto xs = reals(h, a, 1);
  if (!xs || xs->size() != count) return std::nullopt;
  const auto text = [&] { return need_text(h, str); };
  const auto& v = *xs;
  return done_if(h, count == 2 ? c.drawing()->string(text, v[0], v[1])
                               : c.drawing()->text(text, v[0], v[1], v[2], v[3]));
}

Result string(const DrawCall& c, const std::vector<kb::term>& a) { return text_form(c, a, 2); }
Result text(const DrawCall& c, const std::vector<kb::term>& a) { return text_form(c, a, 4); }

// The object that the elements after a motion, change or delete keyword
// name: Kind (a word) and Num (an integer). nullopt when either element
// has another form (both forms are looked at before either value is
// read); an unbound element ends the sentence.
std::optional<std::pair<std::string, std::int32_t>> object_name(kb::Heap& h, kb::term kind_element,
                                                                kb::term num_element) {
  const kb::term kind_term = h.deref(kind_element);
  const kb::term num_term = h.deref(num_element);
  const auto fits = [&](kb::term t, kb::Form f) { return h.is_unbound(t) || h.is_form(t, f); };
  if (!fits(kind_term, kb::Form::s) || !fits(num_term, kb::Form::i)) return std::nullopt;
  const auto kind = text_element(h, kind_term);
  const auto num = object_number(h, num_term);
  if (!kind || !num) return std::nullopt;
  return std::pair{*kind, *num};
}

// The motion forms' arguments: Kind (a word), Num and Steps (integers),
// then numbers. An element of another form fails the call, an unbound one
// ends the sentence.
struct MotionArgs {
  std::string kind;
  std::int32_t num;
  int steps;
  std::vector<double> numbers;
};
std::optional<MotionArgs> motion_args(kb::Heap& h, const std::vector<kb::term>& a) {
  if (a.size() < 3) return std::nullopt;
  const auto object = object_name(h, a[0], a[1]);
  const auto steps = object ? int_element(h, a[2]) : std::nullopt;
  if (!steps || *steps < std::numeric_limits<int>::min() || *steps > std::numeric_limits<int>::max())
    return std::nullopt;
  auto numbers = reals(h, a, 3);
  if (!numbers) return std::nullopt;
  return MotionArgs{object->first, object->second, to_natural_num(static_cast<int>(*steps)), std::move(*numbers)};
}

// move: Kind, Num, Steps, then Time, DX, DY; rotate: Kind, Num, Steps, then
// Time, CX, CY, Angle (degrees). The object slides or turns in Steps steps
// (below 1: one) over Time seconds; a kind that does not take the motion
// fails the call, an object that is not stored lets it succeed at once.
Result move(const DrawCall& c, const std::vector<kb::term>& a) {
  const auto m = c.b.engine != nullptr ? motion_args(c.h, a) : std::nullopt;
  return done_if(c.h, m && c.drawing()->move(m->kind, m->num, m->steps, m->numbers));
}

Result rotate(const DrawCall& c, const std::vector<kb::term>& a) {
  const auto m = c.b.engine != nullptr ? motion_args(c.h, a) : std::nullopt;
  return done_if(c.h, m && c.drawing()->rotate(m->kind, m->num, m->steps, m->numbers));
}

// An argument of a change after Kind and Num, as it was given; an unbound
// one ends the sentence.
graphics::ChangeArg change_arg(const kb::Heap& h, kb::term element) {
  const kb::term t = h.deref(element);
  if (h.is_unbound(t)) free_value();
  if (h.is_form(t, kb::Form::i)) return need_int(h, t);
  if (h.is_form(t, kb::Form::r)) return *number(h, t);
  if (h.is_form(t, kb::Form::s)) return need_text(h, t);
  return std::monostate{};
}

// change: Kind, Num and the object's new attributes; the stored object
// given them and drawn anew.
Result change_object(const DrawCall& c, const std::vector<kb::term>& a) {
  if (a.size() < 2 || c.b.engine == nullptr) return std::nullopt;
  const auto object = object_name(c.h, a[0], a[1]);
  if (!object) return std::nullopt;
  std::vector<graphics::ChangeArg> rest;
  for (std::size_t i = 2; i < a.size(); ++i) rest.push_back(change_arg(c.h, a[i]));
  return done_if(c.h, c.drawing()->change(object->first, object->second, rest));
}

// delete: Kind and Num, anything after them unread; the object forgotten
// and erased.
Result delete_object(const DrawCall& c, const std::vector<kb::term>& a) {
  if (a.size() < 2 || c.b.engine == nullptr) return std::nullopt;
  const auto object = object_name(c.h, a[0], a[1]);
  return done_if(c.h, object && c.drawing()->erase(object->first, object->second));
}

// The step of a test: exactly two numbers from `from` on; nullopt for any
// other rest, with which a test finds nothing.
std::optional<std::pair<double, double>> step(const kb::Heap& h, const std::vector<kb::term>& a, std::size_t from) {
  if (a.size() != from + 2) return std::nullopt;
  const auto dx = number(h, a[from]);
  const auto dy = dx ? number(h, a[from + 1]) : std::nullopt;
  if (!dy) return std::nullopt;
  return std::pair{*dx, *dy};
}

// chk_restrict: Kind, Num and the step; succeeds when the moved object
// meets nothing, and also when there is nothing to test (a rest of another
// shape); fails after recording the collision it found.
Result chk_restrict(const DrawCall& c, const std::vector<kb::term>& a) {
  kb::Heap& h = c.h;
  if (c.b.engine == nullptr) return std::nullopt;
  if (a.size() < 2) return done(h);
  const kb::term kind_term = h.deref(a[0]);
  std::optional<std::string> kind;
  if (!h.is_unbound(kind_term)) {
    if (!h.is_form(kind_term, kb::Form::s)) return done(h);
    kind = need_text(h, kind_term);
  }
  const auto num = object_number(h, a[1]);
  if (!num) return done(h);
  const auto d = step(h, a, 2);
  if (!d) return done(h);
  return done_if(h, c.drawing()->chk_restrict(kind ? std::optional<std::string_view>(*kind) : std::nullopt, *num,
                                              d->first, d->second));
}

// chk_link: "linear", "line", N1, "line", N2 and the step; fails when the
// step brings the first point of line N2 into the box of line N1, succeeds
// otherwise and for a rest of any other shape.
Result chk_link(const DrawCall& c, const std::vector<kb::term>& a) {
  kb::Heap& h = c.h;
  if (c.b.engine == nullptr) return std::nullopt;
  const auto word = [&](std::size_t i, std::string_view w) { return i < a.size() && h.unify(a[i], h.str(w)); };
  if (a.size() != 7 || !word(0, "linear") || !word(1, "line") || !word(3, "line")) return done(h);
  const auto n1 = object_number(h, a[2]);
  const auto n2 = n1 ? object_number(h, a[4]) : std::nullopt;
  const auto d = n2 ? step(h, a, 5) : std::nullopt;
  if (!d) return done(h);
  return done_if(h, c.drawing()->chk_link(*n1, *n2, d->first, d->second));
}

// The forms by their keyword, in the order they are tried ("": the form
// without a keyword).
constexpr core::Entry<std::string_view, Form> kForms[] = {
    {"", rolling_chart},
    {"clear", clear},
    {"clear_obj", clear_obj},
    {"set_scale", set_scale},
    {"set_dot", set_dot},
    {"set_string", set_string},
    {"set_text", set_text},
    {"redraw_on", redraw_on},
    {"redraw_off", redraw_off},
    {"set_font", set_font},
    {"dot", dot},
    {"line", line},
    {"polyline", polyline},
    {"end_polyline", end_polyline},
    {"rectangle", rectangle},
    {"ellipse", ellipse},
    {"polygon", polygon},
    {"string", string},
    {"text", text},
    {"move", move},
    {"rotate", rotate},
    {"change", change_object},
    {"delete", delete_object},
    {"chk_restrict", chk_restrict},
    {"chk_link", chk_link},
};
static_assert(core::keys_unique(kForms));

}  // namespace

VELMOR_BUILTIN(draw) {
  const DrawCall call{b, h, b.env.graphics, args};
  for (const auto& form : kForms) {
    // A form that does not take the call leaves nothing bound for the next.
    const kb::Heap::Mark m = h.mark();
    if (form.key.empty()) {
      if (Result r = form.handler(call, {})) return r;
    } else if (auto rest = after_keyword(h, args, form.key)) {
      if (Result r = form.handler(call, *rest)) return r;
    }
    h.undo(m);
  }
  return std::nullopt;
}

}  // namespace velmor::builtins
