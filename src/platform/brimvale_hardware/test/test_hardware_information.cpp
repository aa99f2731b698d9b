#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "brimvale_hardware/brimvale_hardware_information.h"

namespace
{

constexpr char kUuidEnv[] = "BRIMVALE_HARDWARE_UUID";
constexpr char kMachineIdFileEnv[] = "BRIMVALE_HARDWARE_MACHINE_ID_FILE";
constexpr char kMachineId[] = "0123456789abcdef0123456789abcdef";

using Handle = std::unique_ptr<
  BrimvaleHardwareInformation, decltype(&BrimvaleHardwareInformation_destroy)>;

Handle make_handle()
{
  return Handle(BrimvaleHardwareInformation_create(), &BrimvaleHardwareInformation_destroy);
}

std::optional<std::string> uuid_of(const Handle & handle)
{
  const char * uuid = BrimvaleHardwareInformation_get_uuid(handle.get());
  return uuid == nullptr ? std::nullopt : std::optional<std::string>(uuid);
}

// Every case starts from a clean environment and a machine-id file of its own,
// so that the machine's real /etc/machine-id never decides a result.
class HardwareInformationTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dir_ = std::filesystem::temp_directory_path() /
      ("brimvale_hardware_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    machine_id_file_ = dir_ / "machine-id";
    ::unsetenv(kUuidEnv);
    ::setenv(kMachineIdFileEnv, machine_id_file_.c_str(), 1);
  }

  void TearDown() override
  {
    ::unsetenv(kUuidEnv);
    ::unsetenv(kMachineIdFileEnv);
    std::filesystem::remove_all(dir_);
  }

  void write_machine_id(const std::string & content) const
  {
    std::ofstream(machine_id_file_, std::ios::binary) << content;
  }

  std::filesystem::path dir_;
  std::filesystem::path machine_id_file_;
};

TEST_F(HardwareInformationTest, OverrideIsReturnedUnchanged)
{
  write_machine_id(std::string(kMachineId) + "\n");
  // Any text is taken as given, even one that is no machine id.
  for (const std::string uuid : {
      "a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6",
      "0123456789ABCDEF0123",
      "a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6a1b2"})
  {
    ::setenv(kUuidEnv, uuid.c_str(), 1);
    EXPECT_EQ(uuid_of(make_handle()), uuid);
  }
}

TEST_F(HardwareInformationTest, MachineIdIsUsedWithoutOverride)
{
  write_machine_id(std::string(kMachineId) + "\n");
  EXPECT_EQ(uuid_of(make_handle()), kMachineId);

  // An empty override counts as none.
  ::setenv(kUuidEnv, "", 1);
  EXPECT_EQ(uuid_of(make_handle()), kMachineId);

  // A file without a final line end is as good.
  write_machine_id(kMachineId);
  EXPECT_EQ(uuid_of(make_handle()), kMachineId);
}

TEST_F(HardwareInformationTest, NoUuidWhenMachineIdIsMissingOrMalformed)
{
  EXPECT_EQ(uuid_of(make_handle()), std::nullopt) << "file missing";

  const std::string malformed[] = {
    "",
    "\n",
    std::string(kMachineId).substr(1) + "\n",                      // 31 digits
    std::string(kMachineId) + "0\n",                               // 33 digits
    "0123456789abcdeg0123456789abcdef\n",                          // not hexadecimal
    "01234567-89ab-cdef-0123-456789abcdef\n",                      // grouped
  };
  for (const auto & content : malformed) {
    write_machine_id(content);
    EXPECT_EQ(uuid_of(make_handle()), std::nullopt) << "content: '" << content << "'";
  }
}

TEST_F(HardwareInformationTest, UuidBelongsToItsHandle)
{
  ::setenv(kUuidEnv, "first0123456789abcdef", 1);
  const Handle first = make_handle();
  ::setenv(kUuidEnv, "second0123456789abcdef", 1);
  const Handle second = make_handle();

  // Each handle keeps the identity it was made with, however the environment
  // changes afterwards.
  EXPECT_EQ(uuid_of(first), "first0123456789abcdef");
  EXPECT_EQ(uuid_of(second), "second0123456789abcdef");
  EXPECT_EQ(BrimvaleHardwareInformation_get_uuid(nullptr), nullptr);
  BrimvaleHardwareInformation_destroy(nullptr);
}

TEST(HardwareInformationLibrary, LoadsUnderItsSonameWithTheThreeFunctions)
{
  void * library = ::dlopen(BRIMVALE_HARDWARE_SONAME_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  for (const char * symbol : {
      "BrimvaleHardwareInformation_create",
      "BrimvaleHardwareInformation_get_uuid",
      "BrimvaleHardwareInformation_destroy"})
  {
    EXPECT_NE(::dlsym(library, symbol), nullptr) << symbol;
  }
  ::dlclose(library);
}

}  // namespace
