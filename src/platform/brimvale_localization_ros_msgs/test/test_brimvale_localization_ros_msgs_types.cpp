// The exception handle center only watches LocalizationStatus arrive, but it
// must interoperate with the robot's localiser, so the definition keeps its
// field order (checked at compile time by the generated builder, which takes
// the fields in declaration order) and starts out zeroed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "brimvale_localization_ros_msgs/msg/localization_status.hpp"

namespace
{

using brimvale_localization_ros_msgs::msg::LocalizationStatus;

static_assert(std::is_same_v<decltype(LocalizationStatus::header), std_msgs::msg::Header>);
static_assert(std::is_same_v<decltype(LocalizationStatus::status), int32_t>);
static_assert(std::is_same_v<decltype(LocalizationStatus::confidence), float>);
static_assert(std::is_same_v<decltype(LocalizationStatus::map_name), std::string>);

TEST(LocalizationStatusType, DefaultsAreZeroAndEmpty)
{
  const LocalizationStatus status;
  EXPECT_EQ(status.header, std_msgs::msg::Header{});
  EXPECT_EQ(status.status, 0);
  EXPECT_EQ(status.confidence, 0.0f);
  EXPECT_TRUE(status.map_name.empty());
}

TEST(LocalizationStatusType, BuildsInFieldOrder)
{
  const auto status = brimvale_localization_ros_msgs::build<LocalizationStatus>()
    .header(std_msgs::msg::Header{})
    .status(1)
    .confidence(0.75f)
    .map_name("floor_2");
  EXPECT_EQ(status.status, 1);
  EXPECT_FLOAT_EQ(status.confidence, 0.75f);
  EXPECT_EQ(status.map_name, "floor_2");
}

}  // namespace
