/*
 * Key-value store for the tree's ports, with typed entries that nested blackboards can share. For
 * a key remapped with addSubtreeRemapping, createEntryImpl finds or creates the entry in the
 * parent and stores that same shared Entry under the local key, and getAny follows the remapping
 * to the parent. setEntry keeps each entry's declared type and accepts a value of another type
 * only when it comes with text the declared type can parse.
 */
#include "behaviortree_cpp_v3/blackboard.h"

#include <iostream>

namespace BT
{
const Any* Blackboard::getAny(const std::string& key) const
{
  std::unique_lock<std::mutex> lock(mutex_);
  // A remapped key means the parent's entry, even when this blackboard holds it too.
  auto remapping_it = internal_to_external_.find(key);
  if (remapping_it != internal_to_external_.end())
  {
    // If the parent blackboard is gone, the key is looked up in this blackboard's own storage
    // instead.
    if (auto parent = parent_bb_.lock())
    {
      const std::string parent_key = remapping_it->second;
      // The key was copied on the line above because the map may change once this lock is
      // released; the parent then takes its own mutex.
      lock.unlock();
      return static_cast<const Blackboard&>(*parent).getAny(parent_key);
    }
  }
  auto it = storage_.find(key);
  return (it == storage_.end()) ? nullptr : &(it->second->value);
}

Any* Blackboard::getAny(const std::string& key)
{
  return const_cast<Any*>(static_cast<const Blackboard&>(*this).getAny(key));
}

void Blackboard::setEntry(const std::string& key, Any value, const std::type_info& static_type,
                          const std::optional<std::string>& as_text, const PortInfo& new_entry_info)
{
  // entry_mutex_ is held for the whole write, including the creation step below where mutex_ is
  // released; mutex_ alone guards the maps.
  std::unique_lock<std::mutex> entry_lock(entry_mutex_);
  std::unique_lock<std::mutex> lock(mutex_);

  auto it = storage_.find(key);
  if (it == storage_.end())
  {
    // First write through this blackboard: the entry (the parent's for a remapped key) is
    // found or created with the value's type, then written as it is.
    lock.unlock();
    // mutex_ was released because createEntryImpl locks it again. The new entry takes the type in
    // new_entry_info, and later writes of another type are checked against that type.
    createEntryImpl(key, new_entry_info)->value = std::move(value);
    return;
  }

  Entry& entry = *it->second;
  const auto* locked_type = entry.port_info.type();
  // The write is accepted unchecked when the entry has no declared type, or when the declared type
  // matches either the static type or the value's stored type. Example: for an int entry whose
  // PortInfo has a converter, a std::string "42" sent with as_text is stored as int 42, while
  // "abc" throws.
  if (locked_type && *locked_type != static_type && *locked_type != value.type())
  {
    // Text may still be accepted if the entry's type can be parsed from it.
    Any from_string;
    if (as_text)
    {
      try
      {
        from_string = entry.port_info.parseString(*as_text);
      }
      catch (const std::exception&)
      {
        // Text the type cannot parse is refused like any other mismatch below.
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
    // The parsed value replaces the given one, so the entry keeps holding its declared type.
    value = std::move(from_string);
  }
  entry.value = std::move(value);
}

void Blackboard::createEntry(const std::string& key, const PortInfo& info)
{
  createEntryImpl(key, info);
}

std::shared_ptr<Blackboard::Entry> Blackboard::createEntryImpl(const std::string& key,
                                                               const PortInfo& info)
{
  // Locks this blackboard, then its parent's: always child before parent.
  std::unique_lock<std::mutex> lock(mutex_);

  auto it = storage_.find(key);
  if (it != storage_.end())
  {
    const auto* old_type = it->second->port_info.type();
    // Declaring the key again with the same type, or with either type unknown, returns the
    // existing entry.
    if (old_type && info.type() && *old_type != *info.type())
    {
      throw LogicError(
          "Blackboard: once declared, the type of a port shall not change. Previously declared "
          "type [",
          demangle(old_type), "] != new type [", demangle(info.type()), "] for key [", key, "]");
    }
    return it->second;
  }

  std::shared_ptr<Entry> entry;
  auto remapping_it = internal_to_external_.find(key);
  auto parent = parent_bb_.lock();
  if (remapping_it != internal_to_external_.end() && parent)
  {
    // The parent finds or creates the entry under the external key, and that same shared Entry is
    // stored here below, so writes through either blackboard reach one value.
    entry = parent->createEntryImpl(remapping_it->second, info);
  }
  else
  {
    entry = std::make_shared<Entry>(info);
  }
  storage_.emplace(key, entry);
  return entry;
}

const PortInfo* Blackboard::portInfo(const std::string& key)
{
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = storage_.find(key);
  return (it == storage_.end()) ? nullptr : &(it->second->port_info);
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
    const auto& value = entry_it.second->value;
    const auto* port_type = entry_it.second->port_info.type();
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
    // The views point into the map's keys, remapped local keys included, and stay valid only while
    // those entries remain in storage_.
    out.push_back(entry_it.first);
  }
  return out;
}

void Blackboard::clear()
{
  std::unique_lock<std::mutex> lock(mutex_);
  // Only this blackboard's maps are emptied; entries it shared with a parent remain in the parent.
  storage_.clear();
  internal_to_external_.clear();
}

}  // namespace BT
