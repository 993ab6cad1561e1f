// A test that works in a folder of its own, made before each case and removed after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os.h"

namespace korvane {

class PrivateFolderTest : public ::testing::Test {
 protected:
  explicit PrivateFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    std::error_code ec;
    const auto made = os::MakePrivateDirectory(os::TemporaryFolder(), prefix_, ec);
    ASSERT_TRUE(made) << ec.message();
    dir_ = *made;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

}  // namespace korvane
