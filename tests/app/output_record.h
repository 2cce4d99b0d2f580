// The record of everything the program puts out for a data file: the file
// it leaves, standard output, standard error and the exit status of the
// batch run, of the listing and preview in both forms, and of an editor
// session where the file's type has one. The records of every demo file and
// every seed of the fuzz corpus are kept in tests/outputs/, and
// OutputComparisonTest holds the program to them byte for byte.
#ifndef RFRETUNE_TESTS_APP_OUTPUT_RECORD_H_
#define RFRETUNE_TESTS_APP_OUTPUT_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rfretune::testing {

struct RecordedInput {
  // Where its record is kept, below the records' folder, without ".txt":
  // "demo/radio.910", "corpus/dat/seed-12".
  std::string id;
  std::string description;  // the record's first line
  std::string file_name;    // the name the program is given: "radio.910", "data.DAT"
  std::vector<std::uint8_t> image;
  std::string script;        // the batch run's answers, lines separated by "\n"
  bool interactive = false;  // answers typed at a terminal, as the fuzz harness types them
  // The answers of each editor session to record; none for a corpus entry
  // or a type without an editor.
  std::vector<std::string> editor_scripts;
};

// Every demo file (as the demo maker writes them), then every entry of the
// seed corpus below `corpus_folder` (fuzz/corpus), family by family, each
// in the order of its names.
std::vector<RecordedInput> RecordedInputs(const std::string& corpus_folder);

// Runs the program over the input in every way the record holds, each run
// on a fresh copy of the image in a folder of its own, and returns the
// record's text. Equal texts mean equal outputs: every byte the program
// puts out is in the text, escaped where it would not show.
std::string RecordOutputs(const RecordedInput& input);

// Appends one stream of the program to a record: its label, then one
// record line per line it printed, "| TEXT" for a line ended by CR LF (a
// bare "|" for an empty one) and "~ TEXT" for last bytes that no CR LF
// ends. Bytes that would not show, a lone CR or LF among them, and a blank
// that ends a line, are escapes such as \r and \x20; a backslash is doubled.
void AppendStream(std::string& record, std::string_view label, std::string_view text);

// Where the input's record is kept below `folder`.
std::string RecordPath(const std::string& folder, const RecordedInput& input);

// The first line where two records part, with the run and the output it
// belongs to: "batch run ..., standard output, line 3: expected ..., got
// ...". Empty for equal texts.
std::string FirstDifference(const std::string& expected, const std::string& actual);

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_APP_OUTPUT_RECORD_H_
