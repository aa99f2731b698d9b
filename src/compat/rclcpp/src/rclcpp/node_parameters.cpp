// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/node_interfaces/node_parameters.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rcl_interfaces/msg/set_parameters_result.hpp"
#include "rclcpp/detail/ros_arguments.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/node_interfaces/node_base.hpp"

namespace rclcpp
{
namespace node_interfaces
{

namespace
{

// rcl_interfaces/srv/ListParameters DEPTH_RECURSIVE
constexpr uint64_t kDepthRecursive = 0;

// The first type is the one held or declared and the second the one refused, giving "Wrong
// parameter type, parameter {rate} is of type {<held>}, setting it to {<new>} is not allowed."
std::string
format_type_reason(
  const std::string & name, const std::string & old_type, const std::string & new_type)
{
  std::string reason = "Wrong parameter type, parameter {" + name + "} is of type {" + old_type +
    "}, setting it to {" + new_type + "} is not allowed.";
  return reason;
}

/// Marks the parameters as being inside an on-set callback for its lifetime.
class CallbackScope
{
public:
  // Sets the flag on entry and clears it in the destructor, so it is also cleared when a callback
  // throws. It always ends false and does not restore an earlier value.
  explicit CallbackScope(bool & flag)
  : flag_(flag)
  {
    flag_ = true;
  }
  ~CallbackScope() {flag_ = false;}

private:
  bool & flag_;
};

// mutex_ is recursive, so a set callback on the same thread could re-enter and change parameters_
// or the callback list while they are being walked; every mutating entry point calls this first to
// refuse that.
void
refuse_in_callback(bool in_callback)
{
  if (in_callback) {
    throw rclcpp::exceptions::ParameterModifiedInCallbackException(
            "cannot set or declare a parameter, or change the callback from within set callback");
  }
}

}  // namespace

NodeParameters::NodeParameters(
  const std::shared_ptr<NodeBase> & node_base,
  const rclcpp::NodeOptions & options)
: allow_undeclared_(options.allow_undeclared_parameters()),
  node_name_(node_base->get_name())
{
  // Passed to apply(), so each argument set picks the entries that are meant for this node.
  const std::string node_fqn = node_base->get_fully_qualified_name();
  // global before local so that local overwrites global; a parameter given
  // without a value (`x:=[]`) fails the node here, as in rclcpp
  for (const auto & arguments : node_base->get_arguments()) {
    // Each set writes into the same map, so the local set, applied after the global one,
    // overwrites it.
    arguments->parameters.apply(node_fqn, parameter_overrides_);
  }
  // parameter overrides passed to constructor will overwrite overrides from yaml file sources
  for (const auto & param : options.parameter_overrides()) {
    // Converted through the value message; it replaces any entry of the same name taken from
    // arguments.
    parameter_overrides_[param.get_name()] = rclcpp::ParameterValue(param.get_value_message());
  }

  // The override itself is passed as the default with ignore_override, so the value is the
  // override either way. No set callback can be registered yet, so none runs.
  if (options.automatically_declare_parameters_from_overrides()) {
    rcl_interfaces::msg::ParameterDescriptor descriptor;
    descriptor.dynamic_typing = true;
    for (const auto & pair : this->get_parameter_overrides()) {
      if (!this->has_parameter(pair.first)) {
        this->declare_parameter(pair.first, pair.second, descriptor, true);
      }
    }
  }
}

NodeParameters::~NodeParameters() = default;

const rclcpp::ParameterValue &
NodeParameters::declare_parameter(
  const std::string & name,
  const rclcpp::ParameterValue & default_value,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  rclcpp::ParameterType type = default_value.get_type();
  // A NOT_SET default is allowed only with dynamic typing; the parameter is then declared without
  // a value unless an override supplies one.
  if (type == rclcpp::PARAMETER_NOT_SET && !parameter_descriptor.dynamic_typing) {
    throw rclcpp::exceptions::InvalidParameterTypeException{
            name, "cannot declare a statically typed parameter with an uninitialized value"};
  }
  return declare_parameter_helper(
    name, type, default_value, parameter_descriptor, ignore_override);
}

const rclcpp::ParameterValue &
NodeParameters::declare_parameter(
  const std::string & name,
  rclcpp::ParameterType type,
  const rcl_interfaces::msg::ParameterDescriptor & parameter_descriptor,
  bool ignore_override)
{
  // With no default value, an override is the only source of an initial value. Without one, the
  // parameter stays uninitialised and get_parameter(name) throws ParameterUninitializedException.
  if (rclcpp::PARAMETER_NOT_SET == type) {
    throw std::invalid_argument{
            "declare_parameter(): the provided parameter type cannot be rclcpp::PARAMETER_NOT_SET"};
  }
  if (parameter_descriptor.dynamic_typing == true) {
    throw std::invalid_argument{
            "declare_parameter(): cannot declare parameter of specific type and pass descriptor"
            "with `dynamic_typing=true`"};
  }
  return declare_parameter_helper(
    name, type, rclcpp::ParameterValue{}, parameter_descriptor, ignore_override);
}

const rclcpp::ParameterValue &
NodeParameters::declare_parameter_helper(
  const std::string & name,
  rclcpp::ParameterType type,
  const rclcpp::ParameterValue & default_value,
  rcl_interfaces::msg::ParameterDescriptor parameter_descriptor,
  bool ignore_override)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Taken after the lock, so the flag is read by the thread that holds the lock.
  refuse_in_callback(in_callback_);

  if (name.empty()) {
    throw rclcpp::exceptions::InvalidParametersException("parameter name must not be empty");
  }
  // Declaring a name twice always throws, even with the same type and value.
  if (parameters_.count(name) != 0) {
    throw rclcpp::exceptions::ParameterAlreadyDeclaredException(
            "parameter '" + name + "' has already been declared");
  }

  parameter_descriptor.name = name;
  // Dynamic typing stores NOT_SET as the type, and set_parameters_atomically_locked then skips its
  // type check.
  parameter_descriptor.type = parameter_descriptor.dynamic_typing ?
    static_cast<uint8_t>(rclcpp::PARAMETER_NOT_SET) : static_cast<uint8_t>(type);

  // Use the value from the overrides if available, otherwise use the default.
  const rclcpp::ParameterValue * initial_value = &default_value;
  auto overrides_it = parameter_overrides_.find(name);
  // ignore_override makes the default win even when an override exists.
  if (!ignore_override && overrides_it != parameter_overrides_.end()) {
    initial_value = &overrides_it->second;
  }

  // If there is no initial value, then skip initialization: the parameter is
  // declared and has no value until one is set.
  if (initial_value->get_type() == rclcpp::PARAMETER_NOT_SET) {
    // A declaration without a value runs no set callbacks.
    auto & info = parameters_[name];
    info.descriptor = parameter_descriptor;
    info.value = rclcpp::ParameterValue{};
    return info.value;
  }

  // Example: declared as an integer with a string override, this throws and the parameter is not
  // declared.
  if (!parameter_descriptor.dynamic_typing && initial_value->get_type() != type) {
    throw rclcpp::exceptions::InvalidParameterTypeException(
            name,
            format_type_reason(
              name, rclcpp::to_string(type), rclcpp::to_string(initial_value->get_type())));
  }

  // Callbacks see the initial value before it is stored; a rejection throws and leaves the name
  // undeclared.
  auto result = call_on_set_callbacks({rclcpp::Parameter(name, *initial_value)});
  if (!result.successful) {
    throw rclcpp::exceptions::InvalidParameterValueException(
            "parameter '" + name + "' could not be set: " + result.reason);
  }

  auto & info = parameters_[name];
  info.descriptor = parameter_descriptor;
  info.value = *initial_value;
  return info.value;
}

void
NodeParameters::undeclare_parameter(const std::string & name)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  refuse_in_callback(in_callback_);

  auto parameter_info = parameters_.find(name);
  if (parameter_info == parameters_.end()) {
    throw rclcpp::exceptions::ParameterNotDeclaredException(
            "cannot undeclare parameter '" + name + "' which has not yet been declared");
  }
  // Only a parameter that is not read-only and is dynamically typed can be undeclared; the checks
  // run in that order.
  if (parameter_info->second.descriptor.read_only) {
    throw rclcpp::exceptions::ParameterImmutableException(
            "cannot undeclare parameter '" + name + "' because it is read-only");
  }
  if (!parameter_info->second.descriptor.dynamic_typing) {
    throw rclcpp::exceptions::InvalidParameterTypeException{
            name, "cannot undeclare a statically typed parameter"};
  }
  parameters_.erase(parameter_info);
}

bool
NodeParameters::has_parameter(const std::string & name) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return parameters_.count(name) != 0;
}

std::vector<rcl_interfaces::msg::SetParametersResult>
NodeParameters::set_parameters(const std::vector<rclcpp::Parameter> & parameters)
{
  std::vector<rcl_interfaces::msg::SetParametersResult> results;
  results.reserve(parameters.size());
  // Each element takes the lock on its own, so other threads may set parameters between elements.
  for (const auto & p : parameters) {
    results.push_back(set_parameters_atomically({p}));
  }
  return results;
}

rcl_interfaces::msg::SetParametersResult
NodeParameters::call_on_set_callbacks(const std::vector<rclcpp::Parameter> & parameters)
{
  rcl_interfaces::msg::SetParametersResult result;
  result.successful = true;
  // The flag is held for the whole walk. Expired handles are erased as they are met, and the first
  // failing callback stops the walk, so later (older) callbacks do not run.
  CallbackScope scope(in_callback_);
  for (auto it = on_parameters_set_callback_container_.begin();
    it != on_parameters_set_callback_container_.end(); )
  {
    auto shared_handle = it->lock();
    if (nullptr != shared_handle) {
      result = shared_handle->callback(parameters);
      if (!result.successful) {
        return result;
      }
      it++;
    } else {
      it = on_parameters_set_callback_container_.erase(it);
    }
  }
  return result;
}

rcl_interfaces::msg::SetParametersResult
NodeParameters::set_parameters_atomically(const std::vector<rclcpp::Parameter> & parameters)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  refuse_in_callback(in_callback_);
  // The staging map lives only for this call.
  ParameterMap staged;
  return set_parameters_atomically_locked(parameters, staged);
}

rcl_interfaces::msg::SetParametersResult
NodeParameters::set_parameters_atomically_locked(
  const std::vector<rclcpp::Parameter> & parameters,
  ParameterMap & staged)
{
  rcl_interfaces::msg::SetParametersResult result;
  result.successful = true;

  // Phase one checks every parameter into `staged` without touching parameters_. A read-only or
  // wrong-type entry returns with nothing applied, even for entries checked earlier.
  for (const auto & parameter : parameters) {
    const std::string & name = parameter.get_name();
    auto found = parameters_.find(name);
    if (found == parameters_.end()) {
      if (!allow_undeclared_) {
        throw rclcpp::exceptions::ParameterNotDeclaredException(
                "parameter '" + name + "' cannot be set because it was not declared");
      }
      // Undeclared parameters that may be set are declared implicitly, with dynamic typing.
      ParameterInfo implicit;
      implicit.descriptor.name = name;
      implicit.descriptor.dynamic_typing = true;
      implicit.value = parameter.get_parameter_value();
      staged[name] = implicit;
      continue;
    }
    const auto & descriptor = found->second.descriptor;
    if (descriptor.read_only) {
      result.successful = false;
      result.reason = "parameter '" + name + "' cannot be set because it is read-only";
      return result;
    }
    // With dynamic typing any type is accepted. A statically typed parameter given a NOT_SET value
    // gets the "cannot undeclare" reason.
    if (!descriptor.dynamic_typing && parameter.get_type() != descriptor.type) {
      result.successful = false;
      if (parameter.get_type() == rclcpp::PARAMETER_NOT_SET) {
        result.reason = "cannot undeclare a statically typed parameter";
      } else {
        result.reason = format_type_reason(
          name, rclcpp::to_string(static_cast<rclcpp::ParameterType>(descriptor.type)),
          rclcpp::to_string(parameter.get_type()));
      }
      return result;
    }
    ParameterInfo updated = found->second;
    updated.value = parameter.get_parameter_value();
    staged[name] = updated;
  }

  // Callbacks receive the caller's parameters, not the staged entries.
  result = call_on_set_callbacks(parameters);
  if (!result.successful) {
    return result;
  }

  // Commit: a NOT_SET value on a dynamically typed entry removes it (setting dynamic "gain" to
  // NOT_SET undeclares it); every other entry is stored, replacing the old value and keeping its
  // descriptor.
  for (auto & entry : staged) {
    if (entry.second.value.get_type() == rclcpp::PARAMETER_NOT_SET &&
      entry.second.descriptor.dynamic_typing)
    {
      parameters_.erase(entry.first);
    } else {
      parameters_[entry.first] = entry.second;
    }
  }
  return result;
}

std::vector<rclcpp::Parameter>
NodeParameters::get_parameters(const std::vector<std::string> & names) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<rclcpp::Parameter> results;
  results.reserve(names.size());

  // With undeclared parameters allowed, an unknown name yields an entry with a NOT_SET value
  // instead of throwing.
  for (auto & name : names) {
    auto found_parameter = parameters_.find(name);
    if (found_parameter != parameters_.cend()) {
      // found
      results.emplace_back(name, found_parameter->second.value);
    } else if (this->allow_undeclared_) {
      // not found, but undeclared allowed
      results.emplace_back(name, rclcpp::ParameterValue());
    } else {
      // not found, and undeclared are not allowed
      throw rclcpp::exceptions::ParameterNotDeclaredException(name);
    }
  }
  return results;
}

rclcpp::Parameter
NodeParameters::get_parameter(const std::string & name) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);

  auto param_iter = parameters_.find(name);
  if (parameters_.end() != param_iter) {
    // A declared static parameter without a value throws ParameterUninitializedException; a
    // dynamic one returns its NOT_SET value. An unknown name gives an empty Parameter when
    // undeclared parameters are allowed.
    if (
      param_iter->second.value.get_type() != rclcpp::ParameterType::PARAMETER_NOT_SET ||
      param_iter->second.descriptor.dynamic_typing)
    {
      return rclcpp::Parameter{name, param_iter->second.value};
    }
    throw rclcpp::exceptions::ParameterUninitializedException(name);
  } else if (this->allow_undeclared_) {
    return rclcpp::Parameter{};
  } else {
    throw rclcpp::exceptions::ParameterNotDeclaredException(name);
  }
}

bool
NodeParameters::get_parameter(
  const std::string & name,
  rclcpp::Parameter & parameter) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);

  auto param_iter = parameters_.find(name);
  // Never throws: an unknown name or a NOT_SET value, dynamic or not, returns false and leaves
  // `parameter` unchanged.
  if (
    parameters_.end() != param_iter &&
    param_iter->second.value.get_type() != rclcpp::ParameterType::PARAMETER_NOT_SET)
  {
    parameter = {name, param_iter->second.value};
    return true;
  } else {
    return false;
  }
}

bool
NodeParameters::get_parameters_by_prefix(
  const std::string & prefix,
  std::map<std::string, rclcpp::Parameter> & parameters) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);

  // With prefix "pid", names "pid.p" and "pid.i" come back under the keys "p" and "i". "pid"
  // itself fails the length check and "pidx" fails the match. An empty prefix matches every name.
  std::string prefix_with_dot = prefix.empty() ? prefix : prefix + '.';
  bool ret = false;

  for (const auto & param : parameters_) {
    if (param.first.find(prefix_with_dot) == 0 &&
      param.first.length() > prefix_with_dot.length())
    {
      // Found one!
      parameters[param.first.substr(prefix_with_dot.length())] = rclcpp::Parameter(param.second);
      ret = true;
    }
  }

  return ret;
}

std::vector<rcl_interfaces::msg::ParameterDescriptor>
NodeParameters::describe_parameters(const std::vector<std::string> & names) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<rcl_interfaces::msg::ParameterDescriptor> results;
  results.reserve(names.size());

  for (const auto & name : names) {
    auto it = parameters_.find(name);
    if (it != parameters_.cend()) {
      results.push_back(it->second.descriptor);
    } else if (allow_undeclared_) {
      // parameter not found, but undeclared allowed, so return empty
      rcl_interfaces::msg::ParameterDescriptor default_description;
      default_description.name = name;
      results.push_back(default_description);
    } else {
      throw rclcpp::exceptions::ParameterNotDeclaredException(name);
    }
  }
  return results;
}

std::vector<uint8_t>
NodeParameters::get_parameter_types(const std::vector<std::string> & names) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<uint8_t> results;
  results.reserve(names.size());

  for (const auto & name : names) {
    auto it = parameters_.find(name);
    if (it != parameters_.cend()) {
      // Reports the value's type, not the descriptor's, so a declared parameter without a value
      // reports NOT_SET.
      results.push_back(it->second.value.get_type());
    } else if (allow_undeclared_) {
      results.push_back(rcl_interfaces::msg::ParameterType::PARAMETER_NOT_SET);
    } else {
      throw rclcpp::exceptions::ParameterNotDeclaredException(name);
    }
  }
  return results;
}

rcl_interfaces::msg::ListParametersResult
NodeParameters::list_parameters(const std::vector<std::string> & prefixes, uint64_t depth) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  rcl_interfaces::msg::ListParametersResult result;

  // TODO(mikaelarguedas) define parameter separator different from "/" to avoid ambiguity
  // using "." for now
  const char * separator = ".";
  for (auto & kv : parameters_) {
    // Depth counts dots: with no prefixes and depth 2, names "a", "a.b" and "a.b.c" have 0, 1 and
    // 2 dots, so only "a" and "a.b" are listed. Depth 0 lists every name.
    bool get_all = (prefixes.size() == 0) &&
      ((depth == kDepthRecursive) ||
      (static_cast<uint64_t>(std::count(kv.first.begin(), kv.first.end(), *separator)) < depth));
    bool prefix_matches = std::any_of(
      prefixes.cbegin(), prefixes.cend(),
      [&kv, &depth, &separator](const std::string & prefix) {
        if (kv.first == prefix) {
          return true;
        } else if (kv.first.find(prefix + separator) == 0) {
          // The remainder keeps its leading dot: with prefix "a" and depth 2, "a.b" leaves ".b"
          // (one dot) and is listed, while "a.b.c" leaves ".b.c" and is not.
          size_t length = prefix.length();
          std::string substr = kv.first.substr(length);
          // Cast as unsigned integer to avoid warning
          return (depth == kDepthRecursive) ||
          (static_cast<uint64_t>(std::count(substr.begin(), substr.end(), *separator)) < depth);
        }
        return false;
      });
    if (get_all || prefix_matches) {
      result.names.push_back(kv.first);
      // Each listed name adds the text before its last dot once: "a.b.c" adds "a.b", and "a" adds
      // nothing.
      size_t last_separator = kv.first.find_last_of(separator);
      if (std::string::npos != last_separator) {
        std::string prefix = kv.first.substr(0, last_separator);
        if (
          std::find(result.prefixes.cbegin(), result.prefixes.cend(), prefix) ==
          result.prefixes.cend())
        {
          result.prefixes.push_back(prefix);
        }
      }
    }
  }
  return result;
}

OnSetParametersCallbackHandle::SharedPtr
NodeParameters::add_on_set_parameters_callback(OnParametersSetCallbackType callback)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  refuse_in_callback(in_callback_);

  // The container holds weak references, so the caller's returned handle keeps the callback alive.
  // Once it is dropped, call_on_set_callbacks erases the entry.
  auto handle = std::make_shared<OnSetParametersCallbackHandle>();
  handle->callback = callback;
  // the last callback registered is executed first.
  on_parameters_set_callback_container_.emplace_front(handle);
  return handle;
}

void
NodeParameters::remove_on_set_parameters_callback(
  const OnSetParametersCallbackHandle * const handle)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  refuse_in_callback(in_callback_);

  // Compares raw pointers against the locked weak handles, and throws if no entry matches.
  auto it = std::find_if(
    on_parameters_set_callback_container_.begin(),
    on_parameters_set_callback_container_.end(),
    [handle](const auto & weak_handle) {
      return handle == weak_handle.lock().get();
    });
  if (it != on_parameters_set_callback_container_.end()) {
    on_parameters_set_callback_container_.erase(it);
  } else {
    throw std::runtime_error("Callback doesn't exist");
  }
}

const std::map<std::string, rclcpp::ParameterValue> &
NodeParameters::get_parameter_overrides() const
{
  // Returns the merged map of argument and option overrides by reference.
  return parameter_overrides_;
}

}  // namespace node_interfaces
}  // namespace rclcpp
