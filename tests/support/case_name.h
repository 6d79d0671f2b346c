#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace atalaya {

// The name of a table case as a parameterised test's name: its `name` without what a test name
// cannot hold (spaces, commas, dashes).
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

}  // namespace atalaya
