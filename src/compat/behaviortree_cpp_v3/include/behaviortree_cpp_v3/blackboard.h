#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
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
 * Every entry has a type once it exists: the type of the typed port that declared it when
 * the tree was built, or the type of the first value set() wrote into it. Writing a value of
 * another type throws LogicError, unless the value is text that the declared port type can
 * parse. Entries first written with text (any type a std::string can be built from), or
 * declared by an untyped port, take any value.
 *
 * A blackboard created with a parent (a SubTree's) reaches the parent's entry for every key
 * remapped with addSubtreeRemapping(); both blackboards then share that entry.
 */
class Blackboard
{
public:
  using Ptr = std::shared_ptr<Blackboard>;

protected:
  explicit Blackboard(Blackboard::Ptr parent) : parent_bb_(std::move(parent)) {}

public:
  /// Use this to create a blackboard; a parent makes it a SubTree's blackboard.
  static Blackboard::Ptr create(Blackboard::Ptr parent = {})
  {
    return std::shared_ptr<Blackboard>(new Blackboard(std::move(parent)));
  }

  virtual ~Blackboard() = default;

  /// The entry's value, or nullptr when the key is unknown. The pointer is valid while the
  /// entry exists. Does not lock entryMutex(): hold it while reading if other threads write.
  const Any* getAny(const std::string& key) const;

  Any* getAny(const std::string& key);

  /// False when the key is unknown; throws when the value cannot be returned as T.
  /// Does not lock entryMutex(): hold it around the call if other threads write the entry.
  template <typename T>
  bool get(const std::string& key, T& value) const
  {
    const Any* val = getAny(key);
    if (val)
    {
      value = val->cast<T>();
    }
    return val != nullptr;
  }

  /// The value as T; throws RuntimeError when the key is unknown. Does not lock entryMutex().
  template <typename T>
  T get(const std::string& key) const
  {
    const Any* val = getAny(key);
    if (!val)
    {
      throw RuntimeError("Blackboard::get() error. Missing key [", key, "]");
    }
    return val->cast<T>();
  }

  /**
   * Writes an entry under entryMutex(). A new entry takes T as its type, unless a
   * std::string can be built from T. Throws LogicError when the entry has another type and
   * the value is not text the entry's type can parse.
   */
  template <typename T>
  void set(const std::string& key, const T& value)
  {
    std::optional<std::string> as_text;
    if constexpr (std::is_constructible<StringView, T>::value)
    {
      as_text = std::string(StringView(value));
    }
    const PortInfo new_entry_info = std::is_constructible<std::string, T>::value
                                        ? PortInfo(PortDirection::INOUT)
                                        : PortInfo(PortDirection::INOUT, typeid(T), {});
    setEntry(key, Any(value), typeid(T), as_text, new_entry_info);
  }

  /// Declares an entry with a port's type (following a remapping to the parent); throws
  /// LogicError when the entry exists with another type.
  void createEntry(const std::string& key, const PortInfo& info);

  /// The port information of an entry of this blackboard, or nullptr when this blackboard
  /// has none for the key. A remapped key has none until it was first declared or written
  /// through this blackboard.
  const PortInfo* portInfo(const std::string& key);

  /// Makes the key `internal` of this blackboard an alias of `external` in the parent.
  void addSubtreeRemapping(StringView internal, StringView external);

  void debugMessage() const;

  std::vector<StringView> getKeys() const;

  void clear();

  /// Locked by set(), and by TreeNode::getInput() and setOutput(). get() and getAny() do
  /// not lock it: a caller sharing the blackboard with other threads holds it around them
  /// and while it uses the value. Each blackboard has its own, even one that shares entries
  /// with its parent through a remapping.
  std::mutex& entryMutex()
  {
    return entry_mutex_;
  }

private:
  struct Entry
  {
    explicit Entry(const PortInfo& info) : port_info(info) {}

    Any value;
    const PortInfo port_info;
  };

  void setEntry(const std::string& key, Any value, const std::type_info& static_type,
                const std::optional<std::string>& as_text, const PortInfo& new_entry_info);

  /// The entry of this blackboard, found or created; a remapped key reaches the parent's.
  std::shared_ptr<Entry> createEntryImpl(const std::string& key, const PortInfo& info);

  mutable std::mutex mutex_;
  mutable std::mutex entry_mutex_;
  std::unordered_map<std::string, std::shared_ptr<Entry>> storage_;
  std::weak_ptr<Blackboard> parent_bb_;
  std::unordered_map<std::string, std::string> internal_to_external_;
};

}  // namespace BT
