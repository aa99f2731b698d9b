// The parameter API describes and reports parameters with these messages; the
// stand-in keeps Humble's type ids, field types and defaults.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "rcl_interfaces/msg/floating_point_range.hpp"
#include "rcl_interfaces/msg/integer_range.hpp"
#include "rcl_interfaces/msg/list_parameters_result.hpp"
#include "rcl_interfaces/msg/parameter.hpp"
#include "rcl_interfaces/msg/parameter_descriptor.hpp"
#include "rcl_interfaces/msg/parameter_type.hpp"
#include "rcl_interfaces/msg/parameter_value.hpp"
#include "rcl_interfaces/msg/set_parameters_result.hpp"

namespace
{

using rcl_interfaces::msg::ParameterDescriptor;
using rcl_interfaces::msg::ParameterType;
using rcl_interfaces::msg::ParameterValue;

// Compile-time checks on field types: integer values and integer arrays are 64-bit signed, and
// byte arrays hold uint8_t.
static_assert(std::is_same_v<decltype(ParameterValue::integer_value), int64_t>);
static_assert(std::is_same_v<decltype(ParameterValue::double_value), double>);
static_assert(std::is_same_v<decltype(ParameterValue::byte_array_value), std::vector<uint8_t>>);
static_assert(std::is_same_v<decltype(ParameterValue::integer_array_value), std::vector<int64_t>>);
static_assert(
  std::is_same_v<decltype(ParameterValue::string_array_value), std::vector<std::string>>);
// The integer range step is unsigned, while the floating-point step is a double.
static_assert(std::is_same_v<decltype(rcl_interfaces::msg::IntegerRange::step), uint64_t>);
static_assert(std::is_same_v<decltype(rcl_interfaces::msg::FloatingPointRange::step), double>);
static_assert(std::is_same_v<decltype(rcl_interfaces::msg::Parameter::value), ParameterValue>);

TEST(RclInterfacesTypes, ParameterTypeIdsAreHumbles)
{
  // Each pair matches a ParameterType constant with the number expected for it, and the loop
  // checks them one by one.
  const std::pair<uint8_t, int> ids[] = {
    {ParameterType::PARAMETER_NOT_SET, 0},
    {ParameterType::PARAMETER_BOOL, 1},
    {ParameterType::PARAMETER_INTEGER, 2},
    {ParameterType::PARAMETER_DOUBLE, 3},
    {ParameterType::PARAMETER_STRING, 4},
    {ParameterType::PARAMETER_BYTE_ARRAY, 5},
    {ParameterType::PARAMETER_BOOL_ARRAY, 6},
    {ParameterType::PARAMETER_INTEGER_ARRAY, 7},
    {ParameterType::PARAMETER_DOUBLE_ARRAY, 8},
    {ParameterType::PARAMETER_STRING_ARRAY, 9},
  };
  for (const auto & [id, expected] : ids) {
    EXPECT_EQ(id, expected);
  }
}

TEST(RclInterfacesTypes, DefaultsAreUnsetAndEmpty)
{
  // A default value reports PARAMETER_NOT_SET and holds zero and empty members.
  const ParameterValue value;
  EXPECT_EQ(value.type, ParameterType::PARAMETER_NOT_SET);
  EXPECT_EQ(value.integer_value, 0);
  EXPECT_TRUE(value.string_value.empty());
  EXPECT_TRUE(value.string_array_value.empty());

  // A default descriptor has an empty name, an unset type, both flags false and no range.
  const ParameterDescriptor descriptor;
  EXPECT_TRUE(descriptor.name.empty());
  EXPECT_EQ(descriptor.type, ParameterType::PARAMETER_NOT_SET);
  EXPECT_FALSE(descriptor.read_only);
  EXPECT_FALSE(descriptor.dynamic_typing);
  EXPECT_TRUE(descriptor.integer_range.empty());
  EXPECT_TRUE(descriptor.floating_point_range.empty());

  // A default result is unsuccessful and gives no reason, so a caller must set successful
  // explicitly.
  const rcl_interfaces::msg::SetParametersResult result;
  EXPECT_FALSE(result.successful);
  EXPECT_TRUE(result.reason.empty());
  EXPECT_TRUE(rcl_interfaces::msg::ListParametersResult{}.names.empty());
}

// integer_range and floating_point_range are bounded containers of capacity one: max_size reports
// 1, and adding a second element throws std::length_error.
TEST(RclInterfacesTypes, DescriptorRangesHoldAtMostOne)
{
  ParameterDescriptor descriptor;
  // resize(1) fills the single slot, which can then be written like any vector element.
  descriptor.integer_range.resize(1);
  descriptor.integer_range[0].from_value = -5;
  EXPECT_EQ(descriptor.integer_range.max_size(), 1u);
  EXPECT_EQ(descriptor.floating_point_range.max_size(), 1u);
  // The range is already full after resize, so push_back throws.
  EXPECT_THROW(
    descriptor.integer_range.push_back(rcl_interfaces::msg::IntegerRange()), std::length_error);
}

}  // namespace
