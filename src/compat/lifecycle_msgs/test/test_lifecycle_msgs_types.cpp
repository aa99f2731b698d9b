// Lifecycle tools and nodes built against ROS 2 Humble compare state and
// transition ids by number, so the stand-in must carry Humble's values.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "lifecycle_msgs/msg/state.hpp"
#include "lifecycle_msgs/msg/transition.hpp"
#include "lifecycle_msgs/msg/transition_event.hpp"
#include "lifecycle_msgs/srv/change_state.hpp"
#include "lifecycle_msgs/srv/get_available_states.hpp"
#include "lifecycle_msgs/srv/get_available_transitions.hpp"
#include "lifecycle_msgs/srv/get_state.hpp"

namespace
{

using lifecycle_msgs::msg::State;
using lifecycle_msgs::msg::Transition;
using lifecycle_msgs::msg::TransitionDescription;

// These checks run at compile time: a field declared with another type stops the build rather than
// failing a test.
static_assert(std::is_same_v<decltype(State::id), uint8_t>);
static_assert(std::is_same_v<decltype(State::label), std::string>);
static_assert(std::is_same_v<decltype(Transition::id), uint8_t>);
// timestamp is an unsigned 64-bit integer, which is why the default event below is compared with
// 0u.
static_assert(std::is_same_v<decltype(lifecycle_msgs::msg::TransitionEvent::timestamp), uint64_t>);
static_assert(
  std::is_same_v<decltype(lifecycle_msgs::srv::ChangeState::Request::transition), Transition>);
static_assert(
  std::is_same_v<decltype(lifecycle_msgs::srv::GetState::Response::current_state), State>);
// Service responses carry their lists as std::vector of the message types.
static_assert(
  std::is_same_v<
    decltype(lifecycle_msgs::srv::GetAvailableStates::Response::available_states),
    std::vector<State>>);
static_assert(
  std::is_same_v<
    decltype(lifecycle_msgs::srv::GetAvailableTransitions::Response::available_transitions),
    std::vector<TransitionDescription>>);

// Each pair holds a constant from the header and the number expected for it. EXPECT_EQ promotes
// the uint8_t to int before comparing.
TEST(LifecycleMsgsTypes, StateIdsAreHumbles)
{
  const std::pair<uint8_t, int> ids[] = {
    {State::PRIMARY_STATE_UNKNOWN, 0},
    {State::PRIMARY_STATE_UNCONFIGURED, 1},
    {State::PRIMARY_STATE_INACTIVE, 2},
    {State::PRIMARY_STATE_ACTIVE, 3},
    {State::PRIMARY_STATE_FINALIZED, 4},
    {State::TRANSITION_STATE_CONFIGURING, 10},
    {State::TRANSITION_STATE_CLEANINGUP, 11},
    {State::TRANSITION_STATE_SHUTTINGDOWN, 12},
    {State::TRANSITION_STATE_ACTIVATING, 13},
    {State::TRANSITION_STATE_DEACTIVATING, 14},
    {State::TRANSITION_STATE_ERRORPROCESSING, 15},
  };
  // EXPECT_EQ, not ASSERT_EQ, so every mismatched pair is reported rather than only the first.
  for (const auto & [id, expected] : ids) {
    EXPECT_EQ(id, expected);
  }
}

// Only the listed transition constants are pinned; any others the header defines are not checked
// here.
TEST(LifecycleMsgsTypes, TransitionIdsAreHumbles)
{
  const std::pair<uint8_t, int> ids[] = {
    {Transition::TRANSITION_CREATE, 0},
    {Transition::TRANSITION_CONFIGURE, 1},
    {Transition::TRANSITION_CLEANUP, 2},
    {Transition::TRANSITION_ACTIVATE, 3},
    {Transition::TRANSITION_DEACTIVATE, 4},
    {Transition::TRANSITION_UNCONFIGURED_SHUTDOWN, 5},
    {Transition::TRANSITION_INACTIVE_SHUTDOWN, 6},
    {Transition::TRANSITION_ACTIVE_SHUTDOWN, 7},
    {Transition::TRANSITION_DESTROY, 8},
    {Transition::TRANSITION_ON_CONFIGURE_SUCCESS, 10},
    {Transition::TRANSITION_ON_CONFIGURE_ERROR, 12},
    {Transition::TRANSITION_ON_ACTIVATE_FAILURE, 31},
    {Transition::TRANSITION_ON_ERROR_SUCCESS, 60},
    {Transition::TRANSITION_ON_ERROR_FAILURE, 61},
    {Transition::TRANSITION_CALLBACK_SUCCESS, 97},
    {Transition::TRANSITION_CALLBACK_FAILURE, 98},
    {Transition::TRANSITION_CALLBACK_ERROR, 99},
  };
  for (const auto & [id, expected] : ids) {
    EXPECT_EQ(id, expected);
  }
}

TEST(LifecycleMsgsTypes, DefaultsAreZeroAndEmpty)
{
  // Every nested message starts at its default, so start_state reads PRIMARY_STATE_UNKNOWN, which
  // the first test pins to 0.
  const lifecycle_msgs::msg::TransitionEvent event;
  EXPECT_EQ(event.timestamp, 0u);
  EXPECT_EQ(event.transition.id, 0);
  EXPECT_TRUE(event.transition.label.empty());
  EXPECT_EQ(event.start_state.id, State::PRIMARY_STATE_UNKNOWN);
  // Comparing with State{} needs State to provide operator==.
  EXPECT_EQ(event.goal_state, State{});
  // A default ChangeState response reports failure until success is set.
  EXPECT_FALSE(lifecycle_msgs::srv::ChangeState::Response{}.success);
}

}  // namespace
