// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/parameter.hpp"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "rclcpp/node_interfaces/node_parameters.hpp"

namespace rclcpp
{

Parameter::Parameter()
: name_("")
{}

Parameter::Parameter(const std::string & name)
: name_(name), value_()
{}

Parameter::Parameter(const std::string & name, const rclcpp::ParameterValue & value)
: name_(name), value_(value)
{}

Parameter::Parameter(const rclcpp::node_interfaces::ParameterInfo & parameter_info)
: Parameter(parameter_info.descriptor.name, parameter_info.value)
{}

Parameter::Parameter(const rcl_interfaces::msg::Parameter & parameter)
: name_(parameter.name), value_(parameter.value)
{}

bool
Parameter::operator==(const Parameter & rhs) const
{
  // Two parameters are equal only when both the name and the value match, and value equality
  // compares the whole stored message.
  return this->name_ == rhs.name_ && this->value_ == rhs.value_;
}

bool
Parameter::operator!=(const Parameter & rhs) const
{
  // Defined through operator== so the two operators cannot disagree.
  return !(*this == rhs);
}

ParameterType
Parameter::get_type() const
{
  return value_.get_type();
}

std::string
Parameter::get_type_name() const
{
  // The name comes from the stored value's type, so an integer parameter gives "integer" and a
  // parameter built from a name alone gives "not set".
  return rclcpp::to_string(get_type());
}

const std::string &
Parameter::get_name() const
{
  return name_;
}

rcl_interfaces::msg::ParameterValue
Parameter::get_value_message() const
{
  // to_value_msg returns the stored message by value, so changing the result leaves this parameter
  // unchanged.
  return value_.to_value_msg();
}

const rclcpp::ParameterValue &
Parameter::get_parameter_value() const
{
  return value_;
}

bool
Parameter::as_bool() const
{
  // Each as_* accessor asks get_value for the ParameterType that matches its own return type.
  return get_value<ParameterType::PARAMETER_BOOL>();
}

int64_t
Parameter::as_int() const
{
  return get_value<ParameterType::PARAMETER_INTEGER>();
}

double
Parameter::as_double() const
{
  return get_value<ParameterType::PARAMETER_DOUBLE>();
}

const std::string &
Parameter::as_string() const
{
  return get_value<ParameterType::PARAMETER_STRING>();
}

const std::vector<uint8_t> &
Parameter::as_byte_array() const
{
  return get_value<ParameterType::PARAMETER_BYTE_ARRAY>();
}

const std::vector<bool> &
Parameter::as_bool_array() const
{
  return get_value<ParameterType::PARAMETER_BOOL_ARRAY>();
}

const std::vector<int64_t> &
Parameter::as_integer_array() const
{
  return get_value<ParameterType::PARAMETER_INTEGER_ARRAY>();
}

const std::vector<double> &
Parameter::as_double_array() const
{
  return get_value<ParameterType::PARAMETER_DOUBLE_ARRAY>();
}

const std::vector<std::string> &
Parameter::as_string_array() const
{
  return get_value<ParameterType::PARAMETER_STRING_ARRAY>();
}

Parameter
Parameter::from_parameter_msg(const rcl_interfaces::msg::Parameter & parameter)
{
  // Same result as the constructor that takes a message, including its std::runtime_error when the
  // message has an unknown type.
  return Parameter(parameter);
}

rcl_interfaces::msg::Parameter
Parameter::to_parameter_msg() const
{
  rcl_interfaces::msg::Parameter parameter;
  parameter.name = name_;
  parameter.value = value_.to_value_msg();
  return parameter;
}

std::string
Parameter::value_to_string() const
{
  // Only the value's text, with no name or type, so a string "abc" gives abc without quotes.
  return rclcpp::to_string(value_);
}

std::string
_to_json_dict_entry(const Parameter & param)
{
  // Builds one entry of the dict that the vector form of std::to_string writes; an integer
  // parameter "rate" of 5 gives "rate": {"type": "integer", "value": "5"}.
  std::stringstream ss;
  ss << "\"" << param.get_name() << "\": ";
  ss << "{\"type\": \"" << param.get_type_name() << "\", ";
  ss << "\"value\": \"" << param.value_to_string() << "\"}";
  return ss.str();
}

std::ostream &
operator<<(std::ostream & os, const rclcpp::Parameter & pv)
{
  // Uses the std::to_string overload defined below, so streaming and to_string give the same text.
  os << std::to_string(pv);
  return os;
}

std::ostream &
operator<<(std::ostream & os, const std::vector<Parameter> & parameters)
{
  os << std::to_string(parameters);
  return os;
}

}  // namespace rclcpp

std::string
std::to_string(const rclcpp::Parameter & param)
{
  std::stringstream ss;
  // The value is quoted whatever its type, so an integer 5 named "rate" gives {"name": "rate",
  // "type": "integer", "value": "5"}.
  ss << "{\"name\": \"" << param.get_name() << "\", ";
  ss << "\"type\": \"" << param.get_type_name() << "\", ";
  ss << "\"value\": \"" << param.value_to_string() << "\"}";
  return ss.str();
}

std::string
std::to_string(const std::vector<rclcpp::Parameter> & parameters)
{
  std::stringstream ss;
  // The vector becomes one object keyed by parameter name, and an empty vector gives "{}"; two
  // parameters with the same name give the same key twice.
  ss << "{";
  bool first = true;
  for (const auto & pv : parameters) {
    // Each entry after the first is preceded by ", ", so no separator trails the last one.
    if (first == false) {
      ss << ", ";
    } else {
      first = false;
    }
    ss << rclcpp::_to_json_dict_entry(pv);
  }
  ss << "}";
  return ss.str();
}
