#pragma once

#include <memory>
#include <string>

#include "behaviortree_cpp_v3/bt_factory.h"

namespace BT
{
/**
 * Reads trees in the XML format of BehaviorTree.CPP 3: a <root> holding one or more
 * <BehaviorTree ID="..."> (the one named by main_tree_to_execute is built; of two with one
 * ID, the first) and at most one <TreeNodesModel>, which is ignored.
 */
class XMLParser
{
public:
  explicit XMLParser(const BehaviorTreeFactory& factory);

  ~XMLParser();

  XMLParser(const XMLParser& other) = delete;
  XMLParser& operator=(const XMLParser& other) = delete;

  /// Parses and checks a file; throws RuntimeError naming what is wrong.
  void loadFromFile(const std::string& filename);

  /// Parses and checks a text; throws RuntimeError naming what is wrong.
  void loadFromText(const std::string& xml_text);

  /// Builds a new, independent instance of the main tree; throws as
  /// BehaviorTreeFactory::createTreeFromText() does.
  Tree instantiateTree(const Blackboard::Ptr& root_blackboard);

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> _p;
};

}  // namespace BT
