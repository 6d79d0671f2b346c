#pragma once

#include <gtest/gtest.h>

#include <string>

#include "service/service_rig.h"

namespace atalaya {

// A line the EEPROM scenarios run on, named for the test's name.
struct NamedLine {
  const char* name;
  ServiceLineFactory make;
};

// The EEPROM scenarios, written once and run on every line: each line's file instantiates the
// suite with its own NamedLine.
class EepromScenarios : public ::testing::TestWithParam<NamedLine> {};

inline std::string LineName(const ::testing::TestParamInfo<NamedLine>& info) {
  return info.param.name;
}

}  // namespace atalaya
