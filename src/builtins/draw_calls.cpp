// The draw built-in: its forms tried in order, each taking the calls whose
// keyword and argument kinds it matches. The forms that make objects
// number them per kind (object_num in chain "general", through the
// commands forget and remember with their lines), store each as an object
// fact of chain "draw_objects" and then draw it; the settings forms set
// the drawing's state. A form whose work fails after it matched leaves
// what it did and fails the call.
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
#include "graphics/change.h"
#include "graphics/collision.h"
#include "graphics/colours.h"
#include "graphics/draw_facts.h"
#include "graphics/delete.h"
#include "graphics/graphics.h"
#include "graphics/motion.h"
#include "graphics/redraw.h"
#include "knowledge_base/engine.h"
#include "record_db/record_db.h"

namespace velmor::builtins {

namespace {

using grammar::sterm;
using grammar::sterml;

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

// ---- The drawing in the knowledge base ----

sterm col(std::uint32_t c) { return sterm::col{static_cast<std::int64_t>(c)}; }

class DrawKb {
 public:
  explicit DrawKb(kb::Engine& e) : e_(e) {}

  // The solutions of `goal` as proved, in order.
  std::vector<sterm> solutions(const sterm& goal) {
    std::vector<sterm> out;
    const kb::HeapScope scope(e_.heap());
    kb::Proof proof(e_, goal, e_.heap().fresh());
    while (proof.next()) {
      out.push_back(proof.out());
    }
    return out;
  }
  // The command verbs on a fact, with their lines "Accepted." and
  // "Deleted N.".
  bool command(std::string_view verb, const sterm& fact) {
    const kb::HeapScope scope(e_.heap());
    const auto t = e_.to_engine(fact, e_.heap().fresh());
    if (!t) return false;
    const kb::term list = e_.heap().list(std::vector<kb::term>{*t});
    return e_.builtins().command(e_, 0, verb, list);
  }
  void store(const sterm& head) { e_.knowledge_base().insert_kb(1, graphics::kDrawObjects, head, sterm::a{"true"}); }

  // inc_obj_count: the next number of `kind`: the first counter
  // object_num(Kind, N) with an integer N forgotten and N + 1 remembered,
  // or 1 remembered when there is none.
  std::optional<int> inc_obj_count(const std::string& kind) {
    std::optional<std::int32_t> last;
    for (const sterm& s : solutions(graphics::pred_head("object_num", {sterm::s{kind}, sterm::v{"@Num#"}}))) {
      last = counter_value(s);
      if (last) break;
    }
    if (last && !command("forget", graphics::pred_head("object_num", {sterm::s{kind}, sterm::i{*last}}))) return std::nullopt;
    const std::int32_t next = last ? *last + 1 : 1;
    if (!command("remember", graphics::pred_head("object_num", {sterm::s{kind}, sterm::i{next}}))) return std::nullopt;
    return next;
  }

  // dr_clear_obj: every fact of "draw_objects", every counter and every
  // polyline name forgotten, one forget (and its line) each.
  void clear_obj() {
    std::vector<sterm> heads;
    e_.knowledge_base().clause(graphics::kDrawObjects, [&](const kb::Clause& c) {
      heads.push_back(c.head);
      return false;
    });
    for (const sterm& h : heads) command("forget", h);
    for (const sterm& pattern : {graphics::pred_head("object_num", {sterm::v{"@Type#"}, sterm::v{"@Num#"}}),
                                 graphics::pred_head("polyline", {sterm::v{"@Name#"}, sterm::v{"@Num#"}})})
      for (const sterm& s : solutions(pattern)) command("forget", s);
  }

 private:
  // The N of a solution c("pred", [pred(_, [s(_), i(N)])]).
  static std::optional<std::int32_t> counter_value(const sterm& s) {
    const auto* c = s.get_if<sterm::c>();
    if (c == nullptr || c->args.size() != 1) return std::nullopt;
    const auto* p = c->args[0].get_if<sterm::pred>();
    if (p == nullptr || p->args.size() != 2 || !p->args[0].is<sterm::s>()) return std::nullopt;
    const auto* n = p->args[1].get_if<sterm::i>();
    if (n == nullptr) return std::nullopt;
    return n->value;
  }

  kb::Engine& e_;
};

sterm object(const std::string& kind, int num, sterml attrs) {
  sterml args{sterm::s{kind}, sterm::i{num}};
  for (sterm& a : attrs) args.push_back(std::move(a));
  return graphics::pred_head("object", std::move(args));
}

// ---- The forms ----

using Form = Result (*)(Builtins&, kb::Heap&, kb::terml, graphics::Graphics&);

Result done(kb::Heap& h) { return h.str(""); }

// The forms that work in the knowledge base need a proof's engine.
kb::Engine* engine(Builtins& b) { return b.engine; }

void clear_prevtype(Builtins& b) {
  if (b.env.records != nullptr) b.env.records->current.prevtype = "";
}

Result rolling_chart(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = match(h, args, {Want::s, Want::r, Want::i});
  if (!a) return std::nullopt;
  need_text(h, (*a)[0]);
  const double x = *number(h, (*a)[1]);
  const auto n = need_int(h, (*a)[2]);
  clear_prevtype(b);
  g.draw_obj(x, static_cast<int>(n));
  return done(h);
}

Result clear(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "clear");
  if (!a || !a->empty()) return std::nullopt;
  clear_prevtype(b);
  g.draw_obj_clear();
  return done(h);
}

Result clear_obj(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "clear_obj");
  if (!a || !a->empty() || engine(b) == nullptr) return std::nullopt;
  DrawKb(*engine(b)).clear_obj();
  // Numbering starts again at 1: a polyline left open would share its
  // number with the next one begun.
  g.open_polylines.remove_all<graphics::polyline>();
  return done(h);
}

Result set_scale(Builtins&, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "set_scale");
  if (!a || a->size() != 5) return std::nullopt;
  const auto mode = int_element(h, (*a)[0]);
  const auto xs = mode ? reals(h, *a, 1) : std::nullopt;
  if (!xs || !g.dr_set_scale(static_cast<int>(*mode), (*xs)[0], (*xs)[1], (*xs)[2], (*xs)[3])) return std::nullopt;
  return done(h);
}

Result set_dot(Builtins&, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "set_dot");
  if (!a || a->size() != 2) return std::nullopt;
  const auto colour = text_element(h, (*a)[0]);
  const auto radius = colour ? number(h, (*a)[1]) : std::nullopt;
  if (!radius || !g.dr_set_dot(*radius, *colour)) return std::nullopt;
  return done(h);
}

Result set_string(Builtins&, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "set_string");
  if (!a || a->size() != 2) return std::nullopt;
  const auto back = text_element(h, (*a)[0]);
  const auto fore = back ? text_element(h, (*a)[1]) : std::nullopt;
  if (!fore || !g.dr_set_string(*back, *fore)) return std::nullopt;
  return done(h);
}

Result set_text(Builtins&, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "set_text");
  if (!a || a->empty()) return std::nullopt;
  const auto align = text_element(h, (*a)[0]);
  if (!align || !g.dr_set_text(*align)) return std::nullopt;
  return done(h);
}

Result redraw_on(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics&) {
  const auto a = after_keyword(h, args, "redraw_on");
  if (!a || !a->empty()) return std::nullopt;
  b.env.dialogue.session.replace(dialogue::redraw_flag{});
  return done(h);
}

Result redraw_off(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics&) {
  const auto a = after_keyword(h, args, "redraw_off");
  if (!a || !a->empty()) return std::nullopt;
  b.env.dialogue.session.remove_all<dialogue::redraw_flag>();
  return done(h);
}

Result set_font(Builtins&, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "set_font");
  if (!a || a->empty()) return std::nullopt;
  const auto size = int_element(h, (*a)[0]);
  if (!size) return std::nullopt;
  std::vector<int> styles;
  for (std::size_t i = 1; i < a->size(); ++i) {
    // to_fontstyle: a free style is taken as the first style, "bold".
    const kb::term t = h.deref((*a)[i]);
    if (h.is_unbound(t) || (h.is_form(t, kb::Form::s) && !value_bound(h, t))) {
      if (!h.unify(t, h.str("bold"))) return std::nullopt;
    }
    const auto word = text_element(h, t);
    const auto flag = word ? graphics::font_style(*word) : std::nullopt;
    if (!flag) return std::nullopt;
    styles.push_back(*flag);
  }
  if (!g.dr_set_font(static_cast<int>(*size), styles)) return std::nullopt;
  return done(h);
}

Result dot(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "dot");
  const auto xs = a ? reals(h, *a) : std::nullopt;
  if (!xs || xs->size() != 2 || engine(b) == nullptr) return std::nullopt;
  DrawKb draw_kb(*engine(b));
  const auto num = draw_kb.inc_obj_count("dot");
  if (!num) return std::nullopt;
  const auto pen = g.get_dr_dot_p();
  const double x = (*xs)[0], y = (*xs)[1];
  draw_kb.store(object("dot", *num, {sterm::r{pen.radius}, col(pen.color), sterm::r{x}, sterm::r{y}}));
  if (!g.dr_dot(x, y)) return std::nullopt;
  return done(h);
}

Result line(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "line");
  const auto xs = a ? reals(h, *a) : std::nullopt;
  if (!xs || xs->size() != 4 || engine(b) == nullptr) return std::nullopt;
  DrawKb draw_kb(*engine(b));
  const auto num = draw_kb.inc_obj_count("line");
  if (!num) return std::nullopt;
  const auto pen = g.get_dr_dot_p();
  const auto& v = *xs;
  draw_kb.store(object("line", *num,
                  {sterm::r{pen.radius}, col(pen.color), sterm::r{v[0]}, sterm::r{v[1]}, sterm::r{v[2]}, sterm::r{v[3]}}));
  if (!g.dr_line(v[0], v[1], v[2], v[3])) return std::nullopt;
  return done(h);
}

Result polyline(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "polyline");
  if (!a || a->empty() || engine(b) == nullptr) return std::nullopt;
  const auto name = text_element(h, (*a)[0]);
  const auto xs = name ? reals(h, *a, 1) : std::nullopt;
  if (!xs || xs->size() != 2) return std::nullopt;
  DrawKb draw_kb(*engine(b));
  // inc_polyline_count: the open polyline's number, or a new one with its
  // name remembered.
  std::optional<int> num = g.open_polyline(*name);
  if (!num) {
    num = draw_kb.inc_obj_count("polyline");
    if (!num || !draw_kb.command("remember", graphics::pred_head("polyline", {sterm::s{*name}, sterm::i{*num}})))
      return std::nullopt;
  }
  const auto pen = g.get_dr_dot_p();
  const double x = (*xs)[0], y = (*xs)[1];
  draw_kb.store(object("polyline", *num, {sterm::r{pen.radius}, col(pen.color), sterm::r{x}, sterm::r{y}}));
  if (!g.dr_polyline(*name, *num, x, y)) return std::nullopt;
  return done(h);
}

Result end_polyline(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "end_polyline");
  if (!a || a->size() != 1 || engine(b) == nullptr) return std::nullopt;
  const auto name = text_element(h, (*a)[0]);
  const auto num = name ? g.open_polyline(*name) : std::nullopt;
  if (!num) return std::nullopt;
  DrawKb(*engine(b)).store(object("end_polyline", *num, {}));
  g.dr_end_polyline(*name);
  return done(h);
}

// The fill colour and the coordinates of the area forms: a known colour
// name, then numbers.
struct Area {
  std::uint32_t fill;
  std::vector<double> coords;
};
std::optional<Area> area_args(kb::Heap& h, kb::terml args, std::string_view keyword) {
  const auto a = after_keyword(h, args, keyword);
  if (!a || a->empty()) return std::nullopt;
  const auto name = text_element(h, (*a)[0]);
  const auto fill = name ? graphics::colour_value(*name) : std::nullopt;
  const auto xs = fill ? reals(h, *a, 1) : std::nullopt;
  if (!xs) return std::nullopt;
  return Area{*fill, *xs};
}

// The rectangle and the ellipse: a fill colour and four numbers (corners,
// or radii and centre), stored after the pen, then drawn by `draw`.
using AreaDraw = bool (graphics::Graphics::*)(std::uint32_t, double, double, double, double);
Result box_form(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g, const std::string& kind,
                AreaDraw draw) {
  const auto a = area_args(h, args, kind);
  if (!a || a->coords.size() != 4 || engine(b) == nullptr) return std::nullopt;
  DrawKb draw_kb(*engine(b));
  const auto num = draw_kb.inc_obj_count(kind);
  if (!num) return std::nullopt;
  const auto pen = g.get_dr_dot_p();
  const auto& v = a->coords;
  draw_kb.store(object(kind, *num,
                       {sterm::r{pen.radius}, col(pen.color), col(a->fill), sterm::r{v[0]}, sterm::r{v[1]},
                        sterm::r{v[2]}, sterm::r{v[3]}}));
  if (!(g.*draw)(a->fill, v[0], v[1], v[2], v[3])) return std::nullopt;
  return done(h);
}

Result rectangle(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  return box_form(b, h, args, g, "rectangle", &graphics::Graphics::dr_rect);
}
Result ellipse(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  return box_form(b, h, args, g, "ellipse", &graphics::Graphics::dr_ell);
}

Result polygon(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = area_args(h, args, "polygon");
  if (!a || engine(b) == nullptr) return std::nullopt;
  // Only whole coordinate pairs, at least one, make a polygon: anything
  // else fails before a number is taken or a vertex stored, so that no
  // stray vertex is left for a later redraw.
  if (a->coords.empty() || a->coords.size() % 2 != 0) return std::nullopt;
  DrawKb draw_kb(*engine(b));
  const auto num = draw_kb.inc_obj_count("polygon");
  if (!num) return std::nullopt;
  const auto pen = g.get_dr_dot_p();
  const auto& v = a->coords;
  for (std::size_t i = 0; i < v.size(); i += 2)
    draw_kb.store(object("polygon", *num,
                    {sterm::r{pen.radius}, col(pen.color), col(a->fill), sterm::r{v[i]}, sterm::r{v[i + 1]}}));
  if (!g.dr_polygon(a->fill, v)) return std::nullopt;
  return done(h);
}

// The string and text forms: the text and its coordinates; they number the
// object, then need the window (whose text colours the record keeps).
Result text_form(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g, std::string_view kind,
                 std::size_t count) {
  const auto a = after_keyword(h, args, kind);
  if (!a || a->empty() || engine(b) == nullptr) return std::nullopt;
  const kb::term str = h.deref((*a)[0]);
  if (!h.is_unbound(str) && !h.is_form(str, kb::Form::s)) return std::nullopt;
  const auto xs = reals(h, *a, 1);
  if (!xs || xs->size() != count) return std::nullopt;
  DrawKb draw_kb(*engine(b));
  const std::string k(kind);
  const auto num = draw_kb.inc_obj_count(k);
  gui::Canvas* canvas = g.drawing_canvas();
  if (!num || canvas == nullptr) return std::nullopt;
  const std::string text = need_text(h, str);
  const gui::CanvasState& st = canvas->state();
  const auto& v = *xs;
  if (count == 2) {
    draw_kb.store(object(k, *num, {sterm::s{text}, col(st.fore), col(st.back), sterm::r{v[0]}, sterm::r{v[1]}}));
    if (!g.dr_string(text, v[0], v[1])) return std::nullopt;
  } else {
    const int align = g.get_dr_txt_p();
    draw_kb.store(object(k, *num,
                    {sterm::s{text}, sterm::i{align}, col(st.fore), col(st.back), sterm::r{v[0]}, sterm::r{v[1]},
                     sterm::r{v[2]}, sterm::r{v[3]}}));
    if (!g.dr_text(text, v[0], v[1], v[2], v[3])) return std::nullopt;
  }
  return done(h);
}

Result string(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  return text_form(b, h, args, g, "string", 2);
}
Result text(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  return text_form(b, h, args, g, "text", 4);
}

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
using Motion = bool (*)(const graphics::DrawingEnv&, gui::WaitPump&, std::string_view, std::int32_t, int,
                        const std::vector<double>&);
Result motion_form(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g, std::string_view keyword,
                   Motion motion) {
  const auto a = after_keyword(h, args, keyword);
  const auto m = a && engine(b) != nullptr ? motion_args(h, *a) : std::nullopt;
  if (!m) return std::nullopt;
  const graphics::DrawingEnv env{g, engine(b)->knowledge_base(), b.env.state.output, b.env.dialogue.session};
  if (!motion(env, b.pump(), m->kind, m->num, m->steps, m->numbers)) return std::nullopt;
  return done(h);
}

Result move(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  return motion_form(b, h, args, g, "move", graphics::dr_move);
}
Result rotate(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  return motion_form(b, h, args, g, "rotate", graphics::dr_rotate);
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
Result change_object(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "change");
  if (!a || a->size() < 2 || engine(b) == nullptr) return std::nullopt;
  const auto object = object_name(h, (*a)[0], (*a)[1]);
  if (!object) return std::nullopt;
  std::vector<graphics::ChangeArg> rest;
  for (std::size_t i = 2; i < a->size(); ++i) rest.push_back(change_arg(h, (*a)[i]));
  const graphics::DrawingEnv env{g, engine(b)->knowledge_base(), b.env.state.output, b.env.dialogue.session};
  if (!graphics::dr_change1(env, object->first, object->second, rest)) return std::nullopt;
  return done(h);
}

// delete: Kind and Num, anything after them unread; the object forgotten
// and erased.
Result delete_object(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics& g) {
  const auto a = after_keyword(h, args, "delete");
  if (!a || a->size() < 2 || engine(b) == nullptr) return std::nullopt;
  const auto object = object_name(h, (*a)[0], (*a)[1]);
  if (!object ||
      !graphics::dr_delete1(g, engine(b)->knowledge_base(), b.env.state.output, object->first, object->second))
    return std::nullopt;
  return done(h);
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
Result chk_restrict(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics&) {
  const auto a = after_keyword(h, args, "chk_restrict");
  if (!a || engine(b) == nullptr) return std::nullopt;
  if (a->size() < 2) return done(h);
  const kb::term kind_term = h.deref((*a)[0]);
  std::optional<std::string> kind;
  if (!h.is_unbound(kind_term)) {
    if (!h.is_form(kind_term, kb::Form::s)) return done(h);
    kind = need_text(h, kind_term);
  }
  const auto num = object_number(h, (*a)[1]);
  if (!num) return done(h);
  const auto d = step(h, *a, 2);
  if (!d) return done(h);
  if (!graphics::chk_restrict(engine(b)->knowledge_base(), b.env.state.output,
                              kind ? std::optional<std::string_view>(*kind) : std::nullopt, *num, d->first,
                              d->second))
    return std::nullopt;
  return done(h);
}

// chk_link: "linear", "line", N1, "line", N2 and the step; fails when the
// step brings the first point of line N2 into the box of line N1, succeeds
// otherwise and for a rest of any other shape.
Result chk_link(Builtins& b, kb::Heap& h, kb::terml args, graphics::Graphics&) {
  const auto a = after_keyword(h, args, "chk_link");
  if (!a || engine(b) == nullptr) return std::nullopt;
  const auto word = [&](std::size_t i, std::string_view w) {
    return i < a->size() && h.unify((*a)[i], h.str(w));
  };
  if (a->size() != 7 || !word(0, "linear") || !word(1, "line") || !word(3, "line")) return done(h);
  const auto n1 = object_number(h, (*a)[2]);
  const auto n2 = n1 ? object_number(h, (*a)[4]) : std::nullopt;
  const auto d = n2 ? step(h, *a, 5) : std::nullopt;
  if (!d) return done(h);
  if (!graphics::chk_link(engine(b)->knowledge_base(), *n1, *n2, d->first, d->second))
    return std::nullopt;
  return done(h);
}

// The forms in the order they are tried.
constexpr Form kForms[] = {rolling_chart, clear,         clear_obj,    set_scale,     set_dot,       set_string,
                           set_text,      redraw_on,     redraw_off,   set_font,      dot,           line,
                           polyline,      end_polyline,  rectangle,    ellipse,       polygon,       string,
                           text,          move,          rotate,       change_object, delete_object, chk_restrict,
                           chk_link};

}  // namespace

VELMOR_BUILTIN(draw) {
  if (b.env.graphics == nullptr) return std::nullopt;
  for (Form form : kForms) {
    // A form that does not take the call leaves nothing bound for the next.
    const kb::Heap::Mark m = h.mark();
    if (Result r = form(b, h, args, *b.env.graphics)) return r;
    h.undo(m);
  }
  return std::nullopt;
}

}  // namespace velmor::builtins
