// Builds and ticks a tree through the library's headers and shared library; exits 0 when the
// tree succeeded.
#include <behaviortree_cpp_v3/bt_factory.h>

#include <iostream>

int main()
{
  BT::BehaviorTreeFactory factory;
  auto tree = factory.createTreeFromText(R"(
    <root><BehaviorTree ID="T">
      <Sequence><SetBlackboard output_key="k" value="1"/><AlwaysSuccess/></Sequence>
    </BehaviorTree></root>)");
  const BT::NodeStatus status = tree.tickRoot();
  std::cout << "tree answered " << BT::toStr(status) << std::endl;
  return status == BT::NodeStatus::SUCCESS ? 0 : 1;
}
