// Command-line parsing: options of a command, in "--name value",
// "--name=value" or short "-o value" form, anywhere among the positional
// arguments; "--" ends the options. Every mistake is a UsageError.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace hvxhost {

struct OptionDefinition {
  std::string name;    // without the dashes: "start"
  char shortName = 0;  // 'o' for -o, or 0
  bool takesValue = false;
};

class ParsedArguments {
 public:
  std::vector<std::string> positional;

  bool Has(const std::string& name) const;
  std::optional<std::string> Value(const std::string& name) const;

  void SetValue(const std::string& name, std::string value);
  void SetFlag(const std::string& name);

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
};

// "--help" and "-h" are always accepted, as the flag "help".
ParsedArguments ParseArguments(std::span<const std::string> args,
                               std::span<const OptionDefinition> options);

// A whole decimal number from `minimum` to `maximum`; `what` names it in the
// message ("--start").
uint64_t ParseUnsigned(const std::string& text, const std::string& what, uint64_t minimum,
                       uint64_t maximum);

}  // namespace hvxhost
