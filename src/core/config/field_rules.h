#pragma once

#include <string>
#include <string_view>

namespace atalaya {

// Input rules of the configuration fields, applied on every change of their text.

// LNB frequencies: only digits stay; a field left with none (emptied, or holding no digit at
// all) takes `empty_value`.
std::string ApplyDigitRule(std::string_view text, std::string_view empty_value);

// Addresses: upper case, only 0-9 and A-F stay; a field left with none takes `empty_value`.
std::string ApplyHexRule(std::string_view text, std::string_view empty_value);

// Satellite names: an empty name becomes "A" or "B", and two equal names (letter case
// included) become "A" and "B", so the two satellites can always be told apart.
void ApplySatelliteNameRule(std::string& name_a, std::string& name_b);

// The trap address once its field is left: read as hexadecimal, the two lowest bits cleared
// (the routine is loaded a word at a time), written as exactly eight digits: 40010003 gives
// 40010000 and 1234 gives 00001234.
std::string AlignTrapAddress(std::string_view text);

// The TCS and TPT lists never show the same section: the list just changed to the other's
// position moves to the section before it, or to the second one from the first.
int SeparateSection(int changed, int other);

}  // namespace atalaya
