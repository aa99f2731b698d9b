#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "behaviortree_cpp_v3/basic_types.h"
#include "behaviortree_cpp_v3/exceptions.h"
#include "behaviortree_cpp_v3/utils/safe_any.hpp"

namespace BT
{
/**
 * Key/value storage shared by the nodes of a tree.
 *
 * An entry declared with a type (by a typed port when the tree is built) keeps that type:
 * writing a value of another type throws LogicError, unless the value is text that the
 * port can convert. A blackboard created with a parent (a SubTree's) forwards the keys
 * remapped with addSubtreeRemapping() to the parent.
 */
class Blackboard
{
public:
  using Ptr = std::shared_ptr<Blackboard>;

protected:
  explicit Blackboard(Blackboard::Ptr parent);

public:
  /// Use this to create a blackboard; a parent makes it a SubTree's blackboard.
  static Blackboard::Ptr create(Blackboard::Ptr parent = {})
  {
    return std::shared_ptr<Blackboard>(new Blackboard(std::move(parent)));
  }

  virtual ~Blackboard() = default;

  /// The entry's value, or nullptr when the key is unknown. The pointer is valid while the
  /// entry exists; read it under entryMutex() if other threads may write the entry.
  const Any* getAny(const std::string& key) const;

  Any* getAny(const std::string& key);

  /// False when the key is unknown; throws when the value cannot be returned as T.
  template <typename T>
  bool get(const std::string& key, T& value) const
  {
    std::unique_lock<std::mutex> lock(entryMutex());
    const Any* val = getAny(key);
    if (val)
    {
      value = val->cast<T>();
    }
    return val != nullptr;
  }

  /// The value as T; throws RuntimeError when the key is unknown.
  template <typename T>
  T get(const std::string& key) const
  {
    T value;
    if (!get(key, value))
    {
      throw RuntimeError("Blackboard::get() error. Missing key [", key, "]");
    }
    return value;
  }

  /// Writes an entry; throws LogicError when the entry was declared with another type.
  template <typename T>
  void set(const std::string& key, const T& value)
  {
    std::optional<std::string> as_text;
    if constexpr (std::is_constructible<StringView, T>::value)
    {
      as_text = std::string(StringView(value));
    }
    std::unique_lock<std::mutex> lock(entryMutex());
    setEntry(key, Any(value), typeid(T), as_text);
  }

  /// Declares an entry with a port's type; throws LogicError if it has another type already.
  void setPortInfo(std::string key, const PortInfo& info);

  /// The port information the entry was declared with, or nullptr when the key is unknown.
  const PortInfo* portInfo(const std::string& key);

  /// Makes the key `internal` of this blackboard an alias of `external` in the parent.
  void addSubtreeRemapping(StringView internal, StringView external);

  void debugMessage() const;

  std::vector<StringView> getKeys() const;

  void clear();

  /// Serialises whole reads and writes of entry values, shared with parent and children.
  std::mutex& entryMutex() const
  {
    return *entry_mutex_;
  }

private:
  struct Entry
  {
    Any value;
    PortInfo port_info;
  };

  void setEntry(const std::string& key, Any value, const std::type_info& static_type,
                const std::optional<std::string>& as_text);

  /// The parent blackboard and the key there when `key` is remapped, else nullptr.
  Blackboard::Ptr remappedParent(const std::string& key, std::string& parent_key) const;

  mutable std::mutex mutex_;
  std::shared_ptr<std::mutex> entry_mutex_;
  std::unordered_map<std::string, Entry> storage_;
  std::weak_ptr<Blackboard> parent_bb_;
  std::unordered_map<std::string, std::string> internal_to_external_;
};

}  // namespace BT
