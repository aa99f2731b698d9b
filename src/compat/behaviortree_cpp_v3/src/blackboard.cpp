#include "behaviortree_cpp_v3/blackboard.h"

#include <iostream>

namespace BT
{
Blackboard::Blackboard(Blackboard::Ptr parent)
  // One entry mutex for a blackboard and all the SubTree blackboards below it, because a
  // remapped entry is read through the child and written through the parent.
  : entry_mutex_(parent ? parent->entry_mutex_ : std::make_shared<std::mutex>()), parent_bb_(parent)
{
}

Blackboard::Ptr Blackboard::remappedParent(const std::string& key, std::string& parent_key) const
{
  auto parent = parent_bb_.lock();
  if (!parent)
  {
    return nullptr;
  }
  auto remapping_it = internal_to_external_.find(key);
  if (remapping_it == internal_to_external_.end())
  {
    return nullptr;
  }
  parent_key = remapping_it->second;
  return parent;
}

const Any* Blackboard::getAny(const std::string& key) const
{
  std::unique_lock<std::mutex> lock(mutex_);
  std::string parent_key;
  if (auto parent = remappedParent(key, parent_key))
  {
    lock.unlock();
    return static_cast<const Blackboard&>(*parent).getAny(parent_key);
  }
  auto it = storage_.find(key);
  return (it == storage_.end()) ? nullptr : &(it->second.value);
}

Any* Blackboard::getAny(const std::string& key)
{
  return const_cast<Any*>(static_cast<const Blackboard&>(*this).getAny(key));
}

void Blackboard::setEntry(const std::string& key, Any value, const std::type_info& static_type,
                          const std::optional<std::string>& as_text)
{
  std::unique_lock<std::mutex> lock(mutex_);
  std::string parent_key;
  if (auto parent = remappedParent(key, parent_key))
  {
    lock.unlock();
    parent->setEntry(parent_key, std::move(value), static_type, as_text);
    return;
  }

  auto it = storage_.find(key);
  if (it == storage_.end())
  {
    // First write of an undeclared entry: no type is attached to it, as in the library;
    // only entries declared through a typed port refuse other types.
    storage_.emplace(key, Entry{std::move(value), PortInfo()});
    return;
  }

  const PortInfo& port_info = it->second.port_info;
  const auto locked_type = port_info.type();
  if (locked_type && *locked_type != static_type && *locked_type != value.type())
  {
    // Text may still be accepted if the declared type can be parsed from it.
    Any from_string;
    if (as_text)
    {
      try
      {
        from_string = port_info.parseString(*as_text);
      }
      catch (const std::exception&)
      {
        from_string = Any();
      }
    }
    if (from_string.empty())
    {
      throw LogicError(
          "Blackboard::set() failed: once declared, the type of a port shall not "
          "change. Declared type [",
          demangle(locked_type), "] != current type [", demangle(static_type), "] for key [", key,
          "]");
    }
    value = std::move(from_string);
  }
  it->second.value = std::move(value);
}

void Blackboard::setPortInfo(std::string key, const PortInfo& info)
{
  std::unique_lock<std::mutex> lock(mutex_);
  std::string parent_key;
  if (auto parent = remappedParent(key, parent_key))
  {
    lock.unlock();
    parent->setPortInfo(parent_key, info);
    return;
  }

  auto it = storage_.find(key);
  if (it == storage_.end())
  {
    storage_.emplace(std::move(key), Entry{Any(), info});
    return;
  }
  const auto old_type = it->second.port_info.type();
  if (old_type && info.type() && *old_type != *info.type())
  {
    throw LogicError(
        "Blackboard::set() failed: once declared, the type of a port shall not "
        "change. Declared type [",
        demangle(old_type), "] != current type [", demangle(info.type()), "] for key [", key, "]");
  }
}

const PortInfo* Blackboard::portInfo(const std::string& key)
{
  std::unique_lock<std::mutex> lock(mutex_);
  std::string parent_key;
  if (auto parent = remappedParent(key, parent_key))
  {
    lock.unlock();
    return parent->portInfo(parent_key);
  }
  auto it = storage_.find(key);
  return (it == storage_.end()) ? nullptr : &(it->second.port_info);
}

void Blackboard::addSubtreeRemapping(StringView internal, StringView external)
{
  std::unique_lock<std::mutex> lock(mutex_);
  internal_to_external_.insert(
      {static_cast<std::string>(internal), static_cast<std::string>(external)});
}

void Blackboard::debugMessage() const
{
  std::unique_lock<std::mutex> lock(mutex_);
  for (const auto& entry_it : storage_)
  {
    const auto& value = entry_it.second.value;
    const auto* port_type = entry_it.second.port_info.type();
    std::cout << entry_it.first << " (" << (port_type ? demangle(port_type) : std::string("-"))
              << ") -> " << (value.empty() ? std::string("empty") : demangle(value.type()))
              << std::endl;
  }
  for (const auto& remap_it : internal_to_external_)
  {
    std::cout << "[" << remap_it.first << "] remapped to port of parent tree [" << remap_it.second
              << "]" << std::endl;
  }
}

std::vector<StringView> Blackboard::getKeys() const
{
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<StringView> out;
  out.reserve(storage_.size());
  for (const auto& entry_it : storage_)
  {
    out.push_back(entry_it.first);
  }
  return out;
}

void Blackboard::clear()
{
  std::unique_lock<std::mutex> lock(mutex_);
  storage_.clear();
  internal_to_external_.clear();
}

}  // namespace BT
