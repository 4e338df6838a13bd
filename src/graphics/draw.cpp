// The drawing of the draw built-in: numbering, storing and drawing the
// objects, and the operations on stored objects over the proof's
// knowledge base.
#include "graphics/draw.h"

#include <utility>

#include "graphics/collision.h"
#include "graphics/delete.h"
#include "graphics/draw_facts.h"
#include "graphics/motion.h"
#include "graphics/redraw.h"
#include "knowledge_base/engine.h"

namespace velmor::graphics {

namespace {

using grammar::sterm;
using grammar::sterml;

sterm col(std::uint32_t c) { return sterm::col{static_cast<std::int64_t>(c)}; }

sterm object(const std::string& kind, int num, sterml attrs) {
  sterml args{sterm::s{kind}, sterm::i{num}};
  for (sterm& a : attrs) args.push_back(std::move(a));
  return pred_head("object", std::move(args));
}

// The drawing's facts in the knowledge base, through the proof's engine.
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
  void store(const sterm& head) { e_.knowledge_base().insert_kb(1, kDrawObjects, head, sterm::a{"true"}); }

  // inc_obj_count: the next number of `kind`: the first counter
  // object_num(Kind, N) with an integer N forgotten and N + 1 remembered,
  // or 1 remembered when there is none.
  std::optional<int> inc_obj_count(const std::string& kind) {
    std::optional<std::int32_t> last;
    for (const sterm& s : solutions(pred_head("object_num", {sterm::s{kind}, sterm::v{"@Num#"}}))) {
      last = counter_value(s);
      if (last) break;
    }
    if (last && !command("forget", pred_head("object_num", {sterm::s{kind}, sterm::i{*last}}))) return std::nullopt;
    const std::int32_t next = last ? *last + 1 : 1;
    if (!command("remember", pred_head("object_num", {sterm::s{kind}, sterm::i{next}}))) return std::nullopt;
    return next;
  }

  // dr_clear_obj: every fact of "draw_objects", every counter and every
  // polyline name forgotten, one forget (and its line) each.
  void clear_obj() {
    std::vector<sterm> heads;
    e_.knowledge_base().clause(kDrawObjects, [&](const kb::Clause& c) {
      heads.push_back(c.head);
      return false;
    });
    for (const sterm& h : heads) command("forget", h);
    for (const sterm& pattern : {pred_head("object_num", {sterm::v{"@Type#"}, sterm::v{"@Num#"}}),
                                 pred_head("polyline", {sterm::v{"@Name#"}, sterm::v{"@Num#"}})})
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

// The rectangle and the ellipse: the pen, the fill colour and four
// numbers stored, then drawn by `draw`.
using AreaDraw = bool (Graphics::*)(std::uint32_t, double, double, double, double);
bool box(const DrawEnv& env, const std::string& kind, AreaDraw draw, std::uint32_t fill, double a, double b,
         double c, double d) {
  DrawKb draw_kb(env.engine);
  const auto num = draw_kb.inc_obj_count(kind);
  if (!num) return false;
  const auto pen = env.graphics.get_dr_dot_p();
  draw_kb.store(object(kind, *num,
                       {sterm::r{pen.radius}, col(pen.color), col(fill), sterm::r{a}, sterm::r{b}, sterm::r{c},
                        sterm::r{d}}));
  return (env.graphics.*draw)(fill, a, b, c, d);
}

// The string and the text objects: numbered, then they need the window,
// whose text colours `attributes` stores with the text, read only then;
// then drawn by `draw`.
bool text_object(const DrawEnv& env, const std::string& kind, FunctionRef<std::string()> read,
                 FunctionRef<sterml(const std::string&, const gui::CanvasState&)> attributes,
                 FunctionRef<bool(const std::string&)> draw) {
  DrawKb draw_kb(env.engine);
  const auto num = draw_kb.inc_obj_count(kind);
  gui::Canvas* canvas = env.graphics.drawing_canvas();
  if (!num || canvas == nullptr) return false;
  const std::string text = read();
  draw_kb.store(object(kind, *num, attributes(text, canvas->state())));
  return draw(text);
}

}  // namespace

void Drawing::clear_obj() {
  DrawKb(env_.engine).clear_obj();
  // Numbering starts again at 1: a polyline left open would share its
  // number with the next one begun.
  env_.graphics.open_polylines.remove_all<graphics::polyline>();
}

bool Drawing::dot(double x, double y) {
  DrawKb draw_kb(env_.engine);
  const auto num = draw_kb.inc_obj_count("dot");
  if (!num) return false;
  const auto pen = env_.graphics.get_dr_dot_p();
  draw_kb.store(object("dot", *num, {sterm::r{pen.radius}, col(pen.color), sterm::r{x}, sterm::r{y}}));
  return env_.graphics.dr_dot(x, y);
}

bool Drawing::line(double x0, double y0, double x1, double y1) {
  DrawKb draw_kb(env_.engine);
  const auto num = draw_kb.inc_obj_count("line");
  if (!num) return false;
  const auto pen = env_.graphics.get_dr_dot_p();
  draw_kb.store(object("line", *num,
                       {sterm::r{pen.radius}, col(pen.color), sterm::r{x0}, sterm::r{y0}, sterm::r{x1}, sterm::r{y1}}));
  return env_.graphics.dr_line(x0, y0, x1, y1);
}

bool Drawing::polyline(const std::string& name, double x, double y) {
  DrawKb draw_kb(env_.engine);
  // inc_polyline_count: the open polyline's number, or a new one with its
  // name remembered.
  std::optional<int> num = env_.graphics.open_polyline(name);
  if (!num) {
    num = draw_kb.inc_obj_count("polyline");
    if (!num || !draw_kb.command("remember", pred_head("polyline", {sterm::s{name}, sterm::i{*num}}))) return false;
  }
  const auto pen = env_.graphics.get_dr_dot_p();
  draw_kb.store(object("polyline", *num, {sterm::r{pen.radius}, col(pen.color), sterm::r{x}, sterm::r{y}}));
  return env_.graphics.dr_polyline(name, *num, x, y);
}

bool Drawing::end_polyline(const std::string& name) {
  const auto num = env_.graphics.open_polyline(name);
  if (!num) return false;
  DrawKb(env_.engine).store(object("end_polyline", *num, {}));
  env_.graphics.dr_end_polyline(name);
  return true;
}

bool Drawing::rectangle(std::uint32_t fill, double x0, double y0, double x1, double y1) {
  return box(env_, "rectangle", &Graphics::dr_rect, fill, x0, y0, x1, y1);
}

bool Drawing::ellipse(std::uint32_t fill, double rx, double ry, double cx, double cy) {
  return box(env_, "ellipse", &Graphics::dr_ell, fill, rx, ry, cx, cy);
}

bool Drawing::polygon(std::uint32_t fill, const std::vector<double>& v) {
  DrawKb draw_kb(env_.engine);
  const auto num = draw_kb.inc_obj_count("polygon");
  if (!num) return false;
  const auto pen = env_.graphics.get_dr_dot_p();
  for (std::size_t i = 0; i + 1 < v.size(); i += 2)
    draw_kb.store(object("polygon", *num,
                         {sterm::r{pen.radius}, col(pen.color), col(fill), sterm::r{v[i]}, sterm::r{v[i + 1]}}));
  return env_.graphics.dr_polygon(fill, v);
}

bool Drawing::string(FunctionRef<std::string()> text, double x, double y) {
  return text_object(
      env_, "string", text,
      [&](const std::string& t, const gui::CanvasState& st) {
        return sterml{sterm::s{t}, col(st.fore), col(st.back), sterm::r{x}, sterm::r{y}};
      },
      [&](const std::string& t) { return env_.graphics.dr_string(t, x, y); });
}

bool Drawing::text(FunctionRef<std::string()> text, double x0, double y0, double x1, double y1) {
  return text_object(
      env_, "text", text,
      [&](const std::string& t, const gui::CanvasState& st) {
        return sterml{sterm::s{t},  sterm::i{env_.graphics.get_dr_txt_p()}, col(st.fore), col(st.back),
                      sterm::r{x0}, sterm::r{y0}, sterm::r{x1}, sterm::r{y1}};
      },
      [&](const std::string& t) { return env_.graphics.dr_text(t, x0, y0, x1, y1); });
}

bool Drawing::move(std::string_view kind, std::int32_t num, int steps, const std::vector<double>& numbers) {
  const DrawingEnv env{env_.graphics, env_.engine.knowledge_base(), env_.out, env_.session};
  return dr_move(env, env_.pump, kind, num, steps, numbers);
}

bool Drawing::rotate(std::string_view kind, std::int32_t num, int steps, const std::vector<double>& numbers) {
  const DrawingEnv env{env_.graphics, env_.engine.knowledge_base(), env_.out, env_.session};
  return dr_rotate(env, env_.pump, kind, num, steps, numbers);
}

bool Drawing::change(std::string_view kind, std::int32_t num, const std::vector<ChangeArg>& rest) {
  const DrawingEnv env{env_.graphics, env_.engine.knowledge_base(), env_.out, env_.session};
  return dr_change1(env, kind, num, rest);
}

bool Drawing::erase(std::string_view kind, std::int32_t num) {
  return dr_delete1(env_.graphics, env_.engine.knowledge_base(), env_.out, kind, num);
}

bool Drawing::chk_restrict(std::optional<std::string_view> kind, std::int32_t num, double dx, double dy) {
  return graphics::chk_restrict(env_.engine.knowledge_base(), env_.out, kind, num, dx, dy);
}

bool Drawing::chk_link(std::int32_t n1, std::int32_t n2, double dx, double dy) {
  return graphics::chk_link(env_.engine.knowledge_base(), n1, n2, dx, dy);
}

}  // namespace velmor::graphics
