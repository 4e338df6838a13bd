// The names of the drawing's colours, text alignments and font styles, and
// their values: eleven colours 0x00BBGGRR, compared exactly (case counts).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor::graphics {

// str_color: the value of a colour name, and the name of a colour value;
// nullopt for a name or a value not in the table.
std::optional<std::uint32_t> colour_value(std::string_view name);
std::optional<std::string_view> colour_name(std::uint32_t value);

// str_dtxtflag: "center" 2, "left" 5, "right" 8.
std::optional<int> align_flag(std::string_view name);

// to_fontstyle: "bold" 1, "italic" 2, "underline" 4.
std::optional<int> font_style(std::string_view name);

}  // namespace velmor::graphics
