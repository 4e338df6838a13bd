// The colour names of rules and drawings: eleven names, compared exactly,
// with their values 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor::builtins {

std::optional<std::uint32_t> colour_value(std::string_view name);
// The name of a colour value; nullopt for a value without one.
std::optional<std::string_view> colour_name(std::uint32_t value);

}  // namespace velmor::builtins
