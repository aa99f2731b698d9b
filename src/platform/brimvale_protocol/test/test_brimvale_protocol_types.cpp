// The exception handle center reads and fills these types field by field, and
// peers on the robot exchange them with the robot's own definitions, so both
// the C++ types and the order of the fields must stay as they are.
//
// Field order is checked at compile time through the generated builders:
// brimvale_protocol::build<T>() only accepts the fields one after the other
// in declaration order, so a reordered definition no longer compiles.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "brimvale_protocol/msg/cloud_lock_wheel.hpp"
#include "brimvale_protocol/msg/current_failure.hpp"
#include "brimvale_protocol/msg/exception_handle.hpp"
#include "brimvale_protocol/msg/robot_event.hpp"
#include "brimvale_protocol/msg/robot_info_level_zero.hpp"
#include "brimvale_protocol/msg/slam_localization_tracking.hpp"
#include "brimvale_protocol/msg/task_center_fsm_status.hpp"
#include "brimvale_protocol/srv/bottom_interact_srv.hpp"
#include "brimvale_protocol/srv/exception_handle_srv.hpp"
#include "brimvale_protocol/srv/service_ctrl.hpp"
#include "brimvale_protocol/srv/task_center_srv.hpp"

namespace
{

using brimvale_protocol::build;
namespace msg = brimvale_protocol::msg;
namespace srv = brimvale_protocol::srv;

// The macro turns a field's declared type into a compile-time check. On a mismatch the build stops
// with a message made by stringizing the three arguments and joining the adjacent literals, for
// example "msg::ExceptionHandle::header must be Header".
#define ASSERT_FIELD_TYPE(Type, field, Expected) \
  static_assert( \
    std::is_same_v<decltype(Type::field), Expected>, \
    #Type "::" #field " must be " #Expected)

using Header = std_msgs::msg::Header;
using Strings = std::vector<std::string>;

// These checks cover types only. A field with the right type but a new position passes here and
// fails to compile in the builder tests below.
ASSERT_FIELD_TYPE(msg::ExceptionHandle, header, Header);
ASSERT_FIELD_TYPE(msg::ExceptionHandle, error_code, int32_t);
ASSERT_FIELD_TYPE(msg::CurrentFailure, header, Header);
ASSERT_FIELD_TYPE(msg::CurrentFailure, failure_codes, std::vector<int32_t>);
ASSERT_FIELD_TYPE(msg::CloudLockWheel, lock_wheel, bool);
ASSERT_FIELD_TYPE(msg::RobotInfoLevelZero, header, Header);
ASSERT_FIELD_TYPE(msg::RobotInfoLevelZero, emergency_stop, bool);
ASSERT_FIELD_TYPE(msg::RobotInfoLevelZero, bumper_pressed, bool);
ASSERT_FIELD_TYPE(msg::RobotInfoLevelZero, charging, bool);
ASSERT_FIELD_TYPE(msg::TaskCenterFsmStatus, header, Header);
ASSERT_FIELD_TYPE(msg::TaskCenterFsmStatus, status, int32_t);
ASSERT_FIELD_TYPE(msg::TaskCenterFsmStatus, sub_status, int32_t);
// Only the header of SlamLocalizationTracking is type-checked. Its tracking and score fields are
// covered only through the builder chain in MessagesBuildInFieldOrder.
ASSERT_FIELD_TYPE(msg::SlamLocalizationTracking, header, Header);
ASSERT_FIELD_TYPE(msg::RobotEvent, header, Header);
ASSERT_FIELD_TYPE(msg::RobotEvent, type, int32_t);
ASSERT_FIELD_TYPE(msg::RobotEvent, code, int32_t);
// Strings is the alias declared above, so params must be exactly std::vector<std::string> and not
// any other container of text.
ASSERT_FIELD_TYPE(msg::RobotEvent, params, Strings);
// For services, the fields live on the nested Request and Response types, so each side is checked
// on its own.
ASSERT_FIELD_TYPE(srv::ExceptionHandleSrv::Request, errornum, int32_t);
ASSERT_FIELD_TYPE(srv::ExceptionHandleSrv::Response, success, bool);
ASSERT_FIELD_TYPE(srv::TaskCenterSrv::Request, type, int32_t);
ASSERT_FIELD_TYPE(srv::TaskCenterSrv::Request, cmd, int32_t);
ASSERT_FIELD_TYPE(srv::TaskCenterSrv::Request, params, Strings);
ASSERT_FIELD_TYPE(srv::BottomInteractSrv::Request, operate_type, int32_t);
ASSERT_FIELD_TYPE(srv::BottomInteractSrv::Request, lock_state, int32_t);
ASSERT_FIELD_TYPE(srv::ServiceCtrl::Request, ctrl_type, int32_t);
ASSERT_FIELD_TYPE(srv::ServiceCtrl::Request, service_name, std::string);
ASSERT_FIELD_TYPE(srv::ServiceCtrl::Response, success, bool);

// Builds a header with only the seconds and the frame set, leaving nanoseconds at their default.
// For example, stamped(7, "base_link") gives sec 7, nanosec 0 and frame_id "base_link", which
// tests can tell apart from Header{}.
Header stamped(int32_t sec, const std::string & frame)
{
  Header header;
  header.stamp.sec = sec;
  header.frame_id = frame;
  return header;
}

// Each type is value-initialised with no arguments and then checked field by field, so a
// definition that gained a non-zero default would fail here.
TEST(BrimvaleProtocolTypes, DefaultsAreZeroAndEmpty)
{
  const msg::ExceptionHandle handle;
  EXPECT_EQ(handle.error_code, 0);
  EXPECT_EQ(handle.header.stamp.sec, 0);
  // nanosec is compared with 0u because the stamp's nanoseconds are unsigned, which keeps the
  // comparison free of sign-mismatch warnings.
  EXPECT_EQ(handle.header.stamp.nanosec, 0u);
  EXPECT_TRUE(handle.header.frame_id.empty());

  // A temporary is enough where only one field of a type is checked.
  EXPECT_TRUE(msg::CurrentFailure{}.failure_codes.empty());
  EXPECT_FALSE(msg::CloudLockWheel{}.lock_wheel);

  const msg::RobotInfoLevelZero info;
  EXPECT_FALSE(info.emergency_stop);
  EXPECT_FALSE(info.bumper_pressed);
  EXPECT_FALSE(info.charging);
  EXPECT_EQ(info.battery_percentage, 0.0f);

  const msg::TaskCenterFsmStatus fsm;
  EXPECT_EQ(fsm.status, 0);
  EXPECT_EQ(fsm.sub_status, 0);

  const msg::RobotEvent event;
  // Comparing the whole header with Header{} uses the generated equality operator, which covers
  // stamp and frame in one check.
  EXPECT_EQ(event.header, Header{});
  EXPECT_EQ(event.type, 0);
  EXPECT_EQ(event.code, 0);
  EXPECT_TRUE(event.params.empty());

  EXPECT_EQ(srv::ExceptionHandleSrv::Request{}.errornum, 0);
  EXPECT_FALSE(srv::ExceptionHandleSrv::Response{}.success);

  const srv::TaskCenterSrv::Request task;
  EXPECT_EQ(task.type, 0);
  EXPECT_EQ(task.cmd, 0);
  EXPECT_TRUE(task.params.empty());

  const srv::BottomInteractSrv::Request bottom;
  EXPECT_EQ(bottom.operate_type, 0);
  EXPECT_EQ(bottom.light_mode, 0);
  EXPECT_EQ(bottom.max_speed, 0.0f);
  EXPECT_EQ(bottom.lock_state, 0);

  const srv::ServiceCtrl::Request ctrl;
  EXPECT_EQ(ctrl.ctrl_type, 0);
  EXPECT_TRUE(ctrl.service_name.empty());
  EXPECT_FALSE(srv::ServiceCtrl::Response{}.success);
}

// Each chain names every field in declaration order. Only the call for the last field yields the
// finished message, which is why its fields can be read straight away.
TEST(BrimvaleProtocolTypes, MessagesBuildInFieldOrder)
{
  // A negative error code shows that the int32 field keeps its sign through the builder.
  const auto handle = build<msg::ExceptionHandle>().header(stamped(7, "base_link")).error_code(-42);
  EXPECT_EQ(handle.header.stamp.sec, 7);
  EXPECT_EQ(handle.header.frame_id, "base_link");
  EXPECT_EQ(handle.error_code, -42);

  // The codes are given out of order to show that the vector keeps them exactly as passed, {3, 1,
  // 2}.
  const auto failure = build<msg::CurrentFailure>().header(Header{}).failure_codes({3, 1, 2});
  EXPECT_EQ(failure.failure_codes, (std::vector<int32_t>{3, 1, 2}));

  EXPECT_TRUE(build<msg::CloudLockWheel>().lock_wheel(true).lock_wheel);

  // Three bool fields close the message, the emergency stop first.
  const auto info = build<msg::RobotInfoLevelZero>()
    .header(Header{})
    .battery_percentage(80.0f)
    .linear_velocity(0.5f)
    .angular_velocity(-0.25f)
    .emergency_stop(true)
    .bumper_pressed(false)
    .charging(false);
  EXPECT_TRUE(info.emergency_stop);
  EXPECT_FALSE(info.bumper_pressed);
  EXPECT_FLOAT_EQ(info.battery_percentage, 80.0f);

  const auto fsm = build<msg::TaskCenterFsmStatus>().header(Header{}).status(2).sub_status(2);
  EXPECT_EQ(fsm.status, 2);
  EXPECT_EQ(fsm.sub_status, 2);

  // Only the frame is checked here. The fact that the chain compiles is what shows tracking and
  // score follow the header in that order.
  const auto tracking =
    build<msg::SlamLocalizationTracking>().header(stamped(1, "map")).tracking(true).score(0.9f);
  EXPECT_EQ(tracking.header.frame_id, "map");

  // 60000 is above 32767, so it comes back unchanged only because code is 32-bit, as asserted
  // above.
  const auto event =
    build<msg::RobotEvent>().header(Header{}).type(3).code(60000).params({"battery low"});
  EXPECT_EQ(event.type, 3);
  EXPECT_EQ(event.code, 60000);
  EXPECT_EQ(event.params, Strings{"battery low"});
}

TEST(BrimvaleProtocolTypes, ServicesBuildInFieldOrder)
{
  // A single-field request is finished by one call, so the field can be read directly off the
  // returned object.
  EXPECT_EQ(build<srv::ExceptionHandleSrv::Request>().errornum(101).errornum, 101);
  EXPECT_TRUE(build<srv::ExceptionHandleSrv::Response>().success(true).success);

  // params({}) is still required even though it is empty, because the chain yields a request only
  // after its last field is given.
  const auto task = build<srv::TaskCenterSrv::Request>().type(1).cmd(4).params({});
  EXPECT_EQ(task.type, 1);
  EXPECT_EQ(task.cmd, 4);

  // The operation comes first and the wheel lock state last.
  const auto bottom = build<srv::BottomInteractSrv::Request>()
    .operate_type(5)
    .light_mode(0)
    .max_speed(0.0f)
    .lock_state(1);
  EXPECT_EQ(bottom.operate_type, 5);
  EXPECT_EQ(bottom.lock_state, 1);

  // The service name is passed as a string literal and comes back as a std::string equal to it.
  const auto ctrl = build<srv::ServiceCtrl::Request>().ctrl_type(2).service_name("navigation");
  EXPECT_EQ(ctrl.ctrl_type, 2);
  EXPECT_EQ(ctrl.service_name, "navigation");
  EXPECT_TRUE(build<srv::ServiceCtrl::Response>().success(true).success);
}

}  // namespace
