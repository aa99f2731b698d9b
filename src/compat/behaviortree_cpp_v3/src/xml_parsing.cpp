#include "behaviortree_cpp_v3/xml_parsing.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace BT
{
using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace
{
[[noreturn]] void ThrowError(int line_num, const std::string& text)
{
  throw RuntimeError("Error at line ", std::to_string(line_num), ": -> ", text);
}

bool StrEqual(const char* str1, const char* str2)
{
  return std::strcmp(str1, str2) == 0;
}

int ChildrenCount(const XMLElement* parent_node)
{
  int count = 0;
  for (auto node = parent_node->FirstChildElement(); node != nullptr;
       node = node->NextSiblingElement())
  {
    count++;
  }
  return count;
}

// Attributes that are not ports of the node: the type and the instance name.
bool IsAllowedPortName(const char* str)
{
  return !StrEqual(str, "ID") && !StrEqual(str, "name");
}

// Checks the number of children against the kind of node the element stands for, as the
// library does: a decorator has exactly one child and a leaf none. Of the control nodes only
// <Control ID>, Sequence, SequenceStar and Fallback must have children; an empty
// ReactiveSequence, Parallel or control node of the application's own is accepted and
// answers what its tick() makes of no children.
void CheckChildren(const XMLElement* node, const std::string& name, NodeType type,
                   bool generic_form)
{
  const int children_count = ChildrenCount(node);
  switch (type)
  {
    case NodeType::DECORATOR:
      if (children_count != 1)
      {
        ThrowError(node->GetLineNum(), "The node <" + name + "> must have exactly 1 child");
      }
      break;
    case NodeType::CONTROL:
      if (children_count == 0 &&
          (generic_form || name == "Sequence" || name == "SequenceStar" || name == "Fallback"))
      {
        ThrowError(node->GetLineNum(), "The node <" + name + "> must have at least 1 child");
      }
      break;
    case NodeType::ACTION:
    case NodeType::CONDITION:
      // The library also ignores the children of a leaf written as <MyAction>; they are
      // refused here instead, since nothing would ever tick them.
      if (children_count != 0)
      {
        ThrowError(node->GetLineNum(), "The node <" + name + "> must not have any child");
      }
      break;
    case NodeType::SUBTREE:
    case NodeType::UNDEFINED:
      break;
  }
}
}  // namespace

struct XMLParser::Pimpl
{
  explicit Pimpl(const BehaviorTreeFactory& fact) : factory(fact) {}

  void loadDocImpl();

  void verifyXML() const;

  TreeNode::Ptr createNodeFromXML(const XMLElement* element, const Blackboard::Ptr& blackboard,
                                  const TreeNode::Ptr& node_parent) const;

  void recursivelyCreateTree(const std::string& tree_ID, Tree& output_tree,
                             const Blackboard::Ptr& blackboard, const TreeNode::Ptr& root_parent,
                             std::vector<std::string>& open_trees) const;

  const BehaviorTreeFactory& factory;
  std::unique_ptr<XMLDocument> doc;
  std::unordered_map<std::string, const XMLElement*> tree_roots;
  std::string main_tree_ID;
};

XMLParser::XMLParser(const BehaviorTreeFactory& factory) : _p(std::make_unique<Pimpl>(factory)) {}

XMLParser::~XMLParser() = default;

void XMLParser::loadFromFile(const std::string& filename)
{
  _p->doc = std::make_unique<XMLDocument>();
  _p->doc->LoadFile(filename.c_str());
  _p->loadDocImpl();
}

void XMLParser::loadFromText(const std::string& xml_text)
{
  _p->doc = std::make_unique<XMLDocument>();
  _p->doc->Parse(xml_text.c_str(), xml_text.size());
  _p->loadDocImpl();
}

void XMLParser::Pimpl::loadDocImpl()
{
  if (doc->Error())
  {
    throw RuntimeError("Error parsing the XML: ", doc->ErrorStr());
  }

  const XMLElement* xml_root = doc->RootElement();
  if (!xml_root || !StrEqual(xml_root->Name(), "root"))
  {
    throw RuntimeError("The XML must have a root node called <root>");
  }
  if (xml_root->FirstChildElement("include"))
  {
    throw RuntimeError("Error at line ",
                       std::to_string(xml_root->FirstChildElement("include")->GetLineNum()),
                       ": -> <include> is not supported by this implementation");
  }

  if (auto models = xml_root->FirstChildElement("TreeNodesModel"))
  {
    if (auto second = models->NextSiblingElement("TreeNodesModel"))
    {
      ThrowError(second->GetLineNum(), "Only a single node <TreeNodesModel> is supported");
    }
  }

  // When two trees have the same ID the first one is used; both are checked.
  tree_roots.clear();
  int unnamed_count = 0;
  for (auto bt_node = xml_root->FirstChildElement("BehaviorTree"); bt_node != nullptr;
       bt_node = bt_node->NextSiblingElement("BehaviorTree"))
  {
    const char* tree_id = bt_node->Attribute("ID");
    const std::string tree_name =
        tree_id ? std::string(tree_id) : "BehaviorTree_" + std::to_string(unnamed_count++);
    tree_roots.emplace(tree_name, bt_node);
  }

  const char* main_tree = xml_root->Attribute("main_tree_to_execute");
  main_tree_ID = main_tree ? main_tree : "";

  verifyXML();
}

void XMLParser::Pimpl::verifyXML() const
{
  const XMLElement* xml_root = doc->RootElement();

  std::function<void(const XMLElement*)> recursiveStep;
  recursiveStep = [&](const XMLElement* node)
  {
    const char* name = node->Name();
    const NodeType element_type = convertFromString<NodeType>(name);

    if (StrEqual(name, "SubTreePlus"))
    {
      // Its remapping rules differ from SubTree's; treating it as one would silently
      // drop every "{key}" remapping.
      ThrowError(node->GetLineNum(),
                 "<SubTreePlus> is not supported by this implementation; "
                 "use <SubTree> with plain entry names");
    }

    if (element_type == NodeType::SUBTREE)
    {
      if (node->FirstChildElement())
      {
        ThrowError(node->GetLineNum(), std::string("<") + name + "> should not have any child");
      }
      if (!node->Attribute("ID"))
      {
        ThrowError(node->GetLineNum(),
                   std::string("The node <") + name + "> must have the attribute [ID]");
      }
      return;
    }

    if (element_type != NodeType::UNDEFINED)
    {
      // <Action ID="..."/>, <Condition ID="..."/>, <Control ID="...">, <Decorator ID="...">
      if (!node->Attribute("ID"))
      {
        ThrowError(node->GetLineNum(),
                   std::string("The node <") + name + "> must have the attribute [ID]");
      }
      CheckChildren(node, name, element_type, true);
    }
    else
    {
      const auto search = factory.manifests().find(name);
      if (search == factory.manifests().end())
      {
        ThrowError(node->GetLineNum(), std::string("Node not recognized: ") + name);
      }
      CheckChildren(node, name, search->second.type, false);
    }

    for (auto child = node->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
      recursiveStep(child);
    }
  };

  for (auto bt_root = xml_root->FirstChildElement("BehaviorTree"); bt_root != nullptr;
       bt_root = bt_root->NextSiblingElement("BehaviorTree"))
  {
    if (ChildrenCount(bt_root) != 1)
    {
      ThrowError(bt_root->GetLineNum(), "The node <BehaviorTree> must have exactly 1 child");
    }
    recursiveStep(bt_root->FirstChildElement());
  }

  // A main_tree_to_execute naming no tree is found when the tree is instantiated.
  if (!xml_root->Attribute("main_tree_to_execute") && tree_roots.size() != 1)
  {
    throw RuntimeError(
        "If you don't specify the attribute [main_tree_to_execute], "
        "Your file must contain a single BehaviorTree");
  }
}

TreeNode::Ptr XMLParser::Pimpl::createNodeFromXML(const XMLElement* element,
                                                  const Blackboard::Ptr& blackboard,
                                                  const TreeNode::Ptr& node_parent) const
{
  const std::string element_name = element->Name();
  const char* element_ID = element->Attribute("ID");
  const NodeType node_type = convertFromString<NodeType>(element_name);

  // <IsNeedSpeak/> names the type by its element, <Condition ID="IsNeedSpeak"/> by its ID.
  const std::string ID = (node_type == NodeType::UNDEFINED) ? element_name : element_ID;

  const char* attr_alias = element->Attribute("name");
  const std::string instance_name = (attr_alias != nullptr) ? attr_alias : ID;

  NodeConfiguration config;
  config.blackboard = blackboard;

  std::unique_ptr<TreeNode> new_node;

  if (node_type == NodeType::SUBTREE)
  {
    // The attributes of a SubTree are remappings of blackboard entries, applied when the
    // subtree's own nodes are created.
    new_node = factory.instantiateTreeNode(instance_name, "SubTree", config);
  }
  else
  {
    const auto manifest_it = factory.manifests().find(ID);
    if (manifest_it == factory.manifests().end())
    {
      ThrowError(element->GetLineNum(), "Node not recognized: " + ID);
    }
    const TreeNodeManifest& manifest = manifest_it->second;

    PortsRemapping port_remap;
    for (const XMLAttribute* att = element->FirstAttribute(); att; att = att->Next())
    {
      if (IsAllowedPortName(att->Name()))
      {
        port_remap[att->Name()] = att->Value();
      }
    }

    // Every port set in the XML must exist, and goes to the inputs and/or outputs.
    for (const auto& remap_it : port_remap)
    {
      const auto port_it = manifest.ports.find(remap_it.first);
      if (port_it == manifest.ports.end())
      {
        ThrowError(element->GetLineNum(),
                   StrCat("Possible typo? In the XML, you tried to remap port \"", remap_it.first,
                          "\" in node [", ID, " / ", instance_name,
                          "], but the manifest of this node does not contain a port with this "
                          "name."));
      }
      const auto direction = port_it->second.direction();
      if (direction != PortDirection::OUTPUT)
      {
        config.input_ports.insert(remap_it);
      }
      if (direction != PortDirection::INPUT)
      {
        config.output_ports.insert(remap_it);
      }
    }

    // Declare the blackboard entries the ports point to with the ports' types: the first
    // typed port (or set() before the tree was built) fixes an entry's type, and a port of
    // another type is an error, unless the entry holds text, which every port converts.
    // Through a SubTree remapping the parent's entry is declared, and a conflict with it
    // is a LogicError, as in the library.
    for (const auto& port_it : manifest.ports)
    {
      const std::string& port_name = port_it.first;
      const PortInfo& port_info = port_it.second;

      const auto remap_it = port_remap.find(port_name);
      if (remap_it == port_remap.end())
      {
        continue;
      }
      const auto remapped_res = TreeNode::getRemappedKey(port_name, remap_it->second);
      if (!remapped_res)
      {
        continue;
      }
      const std::string port_key = nonstd::to_string(remapped_res.value());

      const PortInfo* prev_info = blackboard->portInfo(port_key);
      if (!prev_info)
      {
        try
        {
          blackboard->createEntry(port_key, port_info);
        }
        catch (const LogicError& err)
        {
          throw LogicError("Error at line ", std::to_string(element->GetLineNum()), ": -> ",
                           err.what(), " (node [", ID, " / ", instance_name, "])");
        }
        continue;
      }
      const auto* prev_type = prev_info->type();
      const bool type_mismatch = prev_type && port_info.type() && *prev_type != *port_info.type();
      if (type_mismatch && *prev_type != typeid(std::string))
      {
        ThrowError(element->GetLineNum(),
                   StrCat("The creation of the tree failed because the port [", port_key,
                          "] was initially created with type [", demangle(prev_type),
                          "] and, later type [", demangle(port_info.type()),
                          "] was used somewhere else (node [", ID, " / ", instance_name, "])."));
      }
    }

    // Default values of the ports that the XML does not set.
    for (const auto& port_it : manifest.ports)
    {
      const std::string& port_name = port_it.first;
      const PortInfo& port_info = port_it.second;
      const auto direction = port_info.direction();
      if (direction != PortDirection::OUTPUT && config.input_ports.count(port_name) == 0 &&
          !port_info.defaultValue().empty())
      {
        config.input_ports.insert({port_name, port_info.defaultValue()});
      }
      if (direction != PortDirection::INPUT && config.output_ports.count(port_name) == 0 &&
          TreeNode::isBlackboardPointer(port_info.defaultValue()))
      {
        config.output_ports.insert({port_name, port_info.defaultValue()});
      }
    }

    new_node = factory.instantiateTreeNode(instance_name, ID, config);
  }

  TreeNode::Ptr child_node(std::move(new_node));
  if (node_parent)
  {
    if (auto control_parent = dynamic_cast<ControlNode*>(node_parent.get()))
    {
      control_parent->addChild(child_node.get());
    }
    else if (auto decorator_parent = dynamic_cast<DecoratorNode*>(node_parent.get()))
    {
      decorator_parent->setChild(child_node.get());
    }
  }
  return child_node;
}

void XMLParser::Pimpl::recursivelyCreateTree(const std::string& tree_ID, Tree& output_tree,
                                             const Blackboard::Ptr& blackboard,
                                             const TreeNode::Ptr& root_parent,
                                             std::vector<std::string>& open_trees) const
{
  const auto root_it = tree_roots.find(tree_ID);
  if (root_it == tree_roots.end())
  {
    // Not a BehaviorTreeException, as in the library: for the main tree and a SubTree alike.
    throw std::runtime_error("Can't find a tree with name: " + tree_ID);
  }
  // A tree that includes itself, directly or not, would never stop growing.
  if (std::find(open_trees.begin(), open_trees.end(), tree_ID) != open_trees.end())
  {
    throw RuntimeError("The SubTree [", tree_ID, "] includes itself");
  }
  open_trees.push_back(tree_ID);

  std::function<void(const TreeNode::Ptr&, const XMLElement*)> recursiveStep;
  recursiveStep = [&](const TreeNode::Ptr& parent, const XMLElement* element)
  {
    auto node = createNodeFromXML(element, blackboard, parent);
    output_tree.nodes.push_back(node);

    if (node->type() != NodeType::SUBTREE)
    {
      for (auto child_element = element->FirstChildElement(); child_element;
           child_element = child_element->NextSiblingElement())
      {
        recursiveStep(node, child_element);
      }
      return;
    }

    const std::string subtree_ID = element->Attribute("ID");
    const char* shared_attr = element->Attribute("__shared_blackboard");
    const bool is_isolated = !(shared_attr && convertFromString<bool>(shared_attr));

    if (!is_isolated)
    {
      recursivelyCreateTree(subtree_ID, output_tree, blackboard, node, open_trees);
      return;
    }

    // An isolated subtree sees only the entries its attributes map, by plain name:
    // <SubTree ID="Inner" amount="outer"/> makes "amount" inside mean "outer" outside.
    auto new_bb = Blackboard::create(blackboard);
    for (const XMLAttribute* attr = element->FirstAttribute(); attr != nullptr; attr = attr->Next())
    {
      if (IsAllowedPortName(attr->Name()) && !StrEqual(attr->Name(), "__shared_blackboard"))
      {
        new_bb->addSubtreeRemapping(attr->Name(), attr->Value());
      }
    }
    output_tree.blackboard_stack.emplace_back(new_bb);
    recursivelyCreateTree(subtree_ID, output_tree, new_bb, node, open_trees);
  };

  recursiveStep(root_parent, root_it->second->FirstChildElement());
  open_trees.pop_back();
}

Tree XMLParser::instantiateTree(const Blackboard::Ptr& root_blackboard)
{
  if (!_p->doc)
  {
    throw RuntimeError("XMLParser::instantiateTree called before loading a file or text");
  }
  if (!root_blackboard)
  {
    throw RuntimeError("XMLParser::instantiateTree needs a non-empty root_blackboard");
  }

  std::string main_tree_ID = _p->main_tree_ID;
  if (main_tree_ID.empty())
  {
    if (_p->tree_roots.size() != 1)
    {
      throw RuntimeError("[main_tree_to_execute] was not specified correctly");
    }
    main_tree_ID = _p->tree_roots.begin()->first;
  }

  if (_p->tree_roots.count(main_tree_ID) == 0)
  {
    throw std::runtime_error("Can't find a tree with name: " + main_tree_ID +
                             " (named by [main_tree_to_execute])");
  }

  Tree output_tree;
  output_tree.blackboard_stack.push_back(root_blackboard);
  std::vector<std::string> open_trees;
  _p->recursivelyCreateTree(main_tree_ID, output_tree, root_blackboard, TreeNode::Ptr(),
                            open_trees);
  return output_tree;
}

}  // namespace BT
