/*
 * Puts the recording canvas in place under kCanvasId, then reads back what drawing leaves: the
 * heads of a chain's clauses, or the canvas entries of one run.
 */
#include "support/drawing_fixture.h"

#include "grammar/sterm.h"
#include "knowledge_base/kb_store.h"
#include "program_state/fact_stores.h"
#include "program_state/program_state.h"

namespace velmor::drawing_test {

void DrawingFixture::attach() {
  g().canvases().add(kCanvasId, canvas);
  s.program().state.main_facts.replace(state::obj_flag{kCanvasId});
}

std::vector<std::string> DrawingFixture::chain(std::string_view name) {
  std::vector<std::string> out;
  s.program().kb.clause(name, [&](const kb::Clause& c) {
    out.push_back(grammar::to_text(c.head));
    return false;
  });
  return out;
}

std::vector<gui::RecordingCanvas::Entry> DrawingFixture::drawn(const std::string& text) {
  // Entries of earlier runs are dropped, so the result holds this run's alone.
  canvas.entries.clear();
  s.run(text);
  return canvas.entries;
}

}  // namespace velmor::drawing_test
