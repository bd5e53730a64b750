// Where the real models are; tests that need them skip when the folder is absent.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

inline std::string ModelPath(const std::string& name) { return std::string(LAMELOR_MODELS_DIR) + "/" + name; }

#define REQUIRE_MODEL_FILE(name)                                                              \
  do {                                                                                        \
    if (!std::filesystem::exists(ModelPath(name)))                                            \
      GTEST_SKIP() << "real model " << ModelPath(name) << " not found (shared models absent)"; \
  } while (0)
