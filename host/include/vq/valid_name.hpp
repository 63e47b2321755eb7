// The host's test of whether a text may name a variable (and so a model).
#pragma once

#include <string>

// True when name is a valid name. The rule: not empty, at most 63 characters, an ASCII letter
// first, then only ASCII letters, digits and '_'. A name given to vqhost::setNameValidity answers
// what was set for it instead.
bool wqIsValidVariableName(const std::u16string& name);

// The stand-in's own test surface.
namespace vqhost {
// Forces the answer of wqIsValidVariableName for exactly this name.
void setNameValidity(const std::u16string& name, bool valid);
// Drops every forced answer; the rule applies again to all names.
void clearNameValidityOverrides();
}  // namespace vqhost
