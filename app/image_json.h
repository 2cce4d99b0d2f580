// The listing and the preview of a data file's bytes as JSON, for the page
// to draw its records and changes from values rather than from CSV text.
// Every value is the one the CSV listing and the CSV preview show, taken
// from the same readings (CellsOf, ListingRow, PreviewedChangesOf), so the
// two can never disagree. Nothing here touches a file.
//
// A field reading, wherever one appears, is
//   "hex": "41 9A",          // the field's bytes in file order
//   "mhz": 935.0125,         // a frequency's value, exactly; null for none
//   "mhz_text": "935.0125",  // the CSV's MHz cell; null for none
//   "code": 39489,           // a coded frequency's code; null for none
//   "derived": false,        // the MHz are derived from the code
//   "outside_band": true     // the MHz lie outside 902-928 MHz
// and a field names its kind and its listing columns:
//   "kind": "frequency",     // frequency, receive, transmit, flags,
//                            // receive_attribute, transmit_attribute
//   "mhz_column": "frequency_mhz", "code_column": "frequency_code",
//   "hex_column": "frequency_hex",  // null where the kind has none
//   "offset": 279, "width": 2
#ifndef RFRETUNE_APP_IMAGE_JSON_H_
#define RFRETUNE_APP_IMAGE_JSON_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "app/image_run.h"
#include "io/byte_image.h"

namespace rfretune {

// The listing:
//   {"family": "KPG25D file of a TK-941",
//    "records": [{"location": "system 1 group 1", "state": "",
//                 "derived": false, "outside_band": true,  // the CSV's
//                                                          // mhz_derived, outside_band
//                 "fields": [{<field>, "inside_file": true, <reading>,
//                             "editable": true}]}]}
// A field the end of the file cuts through has "inside_file": false and
// its reading's values null and false, as the CSV leaves its cells empty.
// "editable": the page's editor takes a value typed in it. Refused, with
// the text ListImage gives, for a file the program does not list.
ImageRun ListingJson(std::string_view name, const ByteImage& bytes);

// What the batch would change:
//   {"family": "...",
//    "fields": [{"locations": ["system 1 group 1", "system 2 group 1"],
//                <field>, "old": {<reading>}, "new": {<reading>}}],
//    "loose_bytes": [{"offset": 7, "old": "0A", "new": "0B"}],  // in no field
//    "bytes": [{"offset": 279, "old": "41", "new": "C1"}],      // every changed byte
//    "frequencies": 1, "others": 1}
// the fields and loose bytes in the CSV preview's order, the counts those of
// its closing line. Refused, with the text PreviewImage gives, for a file
// the program does not convert.
ImageRun PreviewJson(std::string_view name, const ByteImage& bytes);

// JSON's quoted string of the text, control characters escaped.
void AppendJsonString(std::string& json, std::string_view text);

// Hertz as a JSON number of megahertz, exactly: 935125000 gives 935.125.
std::string MhzNumber(std::int64_t hertz);

}  // namespace rfretune

#endif  // RFRETUNE_APP_IMAGE_JSON_H_
