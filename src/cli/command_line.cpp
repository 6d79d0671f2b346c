/*
 * Wraps CLI11 so that every command area parses the same way and shows only texts in the settings'
 * language. PrepareCommandLine sets up the help flag, the labels and the layout. AddValue
 * registers options. ReadCommandLine runs the parse and turns CLI11's help requests and errors
 * into a CommandLine outcome with its own message. ReadAreaLine builds on ReadCommandLine for
 * areas that need a subcommand: it adds the chosen subcommand and the leftover words. Subcommands
 * may be added after PrepareCommandLine, because their group labels are set only when
 * ReadCommandLine runs.
 */
#include "cli/command_line.h"

#include <algorithm>

namespace atalaya {

void PrepareCommandLine(CLI::App& app, const std::string& description, const CliTexts& cli) {
  app.description(description);
  // Options added after this line are listed under the translated options label.
  app.option_defaults()->group(cli.Text(CliText::kLabelOptions));
  app.set_help_flag("-h,--help", cli.Text(CliText::kHelpFlag));
  app.footer(cli.Text(CliText::kExitStatuses));
  // Unknown words do not make CLI11 throw; they stay in remaining(), so ReadCommandLine and its
  // callers can name them in the user's language.
  app.allow_extras();
  const auto formatter = std::make_shared<CLI::Formatter>();
  // The formatter finds each label by its English word, so each of these words gets its translated
  // text.
  for (const auto& [word, text] : {std::pair{"Usage", CliText::kLabelUsage},
                                   {"Options", CliText::kLabelOptions},
                                   {"OPTIONS", CliText::kLabelOptionsUpper},
                                   {"Positionals", CliText::kLabelPositionals},
                                   {"Subcommands", CliText::kLabelSubcommands},
                                   {"SUBCOMMAND", CliText::kLabelSubcommandUpper},
                                   {"SUBCOMMANDS", CliText::kLabelSubcommandsUpper},
                                   {"REQUIRED", CliText::kLabelRequired},
                                   {"Needs", CliText::kLabelNeeds},
                                   {"Excludes", CliText::kLabelExcludes},
                                   {"Env", CliText::kLabelEnv},
                                   {"TEXT", CliText::kLabelText}}) {
    formatter->label(word, cli.Text(text));
  }
  // Option names are padded to 34 columns before their descriptions in the help.
  formatter->column_width(34);
  app.formatter(formatter);
}

CLI::Option* AddValue(CLI::App& app, const std::string& name, std::string& value,
                      const std::string& value_name, const std::string& description) {
  // The help shows `value_name` instead of CLI11's default type word for the value.
  return app.add_option(name, value, description)->type_name(value_name);
}

CLI::Option* AddValue(CLI::App& app, const std::string& name, std::optional<std::string>& value,
                      const std::string& value_name, const std::string& description) {
  // The callback runs only when the option appears, so `value` stays empty when it is not given.
  // The lambda holds `value` by reference, so it must outlive the parse.
  return app
      .add_option_function<std::string>(
          name, [&value](const std::string& typed) { value = typed; }, description)
      ->type_name(value_name);
}

CLI::App* ChosenSubcommand(const CLI::App& app) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  // Only the first chosen subcommand is returned; null when none was chosen.
  return chosen.empty() ? nullptr : chosen.front();
}

namespace {

// CLI11 lists subcommands, and the help flag it gives each, under group names of its own.
void NameSubcommandGroups(CLI::App& app, const CliTexts& cli) {
  // The filter that accepts every subcommand returns all of them, not only the ones chosen, and
  // the recursion reaches nested ones too.
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    sub->group(cli.Text(CliText::kLabelSubcommands));
    // A subcommand may have no help flag, so the pointer is checked first.
    if (CLI::Option* help = sub->get_help_ptr()) help->group(cli.Text(CliText::kLabelOptions));
    NameSubcommandGroups(*sub, cli);
  }
}

}  // namespace

CommandLine ReadCommandLine(CLI::App& app, const std::vector<std::string>& arguments,
                            const CliTexts& cli) {
  NameSubcommandGroups(app, cli);
  // CLI11 takes the words last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return {CommandLine::Outcome::kHelp, app.help()};
  } catch (const CLI::CallForAllHelp&) {
    // AppFormatMode::All includes the subcommands' full help.
    return {CommandLine::Outcome::kHelp, app.help("", CLI::AppFormatMode::All)};
  } catch (const CLI::ArgumentMismatch& error) {
    // Its text starts with the option's name: "--size: 1 required TEXT missing".
    const std::string what = error.what();
    // For "--size: 1 required TEXT missing" the colon is at index 6, so "--size" is put into the
    // missing-value message. Text without a leading dash or a colon gets the generic message.
    const size_t colon = what.find(':');
    if (what.starts_with("-") && colon != std::string::npos) {
      return {CommandLine::Outcome::kRefused,
              cli.Format(CliText::kMissingValue, {what.substr(0, colon)})};
    }
    return {CommandLine::Outcome::kRefused, cli.Text(CliText::kMalformedOption)};
  } catch (const CLI::ParseError&) {
    // Any other CLI11 parse error gets one shared message.
    return {CommandLine::Outcome::kRefused, cli.Text(CliText::kIncompleteCommand)};
  }
  // Words after a command that has subcommands and got none are the caller's to name.
  const CLI::App* deepest = &app;
  while (ChosenSubcommand(*deepest) != nullptr) deepest = ChosenSubcommand(*deepest);
  // A command left waiting for a subcommand returns kRead without looking at the leftover words,
  // so ReadAreaLine can name them as an unknown subcommand.
  if (!deepest->get_subcommands([](const CLI::App*) { return true; }).empty()) return {};
  // remaining(true) also collects words left by subcommands. For "convert a b --foo" the word
  // "--foo" is refused as an unknown option.
  for (const std::string& word : app.remaining(true)) {
    if (word.starts_with("-"))
      return {CommandLine::Outcome::kRefused, cli.Format(CliText::kUnknownOption, {word})};
  }
  // An empty CommandLine means kRead with no text.
  return {};
}

AreaLine ReadAreaLine(CLI::App& app, const std::vector<std::string>& arguments,
                      const std::string& names, const CliTexts& cli) {
  const CommandLine line = ReadCommandLine(app, arguments, cli);
  AreaLine read;
  // Help and refusals pass through with their text; `chosen` and `rest` stay empty.
  if (line.outcome != CommandLine::Outcome::kRead) {
    read.outcome = line.outcome == CommandLine::Outcome::kHelp ? AreaLine::Outcome::kHelp
                                                               : AreaLine::Outcome::kRefused;
    read.text = line.text;
    return read;
  }
  read.chosen = ChosenSubcommand(app);
  read.rest = app.remaining(true);
  // With no subcommand chosen and no words left, the message lists `names`. Otherwise the first
  // leftover word is named, e.g. "frame bogus" names "bogus".
  if (read.chosen == nullptr) {
    read.outcome = AreaLine::Outcome::kRefused;
    read.text = read.rest.empty() ? cli.Format(CliText::kMissingSubcommand, {names})
                                  : cli.Format(CliText::kUnknownSubcommand, {read.rest.front()});
  }
  return read;
}

}  // namespace atalaya
