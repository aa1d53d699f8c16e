/*
 * Sorts a command's words into options and positional arguments, and checks numbers given as
 * option values. One pass looks each option up in the caller's table, by long name or by letter,
 * and stores it under the long name, so later queries need not know which form was typed. Flags
 * and values are held apart. Nothing here prints or exits: the first mistake is thrown and ends
 * the pass.
 */
#include "tools/hvxhost/cli/arguments.h"

#include "tools/hvxhost/cli/errors.h"

#include <algorithm>

namespace hvxhost {

bool ParsedArguments::Has(const std::string& name) const {
  return flags_.count(name) != 0 || values_.count(name) != 0;
}

// Nothing for a flag too, as those are kept apart; "--name=" gives an empty string instead.
std::optional<std::string> ParsedArguments::Value(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void ParsedArguments::SetValue(const std::string& name, std::string value) {
  // emplace keeps the first value and reports the repeat, even when one is "-o" and the other
  // "--output".
  if (!values_.emplace(name, std::move(value)).second) {
    throw UsageError("--" + name + " given twice");
  }
}

void ParsedArguments::SetFlag(const std::string& name) { flags_.insert(name); }

namespace {

const OptionDefinition* FindLong(std::span<const OptionDefinition> options,
                                 const std::string& name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const OptionDefinition& o) { return o.name == name; });
  return found == options.end() ? nullptr : &*found;
}

const OptionDefinition* FindShort(std::span<const OptionDefinition> options, char name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const OptionDefinition& o) { return o.shortName == name; });
  return found == options.end() ? nullptr : &*found;
}

}  // namespace

ParsedArguments ParseArguments(std::span<const std::string> args,
                               std::span<const OptionDefinition> options) {
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Taken before the table is asked, so no command defines it; the pass goes on, and a later
    // mistake still throws.
    if (arg == "--help" || arg == "-h") {
      parsed.SetFlag("help");
      continue;
    }
    const OptionDefinition* option = nullptr;
    std::optional<std::string> inlineValue;
    std::string shown = arg;
    if (arg[1] == '-') {
      std::string name = arg.substr(2);
      // Only the first '=' divides: "--output=a=b" is "output" with "a=b".
      const size_t equals = name.find('=');
      if (equals != std::string::npos) {
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
        shown = "--" + name;
      }
      option = FindLong(options, name);
    } else {
      option = FindShort(options, arg[1]);
      // "-j3" as "-j 3"; a flag takes nothing joined to it.
      if (arg.size() > 2 && option != nullptr && option->takesValue) {
        inlineValue = arg.substr(2);
        shown = arg.substr(0, 2);
      } else if (arg.size() > 2) {
        // Flags cannot be run together: "-qv" is refused whole.
        option = nullptr;
      }
    }
    if (option == nullptr) throw UsageError("unknown option " + shown);
    if (!option->takesValue) {
      if (inlineValue) throw UsageError("--" + option->name + " takes no value");
      parsed.SetFlag(option->name);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw UsageError(shown + " needs a value");
      // Taken whatever it looks like, so "-o -" works; moving `i` keeps it from being read again.
      inlineValue = args[++i];
    }
    parsed.SetValue(option->name, *inlineValue);
  }
  return parsed;
}

uint64_t ParseUnsigned(const std::string& text, const std::string& what, uint64_t minimum,
                       uint64_t maximum) {
  const auto refuse = [&] {
    return UsageError(what + ": expected a whole number from " + std::to_string(minimum) + " to " +
                      std::to_string(maximum) + ", got '" + text + "'");
  };
  if (text.empty() || text.size() > 20) throw refuse();
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw refuse();
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, which would wrap. At 1844674407370955161 a last digit 5 just fits
    // UINT64_MAX; for 6 the bound is one lower, and it is refused.
    if (value > (UINT64_MAX - digit) / 10) throw refuse();
    value = value * 10 + digit;
  }
  if (value < minimum || value > maximum) throw refuse();
  return value;
}

}  // namespace hvxhost
