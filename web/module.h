// The program as the page calls it: plain C functions over a data file's
// bytes, compiled to WebAssembly with the rest of the program, and natively
// for the tests that compare the two. Each call takes the file's name (its
// ending picks the type, as on the command line) and its bytes, changes
// nothing it is given, and returns a result that the caller reads and then
// frees with rf_free. A call returns 0 only when memory for the result
// itself could not be had.
//
// Texts are UTF-8, NUL-terminated, with their size given too; lines end in
// "\r\n", as the program prints them.
#ifndef RFRETUNE_WEB_MODULE_H_
#define RFRETUNE_WEB_MODULE_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RfResult RfResult;

// How a call ended.
enum {
  RF_DONE = 0,           // done; text and bytes are its outcome
  RF_REFUSED = 1,        // refused; text is what the program says, bytes empty
  RF_OUT_OF_MEMORY = 2,  // memory ran out; text says so, bytes empty
};

// "rfretune 1.0.0"
const char* rf_version(void);
// The largest file the page takes, in bytes (16 MiB).
size_t rf_size_cap(void);

// The text for a file over the cap, naming it.
RfResult* rf_too_large(const char* name);

// The file's type and its records, as JSON:
//   {"ending": "910", "model": "TK-941", "family": "KPG25D file of a TK-941",
//    "plans": true,            // takes plans and single edits
//    "columns": ["location", "state", ...],  // the listing CSV's columns
//    "rows": [{"cells": [...], // the listing CSV's cells of the record
//              "editable": ["frequency_mhz"],  // columns a value may be typed in
//              "outside": false}],             // a value outside 902-928 MHz
//    "marks": [{"mhz": 935.125, "text": "935.1250", "derived": false}]}
// with one mark for each stored frequency field (each once, however many
// records show it). Refused (an unknown ending, a withdrawn type, a file
// the type does not take) with the command line's text.
RfResult* rf_table(const char* name, const uint8_t* bytes, size_t size);

// The listing, as --list prints it (csv: as --list --csv).
RfResult* rf_list(const char* name, const uint8_t* bytes, size_t size, int csv);

// What the batch would change, as --dry-run prints it (csv: --dry-run --csv).
RfResult* rf_preview(const char* name, const uint8_t* bytes, size_t size, int csv);

// The listing's records and their fields as JSON, each value the one the
// CSV listing shows (see app/image_json.h for every key):
//   {"family": "KPG25D file of a TK-941",
//    "records": [{"location": "system 1 group 1", "state": "",
//                 "derived": false, "outside_band": true,
//                 "fields": [{"kind": "frequency", "mhz_column": "frequency_mhz",
//                             "code_column": "frequency_code",
//                             "hex_column": "frequency_hex", "offset": 279,
//                             "width": 2, "inside_file": true, "hex": "41 9A",
//                             "mhz": 935.0125, "mhz_text": "935.0125",
//                             "code": 39489, "derived": false,
//                             "outside_band": true, "editable": true}]}]}
// Refused as rf_list refuses.
RfResult* rf_list_json(const char* name, const uint8_t* bytes, size_t size);

// What the batch would change as JSON, each value the one the CSV preview
// shows: every changed field once, with the locations that show it and its
// reading before and after; changed bytes in no field; every changed byte;
// the counts of the preview's closing line:
//   {"family": "...",
//    "fields": [{"locations": ["system 1 group 1"], "kind": "frequency", ...,
//                "offset": 279, "width": 2,
//                "old": {"hex": "41 9A", "mhz": 935.0125, "mhz_text": "935.0125",
//                        "code": 39489, "derived": false, "outside_band": true},
//                "new": {"hex": "C1 97", "mhz": 927.0125, ...}}],
//    "loose_bytes": [{"offset": 7, "old": "0A", "new": "0B"}],
//    "bytes": [{"offset": 279, "old": "41", "new": "C1"}, ...],
//    "frequencies": 1, "others": 1}
// Refused as rf_preview refuses.
RfResult* rf_preview_json(const char* name, const uint8_t* bytes, size_t size);

// The batch: bytes are the file as the batch leaves it, text the preview of
// its changes (as rf_preview gives it).
RfResult* rf_convert(const char* name, const uint8_t* bytes, size_t size);

// Sets one frequency as the Spotedit editor sets it when the value is typed:
// `location` as the listing names the record ("system 1 group 3"),
// `column` the listing CSV's column ("frequency_mhz", "receive_mhz",
// "transmit_mhz"), `value` the typed text. Done: bytes are the file after
// the store, side effects included, text empty. Refused: text is the
// editor's own reason ("Invalid Freq. out of range.", ...).
RfResult* rf_set(const char* name, const uint8_t* bytes, size_t size, const char* location,
                 const char* column, const char* value);

// An edit plan (the listing's CSV, edited), named plan_name in messages.
// dry_run: text is the preview of its changes, bytes empty. Otherwise: bytes
// are the file as the plan leaves it, text the report --apply prints.
// Refused: text holds one line for each refused row or column, as --apply
// prints them on standard error.
RfResult* rf_apply(const char* name, const uint8_t* bytes, size_t size, const char* plan_name,
                   const char* plan, size_t plan_size, int dry_run);

int rf_status(const RfResult* result);
const char* rf_text(const RfResult* result);
size_t rf_text_size(const RfResult* result);
const uint8_t* rf_bytes(const RfResult* result);
size_t rf_bytes_size(const RfResult* result);
// 1 when the bytes differ from the bytes the call was given.
int rf_changed(const RfResult* result);
void rf_free(RfResult* result);

#ifdef __cplusplus
}
#endif

#endif  // RFRETUNE_WEB_MODULE_H_
