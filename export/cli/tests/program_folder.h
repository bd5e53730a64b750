// A fresh folder for each test of the built program: its models, its
// outputs and what the program said, removed when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/cli/tests/program_runner.h"

class ProgramFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The pid and the test's own name: test programs run side by side.
    dir_ = std::filesystem::temp_directory_path() /
           ("lamelor-" + std::string(test->test_suite_name()) + "-" + std::to_string(getpid()) + "-" +
            test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WriteBytes(const std::string& name, const std::vector<std::byte>& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void WriteText(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // Standard error goes to "stderr.txt" in the folder, standard output to `outFile`.
  ProgramRun Run(const std::vector<std::string>& args, const std::string& outFile = "/dev/null") const {
    return FinishExport(StartExport(args, Path("stderr.txt"), outFile), Path("stderr.txt"));
  }

  std::filesystem::path dir_;
};
