// Deleting drawing objects: the facts forgotten, then the object erased by
// drawing it once more in white. The pen, the text alignment and the
// window's text colours that an erase changes are given back by scope
// guards on every path, so that a failed erase never leaves the next
// object to be stored and drawn in white.
#include "graphics/delete.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "graphics/collision.h"
#include "graphics/draw_facts.h"
#include "graphics/graphics.h"
#include "knowledge_base/kb_store.h"
#include "platform_layer/core/output.h"

namespace velmor::graphics {

using grammar::sterm;
using grammar::sterml;

namespace {

// An object kind of one fact, with the kinds of its attributes after Kind
// and Num (letters as has_kinds spells them).
struct Kind {
  std::string_view name;
  std::string_view attributes;
};
constexpr Kind kSingle[] = {{"dot", "rcrr"},        {"line", "rcrrrr"},  {"rectangle", "rccrrrr"},
                            {"ellipse", "rccrrrr"}, {"string", "sccrr"}, {"text", "siccrrrr"}};
constexpr Kind kPoint{"polyline", "rcrr"};
constexpr Kind kVertex{"polygon", "rccrr"};

double real(const sterml& args, std::size_t i) { return args[i].as<sterm::r>().value; }

// Whether object fact arguments name `kind` `num` with `count` attributes.
bool names(const sterml& args, std::string_view kind, std::int32_t num, std::size_t count) {
  if (args.size() != count + 2) return false;
  const auto* k = args[0].get_if<sterm::s>();
  const auto* n = args[1].get_if<sterm::i>();
  return k != nullptr && n != nullptr && k->text == kind && n->value == num;
}

bool attributes_are(const sterml& args, std::string_view kinds) {
  return has_kinds(sterml(args.begin() + 2, args.end()), kinds);
}

// The first object `kind` `num` with as many attributes as the kind has,
// whatever their kinds.
std::optional<Fact> first_object(kb::KnowledgeBase& kb, const Kind& kind, std::int32_t num) {
  return first_fact(kb, kDrawObjects, "object",
                    [&](const sterml& args) { return names(args, kind.name, num, kind.attributes.size()); });
}

// Every object `kind` `num` whose attributes have the kind's kinds, in
// chain order, copies included.
std::vector<Fact> parts(kb::KnowledgeBase& kb, const Kind& kind, std::int32_t num) {
  std::vector<Fact> out;
  each_fact(
      kb, kDrawObjects, "object",
      [&](const sterml& args) {
        return names(args, kind.name, num, kind.attributes.size()) && attributes_are(args, kind.attributes);
      },
      [&](Fact f) {
        out.push_back(std::move(f));
        return false;
      });
  return out;
}

// Forgets the parts one at a time, one line each, and returns the ones
// forgotten in order: a copy of a part forgotten before went with it.
std::vector<Fact> forget_each(kb::KnowledgeBase& kb, core::OutputRouter& out, std::vector<Fact> facts) {
  std::vector<Fact> forgotten;
  for (Fact& f : facts) {
    const bool gone = std::any_of(forgotten.begin(), forgotten.end(), [&](const Fact& g) { return g.head == f.head; });
    if (gone) continue;
    forget(kb, out, f.head);
    forgotten.push_back(std::move(f));
  }
  return forgotten;
}

// Holds the caller's pen, read (or made the default) on entry, and sets it
// again on leaving.
class PenGuard {
 public:
  explicit PenGuard(Graphics& g) : g_(g), pen_(g.get_dr_dot_p()) {}
  ~PenGuard() { g_.drawing.replace(pen_); }
  PenGuard(const PenGuard&) = delete;
  PenGuard& operator=(const PenGuard&) = delete;
  // The pen of an erase: the object's own radius in white.
  void erasing(double radius) { g_.drawing.replace(dr_dot_p{radius, gui::kWhite}); }

 private:
  Graphics& g_;
  dr_dot_p pen_;
};

// Holds the window's text colours and the text alignment, and sets them
// again on leaving (the colours only while the window is the same).
class TextGuard {
 public:
  TextGuard(Graphics& g, gui::Canvas& canvas)
      : g_(g),
        canvas_(canvas),
        fore_(canvas.state().fore),
        back_(canvas.state().back),
        align_(g.drawing.first<dr_txt_p>()) {}
  ~TextGuard() {
    if (g_.drawing_canvas() == &canvas_) {
      canvas_.setForeColor(fore_);
      canvas_.setBackColor(back_);
    }
    if (align_)
      g_.drawing.replace(*align_);
    else
      g_.drawing.remove_all<dr_txt_p>();
  }
  TextGuard(const TextGuard&) = delete;
  TextGuard& operator=(const TextGuard&) = delete;

 private:
  Graphics& g_;
  gui::Canvas& canvas_;
  gui::Colour fore_;
  gui::Colour back_;
  std::optional<dr_txt_p> align_;
};

// erase_obj for the kinds of one fact, attributes of their kinds: drawn
// again in white with the object's own radius (dots, lines, outlines and
// insides), or its text in white with its stored alignment. False when
// the window is missing.
bool erase_obj(Graphics& g, std::string_view kind, const sterml& a) {
  if (kind == "string" || kind == "text") {
    gui::Canvas* canvas = g.drawing_canvas();
    if (canvas == nullptr) return false;
    const TextGuard keep(g, *canvas);
    canvas->setForeColor(gui::kWhite);
    const std::string& text = a[0].as<sterm::s>().text;
    if (kind == "string") return g.dr_string(text, real(a, 3), real(a, 4));
    g.drawing.replace(dr_txt_p{a[1].as<sterm::i>().value});
    return g.dr_text(text, real(a, 4), real(a, 5), real(a, 6), real(a, 7));
  }
  PenGuard keep(g);
  keep.erasing(real(a, 0));
  if (kind == "dot") return g.dr_dot(real(a, 2), real(a, 3));
  if (kind == "line") return g.dr_line(real(a, 2), real(a, 3), real(a, 4), real(a, 5));
  if (kind == "rectangle") return g.dr_rect(gui::kWhite, real(a, 3), real(a, 4), real(a, 5), real(a, 6));
  return g.dr_ell(gui::kWhite, real(a, 3), real(a, 4), real(a, 5), real(a, 6));
}

// Whether an open polyline fact is polyline `num`'s.
auto of_number(std::int32_t num) {
  return [num](const polyline& p) { return p.num == num; };
}

// The polyline's erase: every stored point drawn again in white with
// `radius`, from its first point on, joined in chain order, as a polyline
// that was not open (the caller has dropped its open current point, from
// which a line to the first point would be drawn that is no part of it).
// Without a window nothing is drawn.
void erase_polyline(Graphics& g, const std::vector<Fact>& points, std::int32_t num, double radius) {
  PenGuard keep(g);
  keep.erasing(radius);
  for (const Fact& p : points) g.dr_polyline("", num, real(p.args, 4), real(p.args, 5));
  g.open_polylines.remove_all<polyline>(of_number(num));
}

bool delete_single(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, const Kind& kind, std::int32_t num) {
  const auto found = first_object(kb, kind, num);
  if (!found || !attributes_are(found->args, kind.attributes)) return false;
  forget(kb, out, found->head);
  return erase_obj(g, kind.name, sterml(found->args.begin() + 2, found->args.end()));
}

bool delete_polyline(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, std::int32_t num) {
  std::vector<Fact> points = parts(kb, kPoint, num);
  const auto first = first_object(kb, kPoint, num);
  g.open_polylines.remove_all<polyline>(of_number(num));
  if (first && attributes_are(first->args, kPoint.attributes)) erase_polyline(g, points, num, real(first->args, 2));
  forget_each(kb, out, std::move(points));
  kb::forget_facts(kb, pred_head("object", {sterm::s{"end_polyline"}, sterm::i{num}}));
  // take_polyline_name: the first name fact of the number.
  const auto name = first_fact(kb, "general", "polyline", [&](const sterml& args) {
    return has_kinds(args, "si") && args[1].as<sterm::i>().value == num;
  });
  if (!name) return false;
  forget(kb, out, name->head);
  return true;
}

bool delete_polygon(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, std::int32_t num) {
  const std::vector<Fact> vertices = forget_each(kb, out, parts(kb, kVertex, num));
  PenGuard keep(g);
  if (vertices.empty()) return false;
  std::vector<double> coords;
  for (const Fact& v : vertices) {
    coords.push_back(real(v.args, 5));
    coords.push_back(real(v.args, 6));
  }
  keep.erasing(real(vertices.front().args, 2));
  return g.dr_polygon(gui::kWhite, coords);
}

}  // namespace

bool dr_delete1(Graphics& g, kb::KnowledgeBase& kb, core::OutputRouter& out, std::string_view kind, std::int32_t num) {
  for (const Kind& k : kSingle)
    if (k.name == kind) return delete_single(g, kb, out, k, num);
  if (kind == kPoint.name) return delete_polyline(g, kb, out, num);
  if (kind == kVertex.name) return delete_polygon(g, kb, out, num);
  return false;
}

}  // namespace velmor::graphics
