// The drawing's names and their values.
#include "graphics/colours.h"

#include <array>
#include <utility>

namespace velmor::graphics {

namespace {

// Turns drawing names into numbers, and colour values back into names by searching the same table
// the other way. Each name and value occurs once, so the two lookups undo each other; of two equal
// values, colour_name would find only the earlier.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 11> kColours{{
    {"red", 0x0000FF},
    {"green", 0x00FF00},
    {"blue", 0xFF0000},
    {"cyan", 0xFFFF00},
    {"magenta", 0xFF00FF},
    {"yellow", 0x00FFFF},
    {"black", 0},
    {"dark_grey", 0x404040},
    {"grey", 0x808080},
    {"light_grey", 0xC0C0C0},
    {"white", 0xFFFFFF},
}};

}  // namespace

std::optional<std::uint32_t> colour_value(std::string_view name) {
  for (const auto& [n, v] : kColours)
    if (n == name) return v;
  return std::nullopt;
}

// All 32 bits must match: 0x808080 gives "grey", 0x808081 nullopt. The view returned points at a
// string literal, so it never dangles.
std::optional<std::string_view> colour_name(std::uint32_t value) {
  for (const auto& [n, v] : kColours)
    if (v == value) return n;
  return std::nullopt;
}

std::optional<int> align_flag(std::string_view name) {
  if (name == "center") return 2;
  if (name == "left") return 5;
  if (name == "right") return 8;
  return std::nullopt;
}

// Each style is its own bit, so results can be or-ed: bold and underline make 5.
std::optional<int> font_style(std::string_view name) {
  if (name == "bold") return 1;
  if (name == "italic") return 2;
  if (name == "underline") return 4;
  return std::nullopt;
}

}  // namespace velmor::graphics
