// The C runtime that MinGW-w64 links can expand * and ? in the command line
// before wmain sees it, depending on how the toolchain was built. It must
// not: it leaves a pattern that matches nothing as it is, matches short 8.3
// names, and splits a name into words that the program would join again.
// The program expands a name itself, after joining its words
// (app/matching_runs.h). Defining the runtime's switch here, as zero, keeps
// its own default out of the link.
extern "C" {
int _dowildcard = 0;
}
