// The placement rules of the dialogue's windows.
#include "dialogue_loop/placement.h"

#include <cmath>

namespace velmor::dialogue {

namespace {

// Halves round away from zero, as std::lround does.
int at(double v) { return static_cast<int>(std::lround(v)); }

gui::Rect half(const gui::Rect& c, bool right, bool maximised) {
  const double w = c.width(), h = c.height();
  const double left = right ? c.left + w / 2 + w / 100 : c.left + w / 100;
  const double r = right ? c.right - w / 100 : c.left + w / 2 - w / 100;
  if (maximised) return {at(left), at(c.top + h / 20), at(r), at(c.bottom - h / 2.3)};
  return {at(left), 5, at(r), at(c.bottom - 5.0)};
}

gui::Rect placed(const gui::Rect& c, bool right, bool maximised, const Remembered& max_mem,
                 const Remembered& normal_mem) {
  if (maximised && max_mem) return *max_mem;
  if (maximised) return half(c, right, true);
  if (normal_mem) return *normal_mem;
  return half(c, right, false);
}

}  // namespace

gui::Rect calc_commdlg_rect(const gui::Rect& client, const gui::Rect& msg, const gui::Rect& bar,
                            const Remembered& remembered) {
  if (remembered) return *remembered;
  const double w = client.width(), h = client.height();
  const double x0 = client.left + w / 100;
  const double y0 = client.top + msg.top - h / 100;
  const int dx = at(x0 - bar.left);
  const int dy = at(y0 - bar.bottom);
  return {bar.left + dx, bar.top + dy, bar.right + dx, bar.bottom + dy};
}

gui::Rect calc_edit_rect(const gui::Rect& client, bool maximised, const Remembered& maximised_memory,
                         const Remembered& normal_memory) {
  return placed(client, true, maximised, maximised_memory, normal_memory);
}

gui::Rect calc_obj_rect(const gui::Rect& client, bool maximised, const Remembered& maximised_memory,
                        const Remembered& normal_memory) {
  return placed(client, false, maximised, maximised_memory, normal_memory);
}

gui::Rect calc_comm_rect(const gui::Rect& client, const gui::Rect& msg, const Remembered& maximised_memory) {
  if (maximised_memory) return *maximised_memory;
  const double w = client.width(), h = client.height();
  const int top = at(client.bottom - h / 2.34);
  // It ends where the Command bar ends, above the message window, so that
  // the messages stay in view; a message window moved up under it leaves it
  // the rest of the height.
  int bottom = at(client.top + msg.top - h / 100);
  if (bottom - top < h / 10) bottom = at(client.bottom - h / 100);
  return {at(client.left + w / 2.6), top, msg.right, bottom};
}

gui::Rect calc_full_rect(const gui::Rect& client) {
  const double w = client.width();
  return {at(client.left + w / 80), 1, at(client.right - w / 80), client.bottom - 1};
}

}  // namespace velmor::dialogue
